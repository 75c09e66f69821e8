' Quicksort of N (at most 30 000) pseudo-random numbers.
Dim a(1 To 30000) As Long

Sub QSort(lo As Long, hi As Long)
  Dim i As Long, j As Long, p As Long, t As Long
  i = lo
  j = hi
  p = a((lo + hi) \ 2)
  Do While i <= j
    Do While a(i) < p
      i = i + 1
    Loop
    Do While a(j) > p
      j = j - 1
    Loop
    If i <= j Then
      t = a(i)
      a(i) = a(j)
      a(j) = t
      i = i + 1
      j = j - 1
    End If
  Loop
  If lo < j Then QSort lo, j
  If i < hi Then QSort i, hi
End Sub

Sub Main
  Dim n As Long, i As Long, seed As Double, bad As Long
  n = CLng(Command$)
  seed = 12345
  For i = 1 To n
    seed = seed * 16807
    seed = seed - Int(seed / 2147483647) * 2147483647
    a(i) = seed
  Next
  QSort 1, n
  For i = 2 To n
    If a(i - 1) > a(i) Then bad = bad + 1
  Next
  Print a(1); a(n \ 2); a(n); bad
End Sub
