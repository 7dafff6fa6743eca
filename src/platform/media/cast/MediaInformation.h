#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace media {

// Metadata of what a receiver shows: a film or a TV-show episode, with a title and images.
struct MediaMetadata {
    enum class Type { generic = 0, movie = 1, tvShow = 2 };
    struct Image {
        std::string url;
        int width = 0;
        int height = 0;
    };
    Type type = Type::generic;
    std::string title;
    std::vector<Image> images;

    nlohmann::json toJson() const;
};

enum class MediaStreamType { buffered, live, none };

// One stream for a receiver: the address it fetches by itself, its type and metadata.
struct MediaInformation {
    std::string contentID;
    MediaStreamType streamType = MediaStreamType::buffered;
    std::string contentType;
    MediaMetadata metadata;
    // Seconds; absent leaves it to the receiver.
    std::optional<double> streamDuration;
    std::optional<nlohmann::json> customData;

    nlohmann::json toJson() const;
};

// An entry of a receiver's queue.
struct MediaQueueItem {
    MediaInformation media;
    bool autoplay = true;
    double preloadTime = 0;
    double startTime = 0;

    nlohmann::json toJson() const;
};

enum class MediaRepeatMode { off, single, all, allAndShuffle };
const char* repeatModeText(MediaRepeatMode mode);

// How a queue starts.
struct MediaQueueLoadOptions {
    int startIndex = 0;
    double playPosition = 0;
    MediaRepeatMode repeatMode = MediaRepeatMode::off;
    std::optional<nlohmann::json> customData;
};

// What the receiver reports about the media it plays.
struct MediaStatus {
    long mediaSessionID = 0;
    std::string playerState;  // "IDLE", "BUFFERING", "PLAYING", "PAUSED"
    std::string idleReason;
    double streamPosition = 0;
    std::string repeatMode;   // the queue's repeat mode as the receiver names it
    std::string title;        // from the media's metadata, when the receiver sends it
    std::optional<double> streamDuration;

    // nullopt when `status` is not an object or its "mediaSessionId" is a number that is no id.
    static std::optional<MediaStatus> fromJson(const nlohmann::json& status);
};

}  // namespace media
