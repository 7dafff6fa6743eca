/*
 * Keeps one process-wide tick counter and, for each episode id, the tick of its last user mark,
 * all behind one mutex.
 */
#include "site/UserMarks.h"

#include <mutex>
#include <unordered_map>

namespace site {

namespace {

struct MarkClock {
    std::mutex mutex;
    MarkTick now = 0;
    std::unordered_map<std::string, MarkTick> lastMark;
};

MarkClock& clock() {
    static MarkClock instance;
    return instance;
}

}  // namespace

MarkTick currentMarkTick() {
    std::lock_guard lock(clock().mutex);
    return clock().now;
}

void noteUserMark(const std::string& episodeId) {
    std::lock_guard lock(clock().mutex);
    // The counter is incremented before it is stored, so a mark always lands after every tick
    // already read.
    clock().lastMark[episodeId] = ++clock().now;
}

bool markedSince(const std::string& episodeId, MarkTick tick) {
    std::lock_guard lock(clock().mutex);
    auto found = clock().lastMark.find(episodeId);
    // An episode that was never marked counts as not marked since any tick.
    return found != clock().lastMark.end() && found->second > tick;
}

}  // namespace site
