Sub Main
  Print "Hello"; 1; -2
  r = MsgBox("Proceed?", 4)
  Print "answer"; r
  Print "args=[" & Command$ & "]"
End Sub
