#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace media {

// Watches the connections of the local file server for what the HTTP library does not bound by
// itself, and shuts a connection down (the library then sees its end and closes it) when
// - its request head does not arrive whole in time: the library's own time-out counts from the
//   last byte received, so a peer that sends a byte now and then would hold a connection for ever;
// - the file its answer sends became shorter than the part announced: sendfile(2) then sends
//   nothing more, and the library would wait on the peer until its time-out.
//
// Connections are named by their socket, which stays open from the first call to closed().
class ConnectionWatch {
public:
    explicit ConnectionWatch(std::chrono::milliseconds headLimit);
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    // The connection opened or finished an answer: its next request head is due within the limit.
    void awaitHead(int socket);
    // The head came: no deadline until the answer ends.
    void headArrived(int socket);
    // The answer sends `file` (a descriptor that stays open meanwhile) up to byte `end`, excluded.
    void sending(int socket, int file, std::uint64_t end);
    // The connection is about to close its socket.
    void closed(int socket);

private:
    using Clock = std::chrono::steady_clock;

    struct Watched {
        std::optional<Clock::time_point> headDue;
        int file = -1;  // our own descriptor of the file being sent, or -1
        std::uint64_t end = 0;
    };

    void watch();
    static void forgetFile(Watched& watched);
    // Wakes the watcher when `due` comes before the time it sleeps until (most calls do not:
    // a connection's deadline lies seconds ahead, the next look at the files sent a moment).
    void wakeBy(Clock::time_point due);

    const std::chrono::milliseconds headLimit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;                        // guarded by mutex_
    std::optional<Clock::time_point> sleepsUntil_;  // guarded by mutex_; none: until woken
    std::unordered_map<int, Watched> connections_;  // guarded by mutex_
    std::thread watcher_;
};

}  // namespace media
