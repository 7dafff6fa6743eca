/*
 * Plays a Cast receiver over TLS for tests. Each accepted socket's bytes are buffered and split
 * into length-prefixed protobuf frames. Each frame is recorded and journalled, and handle()
 * answers it from shared state: the running application, the loaded media, the player state and a
 * held STOP. The test-facing setters change that state or make later answers fail, wait or never
 * come. The broadcast methods write to every socket that is still connected. Everything runs on
 * the server's thread and is driven by its event loop.
 */
#include "FakeCastReceiver.h"

#include "FakeCertificate.h"

#include "platform/media/cast/CastMessage.pb.h"

#include <QtEndian>

namespace testkit {

namespace {

constexpr const char* kConnection = "urn:x-cast:com.google.cast.tp.connection";
constexpr const char* kHeartbeat = "urn:x-cast:com.google.cast.tp.heartbeat";
constexpr const char* kReceiver = "urn:x-cast:com.google.cast.receiver";
constexpr const char* kMedia = "urn:x-cast:com.google.cast.media";

}  // namespace

FakeCastReceiver::FakeCastReceiver(std::string friendlyName, std::string address)
    : name_(std::move(friendlyName)), address_(std::move(address)) {
    // Port 0 lets the system pick a free port, which port() then reports.
    listen(QHostAddress(QString::fromStdString(address_)), 0);
}

FakeCastReceiver::~FakeCastReceiver() {
    close();
    // The entries are QPointers, so sockets that were already deleted read as null and are
    // skipped.
    for (auto& socket : sockets_)
        if (socket) socket->abort();
}

media::CastDevice FakeCastReceiver::device() const {
    media::CastDevice device;
    // The id is built from the port, so two receivers in one test get different ids.
    device.deviceID = "fake-" + std::to_string(port());
    device.friendlyName = name_;
    device.modelName = "Fake receiver";
    device.host = address_;
    device.port = static_cast<uint16_t>(port());
    return device;
}

std::vector<FakeCastReceiver::Message> FakeCastReceiver::messages(const std::string& ns, const std::string& type) const {
    std::vector<Message> found;
    for (const auto& message : messages_)
        if (message.ns == ns && message.type() == type) found.push_back(message);
    return found;
}

void FakeCastReceiver::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);  // owned by the server (Qt parent)
    socket->setSocketDescriptor(descriptor);
    // A silent receiver sets no certificate, reads nothing and never starts encryption, so the
    // sender's handshake stalls. Only the disconnect is journalled.
    if (silent_) {
        // Open, read by no one, answered never.
        connect(socket, &QSslSocket::disconnected, this, [this] { journal_.push_back("disconnected"); });
        sockets_.emplace_back(socket);
        return;
    }
    socket->setLocalCertificate(FakeCertificate::shared().certificate);
    socket->setPrivateKey(FakeCertificate::shared().key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this] { journal_.push_back("disconnected"); });
    sockets_.emplace_back(socket);
    // The signals are connected before the handshake starts, so no early data or disconnect is
    // missed.
    socket->startServerEncryption();
}

void FakeCastReceiver::readFrom(QSslSocket* socket) {
    // One buffer per socket keeps partial frames across readyRead calls.
    QByteArray& buffer = buffers_[socket];
    buffer.append(socket->readAll());
    while (buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(buffer.constData());
        // Each frame is a 4-byte big-endian length followed by that many bytes. With 10 bytes
        // buffered and a length of 20, the loop returns and waits for more.
        if (buffer.size() < static_cast<qsizetype>(4 + length)) return;
        cast_channel::CastMessage frame;
        const bool parsed = frame.ParseFromArray(buffer.constData() + 4, static_cast<int>(length));
        // The frame is removed before the parse result is checked, so an unreadable frame is
        // dropped rather than read again.
        buffer.remove(0, 4 + length);
        if (!parsed) continue;
        Message message{frame.namespace_(), frame.source_id(), frame.destination_id(),
                        nlohmann::json::parse(frame.payload_utf8(), nullptr, false)};
        messages_.push_back(message);
        journal_.push_back(message.type() + " " + message.destination);
        // A CLOSE of the application's connection while a STOP still awaits its answer counts as
        // one protocol fault.
        if (message.ns == kConnection && message.type() == "CLOSE" && message.destination == kTransportId &&
            stopUnanswered_)
            ++protocolFaults_;
        handle(socket, message);
    }
}

void FakeCastReceiver::reply(QSslSocket* socket, const std::string& ns, const std::string& source,
                             const std::string& destination, const nlohmann::json& payload) {
    sendText(socket, ns, source, destination, payload.dump());
}

void FakeCastReceiver::sendText(QSslSocket* socket, const std::string& ns, const std::string& source,
                                const std::string& destination, const std::string& text) {
    cast_channel::CastMessage frame;
    frame.set_protocol_version(cast_channel::CastMessage::CASTV2_1_0);
    frame.set_source_id(source);
    frame.set_destination_id(destination);
    frame.set_namespace_(ns);
    frame.set_payload_type(cast_channel::CastMessage::STRING);
    frame.set_payload_utf8(text);
    const std::string body = frame.SerializeAsString();
    // This is the framing readFrom expects: the serialized size, big-endian, before the body.
    char length[4];
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), length);
    socket->write(length, 4);
    socket->write(body.data(), static_cast<qint64>(body.size()));
}

nlohmann::json FakeCastReceiver::receiverStatus(long requestId) const {
    nlohmann::json apps = nlohmann::json::array();
    // The application is listed only while running, with the fixed session and transport ids that
    // handle() requires media messages to be addressed to.
    if (running_)
        apps.push_back({{"appId", media::kDefaultMediaReceiverApplicationID},
                        {"displayName", "Default Media Receiver"},
                        {"sessionId", kSessionId},
                        {"transportId", kTransportId},
                        {"namespaces", {{{"name", kMedia}}}}});
    return {{"type", "RECEIVER_STATUS"}, {"requestId", requestId}, {"status", {{"applications", apps}}}};
}

nlohmann::json FakeCastReceiver::mediaStatus(long requestId) const {
    nlohmann::json list = nlohmann::json::array();
    // With no media loaded, the status list is empty.
    if (!media_.is_null())
        list.push_back({{"mediaSessionId", 1},
                        {"playerState", playerState_},
                        {"currentTime", currentTime_},
                        {"repeatMode", repeatMode_},
                        {"media", media_}});
    return {{"type", "MEDIA_STATUS"}, {"requestId", requestId}, {"status", list}};
}

void FakeCastReceiver::handle(QSslSocket* socket, const Message& message) {
    // A request without a requestId is answered with 0.
    const long requestId = message.payload.value("requestId", 0L);
    const std::string type = message.type();
    if (message.ns == kHeartbeat && type == "PING") {
        // The PONG goes back with source and destination swapped.
        reply(socket, kHeartbeat, message.destination, message.source, {{"type", "PONG"}});
    } else if (message.ns == kReceiver && type == "GET_STATUS") {
        reply(socket, kReceiver, "receiver-0", message.source, receiverStatus(requestId));
    } else if (message.ns == kReceiver && type == "LAUNCH") {
        if (failLaunch_) {
            reply(socket, kReceiver, "receiver-0", message.source,
                  {{"type", "LAUNCH_ERROR"}, {"requestId", requestId}, {"reason", "NOT_FOUND"}});
            return;
        }
        // Any other appId leaves the application not running, yet it still gets a receiver status
        // rather than an error.
        running_ = message.payload.value("appId", "") == media::kDefaultMediaReceiverApplicationID;
        reply(socket, kReceiver, "receiver-0", message.source, receiverStatus(requestId));
    } else if (message.ns == kReceiver && type == "STOP") {
        stopUnanswered_ = true;
        // Only the latest STOP is kept; a second STOP before the answer replaces the first.
        heldStop_ = HeldStop{socket, message.source, requestId};
        if (!holdStop_) answerStop();
    } else if (message.ns == kMedia && message.destination == kTransportId) {
        if (type == "QUEUE_LOAD" && failLoad_) {
            reply(socket, kMedia, kTransportId, message.source, {{"type", "LOAD_FAILED"}, {"requestId", requestId}});
            return;
        }
        if (type == "QUEUE_LOAD") {
            const auto& items = message.payload["items"];
            const int start = message.payload.value("startIndex", 0);
            // A start index at or past the end of the items gets INVALID_REQUEST and changes
            // nothing.
            if (!items.is_array() || start >= static_cast<int>(items.size())) {
                reply(socket, kMedia, kTransportId, message.source, {{"type", "INVALID_REQUEST"}, {"requestId", requestId}});
                return;
            }
            media_ = items[start]["media"];
            repeatMode_ = message.payload.value("repeatMode", "");
            currentTime_ = message.payload.value("currentTime", 0.0);
            // An item without "autoplay" starts playing.
            playerState_ = items[start].value("autoplay", true) ? "PLAYING" : "PAUSED";
        } else if (type == "PLAY") {
            playerState_ = "PLAYING";
        } else if (type == "PAUSE") {
            playerState_ = "PAUSED";
        } else if (type == "SEEK") {
            currentTime_ = message.payload.value("currentTime", 0.0);
        } else if (type == "STOP") {
            media_ = nullptr;
        }
        // Every media message that reaches here, unknown types included, gets a MEDIA_STATUS
        // reply.
        reply(socket, kMedia, kTransportId, message.source, mediaStatus(requestId));
    }
}

void FakeCastReceiver::answerStop() {
    if (!heldStop_) return;
    // The held stop is taken out before replying, so a second call does nothing.
    const HeldStop stop = *heldStop_;
    heldStop_.reset();
    running_ = false;
    media_ = nullptr;
    stopUnanswered_ = false;
    journal_.push_back("answered STOP");
    // The reply is skipped if the sender's socket closed or was deleted in the meantime, but the
    // state is stopped either way.
    if (stop.socket && stop.socket->state() == QAbstractSocket::ConnectedState)
        reply(stop.socket, kReceiver, "receiver-0", stop.sender, receiverStatus(stop.requestId));
}

void FakeCastReceiver::sendMedia(const std::string& payloadText) {
    for (auto& socket : sockets_)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            sendText(socket, kMedia, kTransportId, "*", payloadText);
}

void FakeCastReceiver::stopApplicationElsewhere() {
    running_ = false;
    media_ = nullptr;
    for (auto& socket : sockets_)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            reply(socket, kReceiver, "receiver-0", "*", receiverStatus(0));
}

void FakeCastReceiver::ping() {
    for (auto& socket : sockets_)
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            reply(socket, kHeartbeat, "receiver-0", "sender-0", {{"type", "PING"}});
}

void FakeCastReceiver::dropConnections() {
    for (auto& socket : sockets_)
        if (socket) socket->abort();
}

}  // namespace testkit
