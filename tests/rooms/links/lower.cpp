// Returns 1; upperValue in upper.cpp adds one, giving 2.
int lowerValue() { return 1; }
