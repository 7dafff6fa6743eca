/*
 * Sends media-namespace requests through the `send` function given at construction, and interprets
 * the receiver's answers in handle. Control commands carry the media session id of the last status
 * when there is one. A queue load may leave a completion in pendingLoads_ under the request id
 * that send returned. handle matches an answer's requestId to that completion, replaces status_ on
 * MEDIA_STATUS and reports to the listeners. It works on a copy of the listener list, so listeners
 * may be removed during a report.
 */
#include "platform/media/cast/RemoteMediaClient.h"

#include "platform/media/cast/CastJson.h"

#include <algorithm>

namespace media {

RemoteMediaClient::RemoteMediaClient(std::function<long(nlohmann::json)> send) : send_(std::move(send)) {}

long RemoteMediaClient::queueLoadItems(const std::vector<MediaQueueItem>& items, const MediaQueueLoadOptions& options,
                                       std::function<void(bool)> done) {
    nlohmann::json list = nlohmann::json::array();
    // Items keep their order, which startIndex counts in.
    for (const auto& item : items) list.push_back(item.toJson());
    nlohmann::json payload{{"type", "QUEUE_LOAD"},
                           {"items", list},
                           {"startIndex", options.startIndex},
                           {"currentTime", options.playPosition},
                           {"repeatMode", repeatModeText(options.repeatMode)}};
    if (options.customData) payload["customData"] = *options.customData;
    const long id = send_(std::move(payload));
    // A completion is stored only when one is given, keyed by the id that handle later finds in
    // the answer.
    if (done) pendingLoads_[id] = std::move(done);
    return id;
}

long RemoteMediaClient::control(const char* type, nlohmann::json extra) {
    extra["type"] = type;
    // Before any status has arrived, the command goes without a mediaSessionId.
    if (status_) extra["mediaSessionId"] = status_->mediaSessionID;
    return send_(std::move(extra));
}

long RemoteMediaClient::play() { return control("PLAY"); }
long RemoteMediaClient::pause() { return control("PAUSE"); }
long RemoteMediaClient::seek(double position) { return control("SEEK", {{"currentTime", position}}); }
long RemoteMediaClient::stop() { return control("STOP"); }
// GET_STATUS bypasses control, so it never carries a media session id.
long RemoteMediaClient::requestStatus() { return send_({{"type", "GET_STATUS"}}); }

void RemoteMediaClient::addListener(RemoteMediaClientListener* listener) {
    // Null listeners and duplicates are ignored.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void RemoteMediaClient::removeListener(RemoteMediaClientListener* listener) {
    // Removes every occurrence; an unknown listener changes nothing.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void RemoteMediaClient::handle(const nlohmann::json& payload) {
    const std::string type = castjson::text(payload, "type");
    const std::optional<long> requestID = castjson::identifier(payload, "requestId");
    // A message with no usable requestId is dropped whole, MEDIA_STATUS included.
    if (!requestID) return;
    const long answered = *requestID;
    auto takeLoad = [&]() -> std::function<void(bool)> {
        auto pending = pendingLoads_.find(answered);
        // An answer with request id 0 completes no load.
        if (answered == 0 || pending == pendingLoads_.end()) return {};
        auto done = std::move(pending->second);
        // The completion is moved out and erased before it runs, so it runs at most once, and it
        // may start another load without disturbing the lookup.
        pendingLoads_.erase(pending);
        return done;
    };
    // stillListening skips a listener that was removed by an earlier one during this report.
    const auto listeners = listeners_;
    auto stillListening = [this](RemoteMediaClientListener* l) {
        return std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end();
    };
    if (type == "MEDIA_STATUS") {
        auto list = payload.find("status");
        if (list == payload.end() || !list->is_array()) return;
        // An empty list: nothing plays any more.
        std::optional<MediaStatus> status;
        // Only the first entry is read. An empty list clears the status, and so does a first entry
        // that is not an object.
        if (!list->empty()) {
            status = MediaStatus::fromJson(list->front());
            if (!status && list->front().is_object()) return;  // its media session id is no id
        }
        status_ = std::move(status);
        for (auto* listener : listeners)
            if (stillListening(listener)) listener->remoteMediaClientDidUpdateMediaStatus(*this);
        // The load completes with failed = false only after the listeners have seen the new
        // status.
        if (auto done = takeLoad()) done(false);
    } else if (type == "LOAD_FAILED" || type == "LOAD_CANCELLED" || type == "INVALID_REQUEST" ||
               type == "INVALID_PLAYER_STATE") {
        std::string reason = castjson::text(payload, "reason");
        // A reason R reads "LOAD_FAILED: R"; without a reason the text is only the type. Other
        // message types are ignored.
        const std::string error = reason.empty() ? type : type + ": " + reason;
        for (auto* listener : listeners)
            if (stillListening(listener)) listener->remoteMediaClientRequestDidFail(*this, answered, error);
        // The load completes with failed = true after the listeners are told.
        if (auto done = takeLoad()) done(true);
    }
}

}  // namespace media
