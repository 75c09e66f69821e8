'$Include "lib.bas"
Sub Main
  Print Twice(21)
End Sub
