#pragma once

namespace testkit {

// The environment variable that makes flock() fail from a child test's start (runChildTest).
inline constexpr const char* kFlockFailsVariable = "TESTKIT_FLOCK_FAILS";

// While one lives, flock() fails in this process with ENOLCK, as it does on a network file
// system without a lock service; so does it in a process started with kFlockFailsVariable set.
// Otherwise flock() is the system's. (The program that uses this class links the test kit's
// flock(), which takes the place of the C library's for every caller in the program.)
class FlockFails {
public:
    FlockFails();
    ~FlockFails();
    FlockFails(const FlockFails&) = delete;
    FlockFails& operator=(const FlockFails&) = delete;
};

}  // namespace testkit
