#include "platform/foundation/ProcessStart.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

namespace startup {

namespace {

// Field 22 of /proc/self/stat: the start time in clock ticks after boot. The command name
// (field 2) is in parentheses and may hold spaces and parentheses itself: the fields are
// counted from the last ')'.
std::optional<unsigned long long> startTicks() {
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22; ++index) {
        if (!(fields >> field)) return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long ticks = std::strtoull(field.c_str(), &end, 10);
    if (errno != 0 || end == field.c_str() || *end != '\0') return std::nullopt;
    return ticks;
}

}  // namespace

std::optional<std::int64_t> millisecondsSinceProcessStart() {
    const auto ticks = startTicks();
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (!ticks || perSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
    const std::int64_t nowMs = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    const std::int64_t startMs = static_cast<std::int64_t>(*ticks * 1000 / static_cast<unsigned long long>(perSecond));
    return nowMs - startMs;
}

}  // namespace startup
