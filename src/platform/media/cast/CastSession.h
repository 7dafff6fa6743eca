#pragma once

#include "platform/media/cast/CastChannel.h"
#include "platform/media/cast/CastDevice.h"
#include "platform/media/cast/RemoteMediaClient.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace media {

// A session with one receiver: the channel, the receiver application launched on it and
// that application's media control channel.
//
// Start: TLS to the device, CONNECT to the receiver platform, LAUNCH of the application,
// and once the receiver's status lists it, CONNECT to the application's transport. The
// session ends when the user ends it (STOP of the application, CLOSE), when the receiver
// closes it or stops the application, or when the channel fails.
class CastSession : public QObject {
    Q_OBJECT
public:
    enum class State { connecting, connected, disconnecting, disconnected };

    CastSession(CastDevicePtr device, std::string applicationID);
    ~CastSession() override;

    const CastDevicePtr& device() const { return device_; }
    State connectionState() const { return state_; }
    // The receiver's id of the running application session; empty until connected.
    const std::string& sessionID() const { return sessionID_; }
    // This machine's address on the connection to the receiver; empty when there is none.
    std::string localAddress() const { return channel_.localAddress(); }
    // The receiver's address on that connection; empty when there is none.
    std::string receiverAddress() const { return channel_.peerAddress(); }
    // The media control channel; null until the session is connected.
    RemoteMediaClient* remoteMediaClient() const { return media_.get(); }

    // For the session manager: starts; `started` gets "" on success or the reason it
    // failed (then the session is over); `ended` gets "" or the reason, once, after a
    // successful start.
    void start(std::function<void(const std::string& error)> started,
               std::function<void(const std::string& error)> ended);
    // Ends the session; with stopCasting the application is stopped on the receiver. No
    // report follows: the caller reports the end. The goodbye goes on in the background: after
    // the receiver has answered STOP (or a few seconds without answer) the application's
    // connection closes, then the receiver's, then the TLS connection once it has written
    // them out; isClosed() tells when all is done.
    void end(bool stopCasting);
    bool isClosed() const { return state_ == State::disconnected && channel_.isClosed(); }

private:
    void receiverMessage(const nlohmann::json& payload);
    void finish(const std::string& error);
    void closeConnections();
    // True when a RECEIVER_STATUS payload lists this session's application.
    bool runsSession(const nlohmann::json& receiverStatus) const;
    long nextRequest() { return ++requestID_; }

    CastDevicePtr device_;
    std::string applicationID_;
    State state_ = State::disconnected;
    std::string sessionID_;
    std::string transportID_;
    std::string senderID_;
    long requestID_ = 0;
    long launchRequest_ = 0;
    long stopRequest_ = 0;
    CastChannel channel_;
    QTimer launchTimer_;
    QTimer stopTimer_;
    std::unique_ptr<RemoteMediaClient> media_;
    std::function<void(const std::string&)> started_;
    std::function<void(const std::string&)> ended_;
};

}  // namespace media
