#pragma once

#include "platform/media/cast/CastDevice.h"

#include <nlohmann/json.hpp>

#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>

#include <string>
#include <vector>

namespace testkit {

// A Cast receiver on 127.0.0.1 for tests: TLS with a self-signed certificate, the
// length-prefixed frames, and JSON replies of the receiver platform and of the default
// media receiver. It records every message it was sent. Runs on the GUI thread, so tests
// pump the event loop (waitUntil) while it answers.
class FakeCastReceiver : public QTcpServer {
    Q_OBJECT
public:
    struct Message {
        std::string ns;
        std::string source;
        std::string destination;
        nlohmann::json payload;
        std::string type() const { return payload.value("type", ""); }
    };

    explicit FakeCastReceiver(std::string friendlyName = "Salón");
    ~FakeCastReceiver() override;

    int port() const { return serverPort(); }
    media::CastDevice device() const;
    static constexpr const char* kSessionId = "session-1";
    static constexpr const char* kTransportId = "transport-1";

    std::vector<Message> messages() const { return messages_; }
    // The messages of one namespace with one "type".
    std::vector<Message> messages(const std::string& ns, const std::string& type) const;
    bool applicationRunning() const { return running_; }

    // Answers LAUNCH with LAUNCH_ERROR from now on.
    void setFailLaunch(bool fail) { failLaunch_ = fail; }
    // Answers QUEUE_LOAD with LOAD_FAILED from now on.
    void setFailLoad(bool fail) { failLoad_ = fail; }
    // Stops the application as another sender would (a receiver status without it).
    void stopApplicationElsewhere();
    // Sends a heartbeat PING to the sender.
    void ping();
    // Drops every connection at once.
    void dropConnections();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readFrom(QSslSocket* socket);
    void handle(QSslSocket* socket, const Message& message);
    void reply(QSslSocket* socket, const std::string& ns, const std::string& source, const std::string& destination,
               const nlohmann::json& payload);
    nlohmann::json receiverStatus(long requestId) const;
    nlohmann::json mediaStatus(long requestId) const;

    std::string name_;
    std::vector<Message> messages_;
    std::vector<QPointer<QSslSocket>> sockets_;
    std::map<QSslSocket*, QByteArray> buffers_;
    bool failLaunch_ = false;
    bool failLoad_ = false;
    bool running_ = false;
    nlohmann::json media_;  // the loaded media, null when none
    std::string playerState_ = "IDLE";
    std::string repeatMode_;
    double currentTime_ = 0;
};

}  // namespace testkit
