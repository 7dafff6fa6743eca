#pragma once

#include <cstdint>
#include <optional>

// How old this process is, as its own start-up figures count it. Depends on the C++ library
// alone, so that a program measured beside the app counts the same way.
namespace startup {

// Milliseconds from the kernel's start time of this process (/proc/self/stat, in clock ticks
// since boot) to now (the boot-time clock); nullopt when they cannot be read. The start time
// has the kernel's clock-tick resolution (10 ms at 100 ticks a second).
std::optional<std::int64_t> millisecondsSinceProcessStart();

}  // namespace startup
