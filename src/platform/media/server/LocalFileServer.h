#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace media {

// What one peer may hold of the local file server.
struct FileServerLimits {
    // Connections open at once; a peer that comes when they are all taken is closed at once.
    int connections = 256;
    // Connections open at once from one address; further ones are closed at once.
    int connectionsPerPeer = 32;
    // A request head must arrive whole within this time, counted from the connection's
    // start or the end of the previous answer.
    int headSeconds = 10;
    // A kept-alive connection that sends nothing for this long is closed.
    int idleSeconds = 5;
    // An answer the peer does not read from for this long ends its connection.
    int stalledSendSeconds = 30;
};

// A small HTTP/1.1 server that hands one local file to a Cast receiver on the local network. Only
// GET and HEAD of one path made of a random token ("/<32 hex digits>") answer; every other path
// is 404, every other method 405. Byte ranges are served (206 with Content-Range; "a-b", "a-" and
// the suffix "-n"); a range that starts past the end is 416; any other Range header (several
// ranges, a last byte before the first, garbage) is ignored and the whole file comes with 200.
// Answers carry "Cache-Control: max-age=300". The file is opened again for every request (it
// must be a regular file; anything else is 404) and sent with sendfile(2), head and body held back
// together (TCP_CORK) until the answer is written whole.
//
// The server listens on one address of this machine, the one its receiver reaches, and takes
// connections only from that receiver and from this machine (the address it listens on, and
// 127.0.0.1); any other peer is closed as soon as it is accepted. The connections are kept by
// libmicrohttpd, from start() to stop() (or the server's destruction): a thread per core accepts
// them, and each connection taken has a thread of its own while it lasts, so the server runs at
// most a thread per core and one per connection of its limit (and one that watches the
// deadlines). The limits below keep one slow or hostile peer among those from holding the server.
class LocalFileServer {
public:
    struct Listener {
        std::function<void(const LocalFileServer&)> started;
        std::function<void(const LocalFileServer&)> stopped;
    };

    using Limits = FileServerLimits;

    static constexpr std::uint16_t defaultPort = 60692;

    // Serves `filePath`. `host` is the IPv4 address of this machine the server listens on and
    // names in url() (empty: this machine's first non-loopback IPv4 address, else 127.0.0.1).
    // `receiver` is the IPv4 address of the one other machine served (empty: none).
    explicit LocalFileServer(std::string filePath, Listener listener = {}, std::string host = {},
                             std::string receiver = {}, Limits limits = {});
    ~LocalFileServer();
    LocalFileServer(const LocalFileServer&) = delete;
    LocalFileServer& operator=(const LocalFileServer&) = delete;

    // Listens on the host address at `port` (0: a free port). False when the host is no IPv4
    // address of this machine, the port cannot be bound there, or the process cannot open the
    // file descriptors of even one connection (a console line says so). With few descriptors the
    // server runs fewer threads and connections. Returns once connections are accepted.
    bool start(std::uint16_t port = defaultPort);
    // Closes the listening socket and every open connection, and waits for the server's threads,
    // which it wakes whatever they wait for.
    void stop();
    bool isRunning() const { return running_ != nullptr; }
    std::uint16_t port() const { return port_; }
    const std::string& filePath() const { return filePath_; }
    // "http://host:port/token" while running; nullopt otherwise.
    std::optional<std::string> url() const;

private:
    struct Running;

    std::string filePath_;
    Listener listener_;
    std::string host_;
    std::string receiver_;
    Limits limits_;
    std::string token_;
    std::unique_ptr<Running> running_;
    std::uint16_t port_ = 0;
    std::string boundHost_;
};

// This machine's first IPv4 address that is up and not loopback; "127.0.0.1" when none.
std::string localNetworkAddress();

}  // namespace media
