#include "platform/media/server/LocalFileServer.h"

#include "platform/media/server/FileConnection.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <list>
#include <mutex>
#include <random>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace media {

namespace {

std::string randomToken() {
    std::random_device device;
    std::array<char, 33> text{};
    for (int i = 0; i < 32; ++i) text[static_cast<std::size_t>(i)] = "0123456789abcdef"[device() % 16];
    return std::string(text.data(), 32);
}

// A socket that is shut down cannot raise SIGPIPE in a connection's thread (sendfile has no
// flag against it); the signal stays blocked there.
void blockBrokenPipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

// Everything of one run, from start() to stop().
struct LocalFileServer::Running {
    struct Connection {
        int socket = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    int listener = -1;
    int wake = -1;  // eventfd: stop() writes it to end the accept loop
    std::thread acceptor;
    std::mutex mutex;
    std::condition_variable changed;
    std::list<std::unique_ptr<Connection>> connections;  // guarded by mutex
    bool stopping = false;                               // guarded by mutex

    ~Running() {
        if (listener >= 0) ::close(listener);
        if (wake >= 0) ::close(wake);
    }

    // Joins and closes the connections that ended. Called with the lock held.
    void reap() {
        for (auto it = connections.begin(); it != connections.end();) {
            if (!(*it)->done) {
                ++it;
                continue;
            }
            (*it)->thread.join();
            ::close((*it)->socket);
            it = connections.erase(it);
        }
    }

    void acceptLoop(const std::string& filePath, const std::string& servedPath) {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                reap();
                // At the limit, further peers wait in the listen queue until one leaves.
                changed.wait(lock, [&] {
                    reap();
                    return stopping || static_cast<int>(connections.size()) < maxConnections;
                });
                if (stopping) return;
            }
            std::array<pollfd, 2> waiting{pollfd{listener, POLLIN, 0}, pollfd{wake, POLLIN, 0}};
            if (::poll(waiting.data(), waiting.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (waiting[1].revents != 0) return;
            const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0) {
                // Out of descriptors: give the open connections a moment to end.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            std::lock_guard lock(mutex);
            auto connection = std::make_unique<Connection>();
            Connection* raw = connection.get();
            raw->socket = socket;
            raw->thread = std::thread([this, raw, filePath, servedPath] {
                blockBrokenPipe();
                serveFileConnection(raw->socket, filePath, servedPath);
                std::lock_guard ended(mutex);
                raw->done = true;
                changed.notify_all();
            });
            connections.push_back(std::move(connection));
        }
    }

    void shutDown() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            changed.notify_all();
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake, &one, sizeof one);
        if (acceptor.joinable()) acceptor.join();
        std::list<std::unique_ptr<Connection>> open;
        {
            std::lock_guard lock(mutex);
            // Wakes every connection out of its read or send; each socket is closed only after
            // its thread ended, so a number never refers to another socket meanwhile.
            for (auto& connection : connections) ::shutdown(connection->socket, SHUT_RDWR);
            open.swap(connections);
        }
        for (auto& connection : open) {
            connection->thread.join();
            ::close(connection->socket);
        }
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

LocalFileServer::LocalFileServer(std::string filePath, Listener listener, std::string host)
    : filePath_(std::move(filePath)), listener_(std::move(listener)), host_(std::move(host)), token_(randomToken()) {}

LocalFileServer::~LocalFileServer() { stop(); }

std::optional<std::string> LocalFileServer::url() const {
    if (!running_) return std::nullopt;
    return "http://" + (host_.empty() ? localNetworkAddress() : host_) + ":" + std::to_string(port_) + "/" + token_;
}

bool LocalFileServer::start(std::uint16_t port) {
    stop();
    auto run = std::make_unique<Running>();
    run->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    run->wake = ::eventfd(0, EFD_CLOEXEC);
    if (run->listener < 0 || run->wake < 0) return false;
    const int reuse = 1;
    ::setsockopt(run->listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(run->listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
    if (::listen(run->listener, SOMAXCONN) != 0) return false;
    socklen_t length = sizeof address;
    if (::getsockname(run->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
    port_ = ntohs(address.sin_port);
    // The socket listens from here on: a peer that connects now waits in the queue for the loop.
    Running* raw = run.get();
    run->acceptor = std::thread([raw, path = filePath_, served = "/" + token_] { raw->acceptLoop(path, served); });
    running_ = std::move(run);
    if (listener_.started) listener_.started(*this);
    return true;
}

void LocalFileServer::stop() {
    if (!running_) return;
    running_->shutDown();
    running_.reset();
    if (listener_.stopped) listener_.stopped(*this);
}

}  // namespace media
