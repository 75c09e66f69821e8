' Sieve of primes up to N (at most 32 000), 30 times over.
Sub Main
  Dim flags(32000) As Integer
  Dim n As Long, rep As Long, i As Long, j As Long, count As Long
  n = CLng(Command$)
  For rep = 1 To 30
    For i = 2 To n
      flags(i) = 1
    Next
    count = 0
    For i = 2 To n
      If flags(i) Then
        count = count + 1
        For j = i + i To n Step i
          flags(j) = 0
        Next
      End If
    Next
  Next
  Print count
End Sub
