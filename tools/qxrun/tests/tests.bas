Global calls As Integer

Sub TestCounts
  calls = calls + 1
  Assert calls = 1, "fresh program"
  Print "counting"
End Sub

Sub TestFails
  calls = calls + 1
  Assert calls = 1
  Assert 1 + 1 = 3, "arithmetic"
End Sub

Sub TestDivides
  Print 1 / 0
End Sub

Sub Helper
  Assert False
End Sub

Sub Main
  Print "main is not a test"
End Sub
