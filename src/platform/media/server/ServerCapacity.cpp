#include "platform/media/server/ServerCapacity.h"

#include <algorithm>
#include <filesystem>

#include <sys/resource.h>

namespace media {

namespace {

// Descriptors one connection may hold: its socket, and while an answer goes out the file twice
// (the library's and the watch's).
constexpr rlim_t kDescriptorsPerConnection = 3;
// Descriptors of each accepting thread (a daemon of the library's): its copy of the listening
// socket and the event descriptor that wakes its threads to stop.
constexpr rlim_t kDescriptorsPerThread = 2;
// The listening socket the copies are made from.
constexpr rlim_t kDescriptorsOfTheServer = 1;
// Descriptors kept free besides: peers accepted only to be closed, and the rest of the process.
constexpr rlim_t kSpareDescriptors = 64;

rlim_t openDescriptors() {
    rlim_t open = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++open;
    return open;
}

rlim_t descriptorsFor(rlim_t connections, rlim_t threads) {
    return kDescriptorsOfTheServer + kDescriptorsPerThread * threads + kDescriptorsPerConnection * connections;
}

}  // namespace

std::optional<ServerCapacity> capacityWithinDescriptors(int connections, int threads, std::string& why) {
    connections = std::max(1, connections);
    threads = std::clamp(threads, 1, connections);
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return ServerCapacity{connections, threads};
    const rlim_t open = openDescriptors();
    const rlim_t needed = open + kSpareDescriptors + descriptorsFor(static_cast<rlim_t>(connections), static_cast<rlim_t>(threads));
    if (files.rlim_cur < needed) {
        files.rlim_cur = files.rlim_max == RLIM_INFINITY ? needed : std::min(needed, files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur >= needed) return ServerCapacity{connections, threads};
    const rlim_t room = files.rlim_cur > open + kSpareDescriptors ? files.rlim_cur - open - kSpareDescriptors : 0;
    // Fewer threads leave descriptors for more connections; threads are given up until they are
    // no more than the connections that fit beside them.
    for (rlim_t fewer = static_cast<rlim_t>(threads); fewer >= 1; --fewer) {
        const rlim_t fixed = descriptorsFor(0, fewer);
        const rlim_t fit = room > fixed ? (room - fixed) / kDescriptorsPerConnection : 0;
        if (fit >= fewer) return ServerCapacity{static_cast<int>(std::min<rlim_t>(fit, static_cast<rlim_t>(connections))), static_cast<int>(fewer)};
    }
    why = "the process may open " + std::to_string(files.rlim_cur) + " file descriptors and has " + std::to_string(open) +
          " open; one connection needs " + std::to_string(descriptorsFor(1, 1)) + " more, beside " +
          std::to_string(kSpareDescriptors) + " kept for the rest of the application";
    return std::nullopt;
}

}  // namespace media
