' A loop of text functions, N times.
Sub Main
  Dim i As Long, n As Long, total As Long, s As String, t As String
  n = CLng(Command$)
  s = "  The Quick Brown Fox  "
  For i = 1 To n
    t = UCase$(Trim$(s))
    total = total + InStr(t, "FOX") + Len(Mid$(t, 5, 5)) + Asc(Right$(t, 1))
    t = LCase$(Left$(t, 9)) & Str$(i)
    total = total + Len(t)
  Next
  Print total
End Sub
