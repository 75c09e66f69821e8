Sub Main
  x = 1 +
  Print "ok"
  y = (2
  Frobnicate 3
End Sub
