#include "platform/media/cast/CastSession.h"

#include "platform/media/cast/CastJson.h"

namespace media {

namespace {

constexpr int kLaunchMs = 20000;

}  // namespace

CastSession::CastSession(CastDevicePtr device, std::string applicationID)
    : device_(std::move(device)), applicationID_(std::move(applicationID)) {
    launchTimer_.setSingleShot(true);
    launchTimer_.setInterval(kLaunchMs);
    connect(&launchTimer_, &QTimer::timeout, this, [this] { finish("the receiver did not start the application"); });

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
        } else if (ns == castwire::kMedia && media_ && source == transportID_) {
            media_->handle(payload);
        }
    };
    channel_.onClosed = [this](const std::string& error) { finish(error); };
}

CastSession::~CastSession() {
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
    if (type == "LAUNCH_ERROR" && state_ == State::connecting) {
        const std::string reason = castjson::text(payload, "reason");
        finish(reason.empty() ? "the receiver could not start the application" : reason);
        return;
    }
    if (type != "RECEIVER_STATUS") return;
    const nlohmann::json* application = nullptr;
    if (auto status = payload.find("status"); status != payload.end() && status->is_object()) {
        if (auto apps = status->find("applications"); apps != status->end() && apps->is_array())
            for (const auto& app : *apps)
                if (castjson::text(app, "appId") == applicationID_) application = &app;
    }
    if (state_ == State::connecting) {
        if (!application || castjson::text(*application, "transportId").empty()) return;
        launchTimer_.stop();
        transportID_ = castjson::text(*application, "transportId");
        sessionID_ = castjson::text(*application, "sessionId");
        channel_.send(castwire::kConnection, transportID_, {{"type", "CONNECT"}});
        media_ = std::make_unique<RemoteMediaClient>([this](nlohmann::json body) {
            const long id = nextRequest();
            body["requestId"] = id;
            channel_.send(castwire::kMedia, transportID_, body);
            return id;
        });
        state_ = State::connected;
        media_->requestStatus();
        if (auto started = std::move(started_)) started("");
    } else if (state_ == State::connected) {
        // Another sender stopped the application, or the receiver replaced it.
        if (!application || castjson::text(*application, "sessionId") != sessionID_)
            finish("the receiver application stopped");
    }
}

void CastSession::end(bool stopCasting) {
    if (state_ == State::disconnected) return;
    state_ = State::disconnecting;
    launchTimer_.stop();
    if (stopCasting && !sessionID_.empty())
        channel_.send(castwire::kReceiver, castwire::kReceiverId,
                      {{"type", "STOP"}, {"sessionId", sessionID_}, {"requestId", nextRequest()}});
    if (!transportID_.empty()) channel_.send(castwire::kConnection, transportID_, {{"type", "CLOSE"}});
    channel_.send(castwire::kConnection, castwire::kReceiverId, {{"type", "CLOSE"}});
    channel_.close();
    state_ = State::disconnected;
    started_ = nullptr;
    ended_ = nullptr;
}

void CastSession::finish(const std::string& error) {
    if (state_ == State::disconnected) return;
    const bool wasStarting = state_ == State::connecting;
    state_ = State::disconnected;
    launchTimer_.stop();
    channel_.close();
    auto started = std::move(started_);
    auto ended = std::move(ended_);
    started_ = nullptr;
    ended_ = nullptr;
    if (wasStarting) {
        if (started) started(error.empty() ? "the session could not start" : error);
    } else if (ended) {
        ended(error);
    }
}

}  // namespace media
