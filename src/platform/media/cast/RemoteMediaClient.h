#pragma once

#include "platform/media/cast/MediaInformation.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace media {

class RemoteMediaClient;

// Reports of a media control channel; every operation has an empty default.
class RemoteMediaClientListener {
public:
    virtual ~RemoteMediaClientListener() = default;
    virtual void remoteMediaClientDidUpdateMediaStatus(RemoteMediaClient& client) { (void)client; }
    // The receiver refused a request (LOAD_FAILED, INVALID_REQUEST ...).
    virtual void remoteMediaClientRequestDidFail(RemoteMediaClient& client, long requestID, const std::string& error) {
        (void)client;
        (void)requestID;
        (void)error;
    }
};

// The media namespace of a session: loads a queue and controls playback on the receiver
// application. Requests carry increasing request ids; the receiver's MEDIA_STATUS answers
// keep mediaStatus() current.
class RemoteMediaClient {
public:
    // `send` sends a media-namespace payload to the receiver application after giving it a
    // request id, which it returns.
    explicit RemoteMediaClient(std::function<long(nlohmann::json payload)> send);

    // `done`, when given, runs once with false when the receiver answers the load with its
    // media status, with true when it refuses it; it never runs when the session ends first.
    long queueLoadItems(const std::vector<MediaQueueItem>& items, const MediaQueueLoadOptions& options,
                        std::function<void(bool failed)> done = {});
    long play();
    long pause();
    long seek(double position);
    long stop();
    long requestStatus();

    const std::optional<MediaStatus>& mediaStatus() const { return status_; }

    // Listeners are not owned; a listener removes itself before it goes.
    void addListener(RemoteMediaClientListener* listener);
    void removeListener(RemoteMediaClientListener* listener);

    // A media-namespace message from the receiver application.
    void handle(const nlohmann::json& payload);

private:
    long control(const char* type, nlohmann::json extra = nlohmann::json::object());

    std::function<long(nlohmann::json)> send_;
    std::optional<MediaStatus> status_;
    std::vector<RemoteMediaClientListener*> listeners_;
    std::map<long, std::function<void(bool)>> pendingLoads_;
};

}  // namespace media
