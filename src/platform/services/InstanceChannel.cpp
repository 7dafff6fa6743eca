/*
 * Lets a second launch of the app hand a JSON request to the instance already running on the same
 * data folder. nameFor derives a per-user socket name from a hash of the folder. The running app
 * calls listen, accepts peers of its own user only, and on each connection reads one newline-ended
 * JSON object, passes it to the receiver, answers "ok" and closes. send blocks on plain sockets:
 * it connects, writes the request and waits for that answer, with every wait held to one deadline.
 */
#include "platform/services/InstanceChannel.h"

#include "platform/foundation/Log.h"
#include "platform/json/Json.h"
#include "platform/json/JsonText.h"
#include "platform/services/UserOnlyServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace services {

namespace {

constexpr char kAnswer[] = "ok\n";

// Closes the descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Waits until `fd` is ready for `events` or `deadline` passes.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    // The time left is worked out again on each pass, so retries after a signal never run past the
    // deadline. Less than a millisecond left truncates to 0 and counts as passed.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        // A timeout (0) goes round again and then fails on the time left; any error other than a
        // signal fails at once.
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Whether the peer on `socket` runs as this user.
bool peerIsThisUser(const QLocalSocket& socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // A socket with no descriptor gives -1 and is treated as a stranger.
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

}  // namespace

std::string InstanceChannel::nameFor(const std::filesystem::path& dataFolder) {
    // The path is made absolute and normalised, so "data" and "x/../data" from the same folder
    // give the same name.
    const QByteArray folder = QByteArray::fromStdString(std::filesystem::absolute(dataFolder).lexically_normal().string());
    // Only the first 16 hex digits (64 bits) of the SHA-256 are used, which keeps the path short
    // enough for a socket address.
    const std::string key = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16).toStdString();
    // The runtime folder belongs to this user alone; the shared temporary folder needs the uid in
    // the name so users do not collide.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return (std::filesystem::path(runtime) / ("trevanto-" + key)).string();
    return QDir::tempPath().toStdString() + "/trevanto-" + std::to_string(::getuid()) + "-" + key;
}

bool InstanceChannel::send(const std::string& name, const nlohmann::json& request, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A name without a folder is in the temporary folder, where QLocalServer puts it.
    const std::string path = name.find('/') == std::string::npos ? QDir::tempPath().toStdString() + "/" + name : name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating null; a longer path cannot be addressed, so
    // nothing is sent.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // SOCK_CLOEXEC keeps the descriptor from being inherited by any process this one starts.
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0) return false;
    // Nobody listening (no socket, or one left by an app that ended) is known at once.
    if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;

    std::optional<std::string> text = jsonText(request);
    if (!text) return false;
    *text += '\n';
    // send may write only part of the text, so the loop resumes where it stopped.
    for (std::size_t sent = 0; sent < text->size();) {
        if (!waitFor(socket.fd, POLLOUT, deadline)) return false;
        // MSG_NOSIGNAL makes a peer that has closed give an error instead of SIGPIPE, which would
        // end the process.
        const ssize_t wrote = ::send(socket.fd, text->data() + sent, text->size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        sent += static_cast<std::size_t>(wrote);
    }
    std::string answer;
    // The loop reads until at least the three bytes of the answer are in; anything after them is
    // ignored. A read of 0 means the peer closed before answering.
    while (answer.size() < std::strlen(kAnswer)) {
        if (!waitFor(socket.fd, POLLIN, deadline)) return false;
        char bytes[8];
        const ssize_t got = ::recv(socket.fd, bytes, sizeof bytes, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        answer.append(bytes, static_cast<std::size_t>(got));
    }
    return answer.compare(0, std::strlen(kAnswer), kAnswer) == 0;
}

InstanceChannel::InstanceChannel(std::string name) : name_(std::move(name)) {}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen(Receiver receiver) {
    // A later listen replaces both the receiver and the server.
    receiver_ = std::move(receiver);
    server_ = std::make_unique<QLocalServer>();
    // A socket in the way was left by an app that ended: this app keeps the data folder, so no
    // other app of it listens here.
    if (!listenUserOnly(*server_, QString::fromStdString(name_))) {
        console::line("Second launches: cannot listen on " + name_ + " (" + server_->errorString().toStdString() + ")");
        // On failure the server is dropped, so accept is never connected to a server that is not
        // listening.
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &InstanceChannel::accept);
    return true;
}

void InstanceChannel::accept() {
    // One newConnection signal may stand for several waiting peers, so each of them is taken here.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Every accepted socket, aborted or served, deletes itself once it disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            // A peer of another user is cut off without reading anything it sent.
            socket->abort();
            continue;
        }
        serve(socket);
    }
}

void InstanceChannel::serve(QLocalSocket* socket) {
    // Each connection has its own buffer, owned by the lambda, so pieces of a request that arrive
    // apart are joined.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // A request that grows past maximumSize before its newline is cut off, holding memory to
        // that bound.
        if (buffer->size() > maximumSize) {
            socket->abort();
            return;
        }
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0) return;
        const auto request = Json::parseTree(std::string_view(buffer->constData(), static_cast<std::size_t>(end)));
        // Only the first line is used; whatever followed it in the buffer is dropped along with
        // it.
        buffer->clear();
        // Both a discarded parse result and any JSON that is not an object are refused, and the
        // sender gets no answer.
        if (request.is_discarded() || !request.is_object()) {
            console::line("Second launches: ignored a request that is not a JSON object");
            socket->abort();
            return;
        }
        // The answer goes out only after the receiver has returned, so a true from send means the
        // request was handled. It goes out even when there is no receiver.
        if (receiver_) receiver_(request);
        socket->write(kAnswer);
        socket->flush();
        // disconnectFromServer waits until the answer still buffered has been written before it
        // closes.
        socket->disconnectFromServer();
    });
}

}  // namespace services
