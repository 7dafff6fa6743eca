/*
 * Runs one sender session over a CastChannel whose callbacks are wired in the constructor. The
 * state is connecting from start, becomes connected once a RECEIVER_STATUS lists the launched
 * application with a transport, disconnecting while end waits for STOP to be answered, and
 * disconnected after closeConnections or finish. started runs at most once, with "" from
 * receiverMessage on success or with a reason from finish; ended runs only from finish. Two
 * single-shot timers bound the launch and the wait for STOP.
 */
#include "platform/media/cast/CastSession.h"

#include "platform/media/cast/CastJson.h"

namespace media {

namespace {

constexpr int kLaunchMs = 20000;
// How long an ending session waits for the receiver to answer STOP before it closes anyway.
constexpr int kStopAnswerMs = 5000;

}  // namespace

CastSession::CastSession(CastDevicePtr device, std::string applicationID)
    : device_(std::move(device)), applicationID_(std::move(applicationID)) {
    launchTimer_.setSingleShot(true);
    launchTimer_.setInterval(kLaunchMs);
    connect(&launchTimer_, &QTimer::timeout, this, [this] { finish("the receiver did not start the application"); });
    stopTimer_.setSingleShot(true);
    stopTimer_.setInterval(kStopAnswerMs);
    connect(&stopTimer_, &QTimer::timeout, this, [this] { closeConnections(); });

    channel_.onOpened = [this] {
        channel_.send(castwire::kConnection, castwire::kReceiverId, {{"type", "CONNECT"}});
        launchRequest_ = nextRequest();
        channel_.send(castwire::kReceiver, castwire::kReceiverId,
                      {{"type", "LAUNCH"}, {"appId", applicationID_}, {"requestId", launchRequest_}});
    };
    channel_.onMessage = [this](const std::string& ns, const std::string& source, const nlohmann::json& payload) {
        if (ns == castwire::kReceiver) {
            receiverMessage(payload);
        } else if (ns == castwire::kConnection && castjson::text(payload, "type") == "CLOSE") {
            if (source == castwire::kReceiverId || source == transportID_) finish("the receiver closed the session");
        } else if (ns == castwire::kMedia && media_ && source == transportID_ && state_ == State::connected) {
            media_->handle(payload);
        }
    };
    channel_.onClosed = [this](const std::string& error) { finish(error); };
}

CastSession::~CastSession() {
    // Clearing the callbacks here means a session being destroyed sends no report to its holders.
    started_ = nullptr;
    ended_ = nullptr;
}

void CastSession::start(std::function<void(const std::string&)> started,
                        std::function<void(const std::string&)> ended) {
    started_ = std::move(started);
    ended_ = std::move(ended);
    state_ = State::connecting;
    launchTimer_.start();
    channel_.open(device_->host, device_->port);
}

void CastSession::receiverMessage(const nlohmann::json& payload) {
    const std::string type = castjson::text(payload, "type");
    if (state_ == State::disconnecting) {
        // The receiver has answered STOP (or the application is gone): the connections can close.
        const bool answered = stopRequest_ != 0 && castjson::identifier(payload, "requestId") == stopRequest_;
        if (answered || (type == "RECEIVER_STATUS" && !runsSession(payload))) closeConnections();
        return;
    }
    if (type == "LAUNCH_ERROR" && state_ == State::connecting) {
        const std::string reason = castjson::text(payload, "reason");
        finish(reason.empty() ? "the receiver could not start the application" : reason);
        return;
    }
    if (type != "RECEIVER_STATUS") return;
    const nlohmann::json* application = nullptr;
    if (auto status = payload.find("status"); status != payload.end() && status->is_object()) {
        // If several applications carry this id, the last one listed is used; a status without
        // applications leaves application null.
        if (auto apps = status->find("applications"); apps != status->end() && apps->is_array())
            for (const auto& app : *apps)
                if (castjson::text(app, "appId") == applicationID_) application = &app;
    }
    if (state_ == State::connecting) {
        // Statuses sent before the application has a transport are ignored, and the launch timer
        // keeps running meanwhile.
        if (!application || castjson::text(*application, "transportId").empty()) return;
        launchTimer_.stop();
        transportID_ = castjson::text(*application, "transportId");
        sessionID_ = castjson::text(*application, "sessionId");
        channel_.send(castwire::kConnection, transportID_, {{"type", "CONNECT"}});
        // Media requests take ids from the same counter as LAUNCH and STOP, so no two requests in
        // this session share an id; the callback returns the id it used.
        media_ = std::make_unique<RemoteMediaClient>([this](nlohmann::json body) {
            const long id = nextRequest();
            body["requestId"] = id;
            channel_.send(castwire::kMedia, transportID_, body);
            return id;
        });
        // The state is set before the status request and started run, so a started callback that
        // inspects the session sees it connected.
        state_ = State::connected;
        media_->requestStatus();
        // Moving started_ out makes it run once; a later finish, with the state connected, calls
        // ended instead.
        if (auto started = std::move(started_)) started("");
    } else if (state_ == State::connected) {
        // Another sender stopped the application, or the receiver replaced it.
        if (!application || castjson::text(*application, "sessionId") != sessionID_)
            finish("the receiver application stopped");
    }
}

void CastSession::end(bool stopCasting) {
    // A second end, or one after the session is over, does nothing.
    if (state_ == State::disconnected || state_ == State::disconnecting) return;
    state_ = State::disconnecting;
    launchTimer_.stop();
    // With the callbacks cleared, finish reports nothing if the channel closes during the goodbye.
    started_ = nullptr;
    ended_ = nullptr;
    // Without a session id or an open channel there is nothing to stop, so the connections close
    // at once.
    if (stopCasting && !sessionID_.empty() && channel_.isOpen()) {
        // The application's connection stays open until the receiver has answered STOP:
        // closing it first is a protocol fault for receivers.
        stopRequest_ = nextRequest();
        channel_.send(castwire::kReceiver, castwire::kReceiverId,
                      {{"type", "STOP"}, {"sessionId", sessionID_}, {"requestId", stopRequest_}});
        stopTimer_.start();
        return;
    }
    closeConnections();
}

void CastSession::closeConnections() {
    // A second answer or a late timer, arriving after the state has moved on, does nothing.
    if (state_ != State::disconnecting) return;
    stopTimer_.stop();
    // The application's transport, if one was connected, is closed before the platform connection,
    // and the channel closes after both.
    if (!transportID_.empty()) channel_.send(castwire::kConnection, transportID_, {{"type", "CLOSE"}});
    channel_.send(castwire::kConnection, castwire::kReceiverId, {{"type", "CLOSE"}});
    channel_.close();
    state_ = State::disconnected;
}

bool CastSession::runsSession(const nlohmann::json& receiverStatus) const {
    auto status = receiverStatus.find("status");
    if (status == receiverStatus.end() || !status->is_object()) return false;
    auto apps = status->find("applications");
    if (apps == status->end() || !apps->is_array()) return false;
    for (const auto& app : *apps)
        if (castjson::text(app, "sessionId") == sessionID_) return true;
    return false;
}

void CastSession::finish(const std::string& error) {
    if (state_ == State::disconnected) return;
    // This is read before the state changes: a failure while connecting goes to started, and any
    // later end goes to ended.
    const bool wasStarting = state_ == State::connecting;
    state_ = State::disconnected;
    launchTimer_.stop();
    stopTimer_.stop();
    channel_.close();
    // The callbacks are moved out and cleared before either runs, so a callback that re-enters the
    // session finds it disconnected with nothing left to call.
    auto started = std::move(started_);
    auto ended = std::move(ended_);
    started_ = nullptr;
    ended_ = nullptr;
    if (wasStarting) {
        // An empty error is replaced, because "" tells started that the start succeeded.
        if (started) started(error.empty() ? "the session could not start" : error);
    } else if (ended) {
        ended(error);
    }
}

}  // namespace media
