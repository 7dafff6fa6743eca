// Calls lowerValue from lower.cpp and adds one, so upperValue returns 2.
int lowerValue();
int upperValue() { return lowerValue() + 1; }
