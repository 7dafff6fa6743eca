/*
 * Carries one JSON payload per connection from a later launch to the running app, over a local
 * socket only this user can open. send connects, writes the payload as one newline-terminated line
 * and closes. listen starts the server, and accept gives each connection a buffer that collects
 * bytes until a line ends, then parses it and hands it to the receiver.
 */
#include "platform/services/NotificationInbox.h"

#include "platform/foundation/Log.h"
#include "platform/json/Json.h"
#include "platform/json/JsonText.h"
#include "platform/services/UserOnlyServer.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace services {

// One name per user: a fixed prefix followed by the numeric user id, so uid 1000 gives a name
// ending in "1000".
std::string NotificationInbox::defaultName() { return "trevanto-notifications-" + std::to_string(::getuid()); }

// Returns true once the line is written; nothing is read back from the listener. Each wait may
// take up to timeoutMs.
bool NotificationInbox::send(const std::string& name, const nlohmann::json& payload, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name));
    if (!socket.waitForConnected(timeoutMs)) return false;
    std::optional<std::string> dumped = jsonText(payload);
    if (!dumped) return false;  // JSON holds UTF-8 text only
    const std::string text = *dumped + "\n";
    socket.write(text.data(), static_cast<qint64>(text.size()));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    // Waits only when the disconnect did not finish at once.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
}

NotificationInbox::NotificationInbox(std::string name) : name_(std::move(name)) {}

NotificationInbox::~NotificationInbox() = default;

bool NotificationInbox::listen(Receiver receiver) {
    receiver_ = std::move(receiver);
    server_ = std::make_unique<QLocalServer>();
    if (!listenUserOnly(*server_, QString::fromStdString(name_))) {
        console::line("Notifications: cannot listen on the local socket");
        // Dropping the server leaves the object as before listen, so listen may be called again.
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &NotificationInbox::accept);
    return true;
}

void NotificationInbox::accept() {
    // Drains every pending connection, because one newConnection signal may stand for several.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Shared by the read handler and deliver, so both work on the same bytes while the socket
        // lives.
        auto buffer = std::make_shared<QByteArray>();
        auto deliver = [this, socket, buffer] {
            // constData is NUL-terminated, so the view ends at the first NUL. The buffer is
            // cleared before the receiver runs, so the next line on this socket starts empty.
            const auto payload = Json::parseTree(std::string_view(buffer->constData()));
            buffer->clear();
            if (payload.is_discarded()) {
                console::line("Notifications: ignored a payload that is not JSON");
                return;
            }
            if (receiver_) receiver_(payload);
            (void)socket;
        };
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer, deliver] {
            buffer->append(socket->readAll());
            // Past maximumSize (65536 bytes) the connection is cut and the partial payload is
            // dropped unparsed.
            if (buffer->size() > maximumSize) {
                buffer->clear();
                socket->abort();
                return;
            }
            // Delivers only when a read ends with a newline; a chunk that stops mid-line waits for
            // more bytes.
            if (buffer->endsWith('\n')) deliver();
        });
        // Each socket frees itself after the peer disconnects, and the lambdas connected to it go
        // with it.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

}  // namespace services
