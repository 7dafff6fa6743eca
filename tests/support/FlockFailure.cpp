/*
 * Replaces the C library's flock() for the whole program, with a counter that FlockFails objects
 * raise and lower.
 */
#include "FlockFailure.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<int>& failing() {
    static std::atomic<int> count{0};
    return count;
}

}  // namespace

namespace testkit {

FlockFails::FlockFails() { ++failing(); }
FlockFails::~FlockFails() { --failing(); }

}  // namespace testkit

extern "C" int flock(int fd, int operation) noexcept {
    // The call fails while any FlockFails lives or while the variable is set; otherwise it goes
    // straight to the system call.
    if (failing().load() > 0 || std::getenv(testkit::kFlockFailsVariable)) {
        errno = ENOLCK;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
