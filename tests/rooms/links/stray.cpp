// A lower room that calls into the room above it.
int upperValue();
int strayValue() { return upperValue() + 1; }
