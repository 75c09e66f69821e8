Sub Main
  total = 3
  Print total
  Later
  End
  Print "not reached"
End Sub
Sub Later
  Print "later"
End Sub
