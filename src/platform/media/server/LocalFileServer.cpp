#include "platform/media/server/LocalFileServer.h"

#include "platform/foundation/Log.h"
#include "platform/media/runtime/LibMicrohttpd.h"
#include "platform/media/server/ConnectionWatch.h"
#include "platform/media/server/FileAnswer.h"
#include "platform/media/server/PeerAdmission.h"
#include "platform/media/server/ServerCapacity.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

// libmicrohttpd's functions, once start() has loaded it.
const LibMicrohttpd& mhd() { return *LibMicrohttpd::get(); }

// Threads that accept connections: one per core, each with its own copy of the listening socket.
// Each connection then has a thread of its own from its start to its end. Fewer when the process
// has few file descriptors (ServerCapacity.h).
int threadCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }
// Memory per connection for its request head and the answer's head: heads beyond about half of
// it are answered 431 and the connection ends.
constexpr std::size_t kConnectionMemory = 32 * 1024;
// Query arguments a request may carry (the receiver asks for the address it was given, which has
// none). The library keeps each argument in the connection's memory, and when a query of a few
// hundred fills it, it neither answers nor ends the connection; so a request with more is answered
// here, before the library splits its query.
constexpr std::size_t kMaxArguments = 64;
constexpr char kTooManyArguments[] = "HTTP/1.1 414 URI Too Long\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

std::string randomToken() {
    std::random_device device;
    std::array<char, 33> text{};
    for (int i = 0; i < 32; ++i) text[static_cast<std::size_t>(i)] = "0123456789abcdef"[device() % 16];
    return std::string(text.data(), 32);
}

int socketOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = mhd().MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info ? info->connect_fd : -1;
}

// While an answer is being written, its head and body are held back and leave in full segments
// (TCP_CORK, as nginx's tcp_nopush); once it is written whole the rest goes out at once. Left
// alone, the library sends the head as a packet of its own and pushes the body in whatever
// pieces the peer's window opens for: more packets per answer, and more work for a peer that
// reads many ranges (about a fifth fewer answers a second at 256 connections beside nginx).
void holdSegments(int socket, bool hold) {
    const int on = hold ? 1 : 0;
    ::setsockopt(socket, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
}

void setTimeout(MHD_Connection* connection, int seconds) {
    mhd().MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, static_cast<unsigned int>(seconds));
}

// What a request is at, kept in the per-request pointer the library holds for us (and never
// reads).
enum class Stage : std::uintptr_t {
    headNotSeen = 0,
    headIn = 1,   // the head came; the answer waits for the request's end
    sending = 2,  // the answer sends the file
    refused = 3,  // answered 414 by hand: nothing more is answered on the connection
};

Stage stageOf(void* request) { return static_cast<Stage>(reinterpret_cast<std::uintptr_t>(request)); }
void* marked(Stage stage) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(stage)); }

// The number of arguments in the query of a request target, as the library splits it.
std::size_t argumentCount(const char* target) {
    const char* query = std::strchr(target, '?');
    if (!query) return 0;
    return 1 + static_cast<std::size_t>(std::count(query, query + std::strlen(query), '&'));
}

// Whether the request comes with a body (which is never read: the answer then goes at once, and
// the library ends the connection after it).
bool hasBody(MHD_Connection* connection) {
    const char* length = mhd().MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    return (length && std::strcmp(length, "0") != 0) ||
           mhd().MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
}

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A socket listening on `address`, which refuses nothing by itself (the threads that accept from
// it do); -1 when it cannot be bound there. Non-blocking, as all the threads wait on it and only
// one of them gets each connection.
int listeningSocket(const sockaddr_in& address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int reuse = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether `fd` is open on the same socket as `listening`.
bool sameSocket(int fd, int listening) {
    struct stat one {}, other {};
    return ::fstat(fd, &one) == 0 && ::fstat(listening, &other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

}  // namespace

// Everything of one run, from start() to stop(). The daemons go first: their threads call into
// the rest until they end.
struct LocalFileServer::Running {
    Running(std::string filePath, std::string servedPath, const Limits& limits, std::vector<in_addr_t> admitted,
            int listening)
        : filePath(std::move(filePath)), servedPath(std::move(servedPath)), limits(limits),
          admission(std::move(admitted), limits.connections, limits.connectionsPerPeer), listening(listening),
          watch(std::chrono::seconds(limits.headSeconds)) {}
    ~Running() {
        for (MHD_Daemon* daemon : daemons) mhd().MHD_stop_daemon(daemon);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    const std::string filePath;
    const std::string servedPath;
    const Limits limits;
    PeerAdmission admission;
    // Ours; each daemon listens on a copy of its own, which it closes when it stops.
    const Descriptor listening;
    ConnectionWatch watch;
    std::vector<MHD_Daemon*> daemons;

    // Every accepted connection comes here first; one refused is closed at once, by the thread
    // that accepted it. The limits are kept here rather than by the library: its own limits are
    // each daemon's, and at its overall one it stops accepting and leaves further peers waiting
    // in the listen queue; this way they are accepted and closed at once. A connection taken is
    // counted until the library says it closed, which it also does for a connection whose thread
    // could not start.
    static MHD_Result onAccept(void* self, const sockaddr* address, socklen_t length) {
        auto& run = *static_cast<Running*>(self);
        if (!address || address->sa_family != AF_INET || length < static_cast<socklen_t>(sizeof(sockaddr_in)))
            return MHD_NO;
        sockaddr_in peer{};
        std::memcpy(&peer, address, sizeof peer);
        return run.admission.take(peer.sin_addr.s_addr) ? MHD_YES : MHD_NO;
    }

    // Called with each request's target once its first line has come, before the library splits
    // the query; gives the request's first stage. A request of too many arguments is answered
    // 414 on its socket and its reading side is shut: the library then sees the end of the request
    // and closes the connection without answering it. (Shutting both sides under the library made
    // it fault on a later connection.)
    static void* onTarget(void* /*self*/, const char* target, MHD_Connection* connection) {
        if (argumentCount(target) > kMaxArguments) {
            const int socket = socketOf(connection);
            ::send(socket, kTooManyArguments, sizeof kTooManyArguments - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            ::shutdown(socket, SHUT_RD);
            return marked(Stage::refused);
        }
        return marked(Stage::headNotSeen);
    }

    // Called when a request's head has come, again for each part of its body, and once more when
    // it has come whole.
    static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* path, const char* method,
                                const char* /*version*/, const char* /*uploadData*/, std::size_t* uploadSize,
                                void** request) {
        auto& run = *static_cast<Running*>(self);
        const int socket = socketOf(connection);
        // A refused request's connection is closed without a response queued on its shut socket:
        // the library fails when it has one to send there.
        if (stageOf(*request) == Stage::refused) return MHD_NO;
        if (stageOf(*request) == Stage::headNotSeen) {
            run.watch.headArrived(socket);
            // Answered only once the request has come whole, or the library would not keep the
            // connection for the next one.
            if (!hasBody(connection)) {
                *request = marked(Stage::headIn);
                return MHD_YES;
            }
        } else if (*uploadSize != 0) {
            *uploadSize = 0;
            return MHD_YES;
        }
        holdSegments(socket, true);
        const Answered answered = answerFileRequest(connection, path, method, run.filePath, run.servedPath);
        if (answered.kind == Answered::Kind::failed) return MHD_NO;
        *request = marked(Stage::headNotSeen);
        if (answered.kind == Answered::Kind::body) {
            // While the file goes out, a peer that stops reading keeps its connection longer than
            // an idle one (a paused player reads again on resume).
            setTimeout(connection, run.limits.stalledSendSeconds);
            run.watch.sending(socket, answered.file, answered.end);
            *request = marked(Stage::sending);
        }
        return MHD_YES;
    }

    // Called once an answer has been written whole (or its connection ends): what it held back goes.
    static void onRequestEnded(void* self, MHD_Connection* connection, void** request, MHD_RequestTerminationCode) {
        auto& run = *static_cast<Running*>(self);
        const int socket = socketOf(connection);
        holdSegments(socket, false);
        if (stageOf(*request) == Stage::sending) setTimeout(connection, run.limits.idleSeconds);
        run.watch.awaitHead(socket);
    }

    // A connection's end is told while its socket is still open.
    static void onConnection(void* self, MHD_Connection* connection, void** /*context*/, MHD_ConnectionNotificationCode code) {
        auto& run = *static_cast<Running*>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            run.watch.awaitHead(socketOf(connection));
            return;
        }
        run.watch.closed(socketOf(connection));
        const MHD_ConnectionInfo* info = mhd().MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        if (info && info->client_addr && info->client_addr->sa_family == AF_INET) {
            sockaddr_in peer{};
            std::memcpy(&peer, info->client_addr, sizeof peer);
            run.admission.release(peer.sin_addr.s_addr);
        }
    }

    // Starts a daemon that accepts from a copy of the listening socket and gives each connection a
    // thread of its own. False when it does not start.
    bool startDaemon() {
        const int copy = ::fcntl(listening.get(), F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return false;
        // Each thread waits on its socket with poll(2) (select(2) cannot watch descriptors past
        // 1023), and on the daemon's event descriptor, by which stop() wakes it whatever it waits
        // for.
        MHD_Daemon* daemon = mhd().MHD_start_daemon(
            MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL | MHD_USE_ITC, 0,
            &Running::onAccept, this, &Running::onRequest, this,
            MHD_OPTION_LISTEN_SOCKET, copy,
            // Only a backstop (see onAccept), which it never reaches.
            MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned int>(2 * limits.connections),
            MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned int>(limits.idleSeconds),
            MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
            MHD_OPTION_NOTIFY_CONNECTION, &Running::onConnection, this,
            MHD_OPTION_NOTIFY_COMPLETED, &Running::onRequestEnded, this,
            MHD_OPTION_URI_LOG_CALLBACK, &Running::onTarget, this,
            MHD_OPTION_END);
        if (!daemon) {
            // A daemon that failed may or may not have closed the copy it was given.
            if (sameSocket(copy, listening.get())) ::close(copy);
            return false;
        }
        daemons.push_back(daemon);
        return true;
    }
};

std::string localNetworkAddress() {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address.toString().toStdString();
        }
    }
    return "127.0.0.1";
}

LocalFileServer::LocalFileServer(std::string filePath, Listener listener, std::string host, std::string receiver,
                                 Limits limits)
    : filePath_(std::move(filePath)), listener_(std::move(listener)), host_(std::move(host)),
      receiver_(std::move(receiver)), limits_(limits), token_(randomToken()) {}

LocalFileServer::~LocalFileServer() { stop(); }

std::optional<std::string> LocalFileServer::url() const {
    if (!running_) return std::nullopt;
    return "http://" + boundHost_ + ":" + std::to_string(port_) + "/" + token_;
}

bool LocalFileServer::start(std::uint16_t port) {
    stop();
    if (!LibMicrohttpd::get()) return false;  // the console says why
    const std::string host = host_.empty() ? localNetworkAddress() : host_;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return false;
    // This machine reaches the server from the address it listens on, or from the loopback.
    std::vector<in_addr_t> admitted = {address.sin_addr.s_addr, htonl(INADDR_LOOPBACK)};
    in_addr receiver{};
    if (::inet_pton(AF_INET, receiver_.c_str(), &receiver) == 1) admitted.push_back(receiver.s_addr);
    std::string why;
    const std::optional<ServerCapacity> capacity = capacityWithinDescriptors(limits_.connections, threadCount(), why);
    if (!capacity) {
        console::line("The file server does not start: " + why);
        return false;
    }
    Limits limits = limits_;
    limits.connections = capacity->connections;
    auto run = std::make_unique<Running>(filePath_, "/" + token_, limits, std::move(admitted), listeningSocket(address));
    sockaddr_in bound{};
    socklen_t boundLength = sizeof bound;
    if (run->listening.get() < 0 ||
        ::getsockname(run->listening.get(), reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0)
        return false;
    for (int i = 0; i < capacity->threads; ++i)
        if (!run->startDaemon()) return false;
    port_ = ntohs(bound.sin_port);
    boundHost_ = host;
    running_ = std::move(run);
    if (listener_.started) listener_.started(*this);
    return true;
}

void LocalFileServer::stop() {
    if (!running_) return;
    running_.reset();
    if (listener_.stopped) listener_.stopped(*this);
}

}  // namespace media
