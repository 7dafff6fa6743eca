#pragma once

#include "platform/media/cast/CastSession.h"

#include <memory>
#include <string>
#include <vector>

namespace media {

// Reports of the session manager; every operation has an empty default.
class SessionManagerListener {
public:
    virtual ~SessionManagerListener() = default;
    virtual void sessionWillStart(CastSession& session) { (void)session; }
    virtual void sessionDidStart(CastSession& session) { (void)session; }
    virtual void sessionDidFailToStart(CastSession& session, const std::string& error) {
        (void)session;
        (void)error;
    }
    // `error` is empty when the user ended the session.
    virtual void sessionDidEnd(CastSession& session, const std::string& error) {
        (void)session;
        (void)error;
    }
};

// Owns the one Cast session of the process: starts it with a device, ends it, and tells
// its listeners (not owned; a listener removes itself before it goes). Everything runs on
// the GUI thread.
class CastSessionManager {
public:
    explicit CastSessionManager(std::string applicationID);
    ~CastSessionManager();
    CastSessionManager(const CastSessionManager&) = delete;
    CastSessionManager& operator=(const CastSessionManager&) = delete;

    void setApplicationID(std::string applicationID) { applicationID_ = std::move(applicationID); }
    const std::string& applicationID() const { return applicationID_; }

    // True while the current session is connected.
    bool hasConnectedSession() const;
    // The session being started or connected; null when there is none.
    CastSession* currentSession() const { return current_.get(); }

    // Starts a session with `device` (one still starting is ended first); false, and
    // nothing happens, while a session is connected.
    bool startSession(const CastDevicePtr& device);
    // Ends the current session (stopping the application on the receiver); the end is
    // reported to the listeners. False when there is no session.
    bool endSessionAndStopCasting(bool stopCasting = true);

    // The process is ending: the current session leaves the receiver (which keeps playing)
    // and every connection, ended ones still saying goodbye included, is closed now, while the
    // parts of Qt a connection uses are still there. Nothing is reported.
    void shutDown();

    void addListener(SessionManagerListener* listener);
    void removeListener(SessionManagerListener* listener);

private:
    template <class Report>
    void tell(Report report);
    // Drops the current session once the running report has returned.
    void release();
    // Keeps an ended session until its goodbye to the receiver is over.
    void keepUntilClosed(std::shared_ptr<CastSession> session);

    std::string applicationID_;
    std::shared_ptr<CastSession> current_;
    // Sessions that have ended and are let go on a later turn of the main queue; shared with
    // the queued work that lets them go, which may outlive the manager.
    std::shared_ptr<std::vector<std::shared_ptr<CastSession>>> retired_ =
        std::make_shared<std::vector<std::shared_ptr<CastSession>>>();
    std::vector<SessionManagerListener*> listeners_;
};

}  // namespace media
