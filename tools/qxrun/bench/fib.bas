' Recursive Fibonacci of N.
Function Fib(n As Long) As Long
  If n < 2 Then
    Fib = n
  Else
    Fib = Fib(n - 1) + Fib(n - 2)
  End If
End Function

Sub Main
  Print Fib(CLng(Command$))
End Sub
