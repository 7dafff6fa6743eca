#pragma once

#include <optional>
#include <string>

namespace media {

// What the file server runs with: connections open at once and threads accepting them (each
// connection taken has a thread of its own besides).
struct ServerCapacity {
    int connections = 0;
    int threads = 0;
};

// The capacity, up to `connections` and `threads`, that the process has file descriptors for,
// beside those already open and a spare kept for the rest of the process. The soft limit of
// descriptors is raised first (as far as the hard one) to hold all of it. A smaller limit gives
// fewer connections, and never more accepting threads than connections (more would only wait, each
// on descriptors of its own a connection could use). Nullopt when not
// even one thread with one connection fits; `why` then says what the process may open and what
// the server would need.
std::optional<ServerCapacity> capacityWithinDescriptors(int connections, int threads, std::string& why);

}  // namespace media
