# Does nothing: the start-up time of a run.
