# The release (make dist).
