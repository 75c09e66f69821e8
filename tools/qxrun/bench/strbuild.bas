' A text built from N one-character pieces.
Sub Main
  Dim s As String, i As Long, n As Long
  n = CLng(Command$)
  For i = 1 To n
    s = s & "x"
  Next
  Print Len(s)
End Sub
