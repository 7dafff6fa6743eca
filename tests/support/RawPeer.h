#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// A client of a server on 127.0.0.1 that speaks raw bytes from a chosen loopback address: it can
// send a request head a byte at a time, send garbage or nothing at all, and it sees when the
// server ends the connection (an orderly close or a reset).
class RawPeer {
public:
    // Connects to 127.0.0.1:`port` from `from` (any 127.x.y.z address reaches the loopback).
    explicit RawPeer(int port, const std::string& from = "127.0.0.1");
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool connected() const { return fd_ >= 0; }
    // False when the bytes could not all be handed to the connection (it ended).
    bool send(std::string_view bytes);
    // Reads until `text` has come (and little further), the connection ended or `limit` passed;
    // true when `text` came.
    bool waitFor(std::string_view text, std::chrono::milliseconds limit);
    // Reads until the connection ended or `limit` passed; true when it ended.
    bool waitForEnd(std::chrono::milliseconds limit);
    // Reads what is there without waiting.
    void readAvailable();

    const std::string& received() const { return received_; }
    bool ended() const { return ended_; }
    int socket() const { return fd_; }

    // Waits until each peer has received `text` or seen its connection end, or `limit` passed.
    // Returns how many did neither.
    static std::size_t awaitEach(const std::vector<std::unique_ptr<RawPeer>>& peers, std::string_view text,
                                 std::chrono::milliseconds limit);

private:
    // One read without waiting; false when nothing was there or the connection ended.
    bool readChunk();

    int fd_ = -1;
    std::string received_;
    bool ended_ = false;
};

}  // namespace testkit
