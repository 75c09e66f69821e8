Function Twice(n)
  Twice = n * 2
End Function
