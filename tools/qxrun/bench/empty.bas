' Does nothing: the start-up time of a run.
Sub Main
End Sub
