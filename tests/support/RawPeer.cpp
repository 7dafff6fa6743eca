/*
 * A raw loopback TCP client for tests. The constructor binds to a chosen local address and
 * connects, and leaves fd_ at -1 when any step fails. Every read goes through readChunk, which
 * appends to received_ without blocking and sets ended_ on a close or an error. waitFor and
 * waitForEnd alternate draining the socket with poll until their condition holds or the deadline
 * passes. awaitEach polls many peers at once and drops each one from the set as it settles.
 */
#include "RawPeer.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testkit {

namespace {

using Clock = std::chrono::steady_clock;

// Gives poll its timeout in milliseconds, clamped to 0 once the deadline has passed; a negative
// value would make poll wait forever.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

RawPeer::RawPeer(int port, const std::string& from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the handshake itself, so a connect returns at once unless the
    // listen queue is full.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // The bind fixes the source address to `from`. The port in `local` is 0 from its
    // value-initialisation, so the kernel picks the local port.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return;
    }
    // fd_ is set only after both bind and connect succeed, so connected() is false on any failure
    // and the destructor never closes a descriptor that was already closed here.
    fd_ = fd;
}

RawPeer::~RawPeer() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawPeer::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return instead of SIGPIPE. A return of 0 or any error other
        // than EINTR gives false, and bytes already sent stay sent.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool RawPeer::readChunk() {
    char chunk[16384];
    for (;;) {
        // MSG_DONTWAIT keeps this from blocking, so callers decide how long to wait by polling. It
        // returns true only when bytes were appended.
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            received_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        ended_ = true;  // 0: closed; any other error: reset
        return false;
    }
}

void RawPeer::readAvailable() {
    while (readChunk()) {
    }
}

bool RawPeer::waitFor(std::string_view text, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // No further than the text: what follows stays with the sender.
        while (received_.find(text) == std::string::npos && readChunk()) {
        }
        if (received_.find(text) != std::string::npos) return true;
        if (ended_) return false;
        pollfd waiting{fd_, POLLIN, 0};
        // A return of 0 means the deadline passed. Readiness, or a poll error, goes round the loop
        // again to read or to notice the end.
        if (::poll(&waiting, 1, remainingMs(deadline)) == 0) return false;
    }
}

bool RawPeer::waitForEnd(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // This drains everything first, because the end shows up only as a recv of 0 or an error
        // after any pending data.
        readAvailable();
        if (ended_) return true;
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, remainingMs(deadline)) == 0) return false;
    }
}

std::size_t RawPeer::awaitEach(const std::vector<std::unique_ptr<RawPeer>>& peers, std::string_view text,
                               std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // A peer is settled when it never connected, has ended, or already holds `text`. Such peers
    // are left out of the poll set.
    const auto settled = [&](const RawPeer& peer) {
        return !peer.connected() || peer.ended() || peer.received().find(text) != std::string::npos;
    };
    for (;;) {
        std::vector<pollfd> waiting;
        std::vector<RawPeer*> open;
        for (const auto& peer : peers) {
            if (settled(*peer)) continue;
            waiting.push_back(pollfd{peer->socket(), POLLIN, 0});
            open.push_back(peer.get());
        }
        // poll returns 0 at the deadline and -1 on error, and either one ends the wait. Example:
        // with 3 peers and one already holding the text, 2 are polled; a timeout then returns 2.
        if (open.empty() || ::poll(waiting.data(), waiting.size(), remainingMs(deadline)) <= 0) return open.size();
        for (std::size_t i = 0; i < open.size(); ++i)
            if (waiting[i].revents != 0) open[i]->readAvailable();
    }
}

}  // namespace testkit
