Sub Main
  x = 1
  Print "before"
  Print x / 0
End Sub
