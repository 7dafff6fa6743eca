#include "platform/media/cast/CastChannel.h"

#include "platform/foundation/Log.h"
#include "platform/json/Json.h"
#include "platform/json/JsonText.h"
#include "platform/media/cast/CastJson.h"

#include <QDateTime>
#include <QSslConfiguration>

namespace media {

namespace {

constexpr int kPingMs = 5000;
constexpr qint64 kSilenceMs = 15000;
constexpr int kConnectMs = 10000;
// How long a closing connection may take to write what is left and close before it is cut.
constexpr int kClosingMs = 3000;

}  // namespace

CastChannel::CastChannel() {
    heartbeat_.setInterval(kPingMs);
    connect(&heartbeat_, &QTimer::timeout, this, [this] {
        if (QDateTime::currentMSecsSinceEpoch() - lastHeard_ > kSilenceMs) {
            fail("the receiver stopped answering");
            return;
        }
        send(castwire::kHeartbeat, castwire::kReceiverId, {{"type", "PING"}});
    });
    connect(&socket_, &QSslSocket::encrypted, this, [this] {
        open_ = true;
        lastHeard_ = QDateTime::currentMSecsSinceEpoch();
        heartbeat_.start();
        if (onOpened) onOpened();
    });
    connect(&socket_, &QSslSocket::readyRead, this, [this] { readFrames(); });
    connect(&socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        fail(socket_.errorString().toStdString());
    });
    connect(&socket_, &QSslSocket::disconnected, this, [this] { fail("the receiver closed the connection"); });
}

CastChannel::~CastChannel() {
    closing_ = true;
    socket_.abort();
}

void CastChannel::open(const std::string& host, uint16_t port) {
    closing_ = false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket_.setSslConfiguration(configuration);
    socket_.connectToHostEncrypted(QString::fromStdString(host), port);
    QTimer::singleShot(kConnectMs, this, [this] {
        if (!open_ && !closing_ && socket_.state() != QAbstractSocket::UnconnectedState)
            fail("the receiver did not answer");
    });
}

void CastChannel::close() {
    if (closing_) return;  // closed, failed or closing already
    closing_ = true;
    const bool wasOpen = open_;
    open_ = false;
    heartbeat_.stop();
    if (!wasOpen || socket_.state() != QAbstractSocket::ConnectedState) {
        socket_.abort();
        return;
    }
    // The messages sent last (CLOSE among them) are still in the TLS layer's buffer: write
    // them out, then close the TLS session and the connection in order. disconnectFromHost
    // waits for what is pending; a receiver that does not take it in time is cut off.
    socket_.flush();
    socket_.disconnectFromHost();
    if (socket_.state() == QAbstractSocket::UnconnectedState) return;
    QTimer::singleShot(kClosingMs, this, [this] {
        if (closing_ && socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
    });
}

void CastChannel::send(const std::string& ns, const std::string& destination, const nlohmann::json& payload) {
    if (!open_) return;
    // The channel carries UTF-8 text only.
    std::optional<std::string> text = jsonText(payload);
    if (!text) {
        console::line("Cast: a message to the receiver is not sent: its text is not UTF-8");
        return;
    }
    socket_.write(castwire::frame(castwire::textMessage(kSenderId, destination, ns, *text)));
}

void CastChannel::readFrames() {
    reader_.append(socket_.readAll());
    lastHeard_ = QDateTime::currentMSecsSinceEpoch();
    while (auto message = reader_.next()) {
        if (message->payload_type() != cast_channel::CastMessage::STRING) continue;
        nlohmann::json payload = Json::parseTree(message->payload_utf8());
        if (!payload.is_object()) continue;
        if (message->namespace_() == castwire::kHeartbeat && castjson::text(payload, "type") == "PING") {
            send(castwire::kHeartbeat, message->source_id(), {{"type", "PONG"}});
            continue;
        }
        if (onMessage) onMessage(message->namespace_(), message->source_id(), payload);
        if (closing_) return;  // a handler closed the channel
    }
    if (reader_.failed()) fail("the receiver sent a message that is not one");
}

void CastChannel::fail(const std::string& error) {
    if (closing_) return;
    closing_ = true;
    open_ = false;
    heartbeat_.stop();
    socket_.abort();
    if (onClosed) onClosed(error);
}

}  // namespace media
