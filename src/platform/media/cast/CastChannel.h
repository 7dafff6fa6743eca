#pragma once

#include "platform/media/cast/CastFraming.h"

#include <nlohmann/json.hpp>

#include <QHostAddress>
#include <QObject>
#include <QSslSocket>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

namespace media {

// One TLS connection to a receiver's port (8009), carrying framed Cast messages.
//
// Receivers present self-signed certificates that no authority signs, so the peer is not
// verified: every Cast sender connects this way. The channel keeps itself alive with the
// heartbeat namespace (a PING every 5 s, an answer to each PING) and closes when nothing
// has come from the receiver for 15 s.
class CastChannel : public QObject {
    Q_OBJECT
public:
    // The sender's end of the channel, for the source of every message.
    static constexpr const char* kSenderId = "sender-0";

    CastChannel();
    ~CastChannel() override;

    void open(const std::string& host, uint16_t port);
    // Closes without a report. What was sent before is written out first; the connection
    // then closes in order (within a few seconds, else it is cut).
    void close();
    bool isOpen() const { return open_; }
    // True once the connection is down, also after a close still writing out.
    bool isClosed() const { return socket_.state() == QAbstractSocket::UnconnectedState; }
    // This machine's IPv4 address on the connection (the address the receiver reaches it on);
    // empty while not connected or over IPv6.
    std::string localAddress() const { return ipv4Text(socket_.localAddress()); }
    // The receiver's IPv4 address on the connection; empty while not connected or over IPv6.
    std::string peerAddress() const { return ipv4Text(socket_.peerAddress()); }

    // Sends `payload` as JSON text on `ns` to `destination`.
    void send(const std::string& ns, const std::string& destination, const nlohmann::json& payload);

    // Reports, on the GUI thread.
    std::function<void()> onOpened;
    // A JSON message for this sender (payloads that are not JSON objects are dropped).
    std::function<void(const std::string& ns, const std::string& source, const nlohmann::json& payload)> onMessage;
    // The channel closed by itself or failed to open; the text says why.
    std::function<void(const std::string& error)> onClosed;

private:
    static std::string ipv4Text(const QHostAddress& address) {
        bool ipv4 = false;
        const quint32 value = address.toIPv4Address(&ipv4);
        return ipv4 ? QHostAddress(value).toString().toStdString() : std::string();
    }
    void readFrames();
    void fail(const std::string& error);

    QSslSocket socket_;
    castwire::FrameReader reader_;
    QTimer heartbeat_;
    qint64 lastHeard_ = 0;
    bool open_ = false;
    bool closing_ = false;
};

}  // namespace media
