#pragma once

#include "platform/media/cast/CastDevice.h"

#include <nlohmann/json.hpp>

#include <QPointer>
#include <QSslSocket>
#include <QTcpServer>

#include <optional>
#include <string>
#include <vector>

namespace testkit {

// A Cast receiver on a loopback address (127.0.0.1 unless told) for tests: TLS with a self-signed certificate, the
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

    explicit FakeCastReceiver(std::string friendlyName = "Salón", std::string address = "127.0.0.1");
    ~FakeCastReceiver() override;

    int port() const { return serverPort(); }
    media::CastDevice device() const;
    static constexpr const char* kSessionId = "session-1";
    static constexpr const char* kTransportId = "transport-1";

    std::vector<Message> messages() const { return messages_; }
    // The messages of one namespace with one "type".
    std::vector<Message> messages(const std::string& ns, const std::string& type) const;
    bool applicationRunning() const { return running_; }

    // Takes connections from now on and never answers on them, not even the TLS handshake: a
    // receiver that hung or a host that only looks like one.
    void setSilent(bool silent) { silent_ = silent; }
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
    // Holds back the answer to the next STOP until answerStop(), as a receiver that takes its
    // time to stop the application.
    void setHoldStopAnswer(bool hold) { holdStop_ = hold; }
    void answerStop();
    // Sends a media message with this payload text (JSON, sent as it is) from the application.
    void sendMedia(const std::string& payloadText);

    // What the receiver saw and did, in order: "<type> <destination>" for each message it got,
    // "answered STOP" when it answered one, "disconnected" when a sender's connection closed.
    std::vector<std::string> journal() const { return journal_; }
    // Protocol faults as a receiver logs them: the application's connection closed while the
    // application's STOP was still unanswered.
    int protocolFaults() const { return protocolFaults_; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readFrom(QSslSocket* socket);
    void handle(QSslSocket* socket, const Message& message);
    void reply(QSslSocket* socket, const std::string& ns, const std::string& source, const std::string& destination,
               const nlohmann::json& payload);
    void sendText(QSslSocket* socket, const std::string& ns, const std::string& source, const std::string& destination,
                  const std::string& text);
    nlohmann::json receiverStatus(long requestId) const;
    nlohmann::json mediaStatus(long requestId) const;

    std::string name_;
    std::string address_;
    std::vector<Message> messages_;
    std::vector<QPointer<QSslSocket>> sockets_;
    std::map<QSslSocket*, QByteArray> buffers_;
    bool silent_ = false;
    bool failLaunch_ = false;
    bool failLoad_ = false;
    bool running_ = false;
    nlohmann::json media_;  // the loaded media, null when none
    std::string playerState_ = "IDLE";
    std::string repeatMode_;
    double currentTime_ = 0;
    bool holdStop_ = false;
    struct HeldStop {
        QPointer<QSslSocket> socket;
        std::string sender;
        long requestId = 0;
    };
    std::optional<HeldStop> heldStop_;
    bool stopUnanswered_ = false;
    std::vector<std::string> journal_;
    int protocolFaults_ = 0;
};

}  // namespace testkit
