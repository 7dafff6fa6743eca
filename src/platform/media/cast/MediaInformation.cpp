/*
 * Turns the media structures into the JSON of the receiver's media namespace, and reads one
 * receiver status entry back into a MediaStatus. The toJson methods nest: a queue item holds its
 * media information, which holds its metadata. fromJson leaves to the castjson helpers what a
 * missing field reads as, and it refuses any entry without a usable media session id.
 */
#include "platform/media/cast/MediaInformation.h"

#include "platform/media/cast/CastJson.h"

namespace media {

nlohmann::json MediaMetadata::toJson() const {
    // metadataType is the enum's explicit integer: generic 0, movie 1, tvShow 2.
    nlohmann::json json{{"metadataType", static_cast<int>(type)}, {"title", title}};
    nlohmann::json list = nlohmann::json::array();
    // "images" is always written, as an empty array when there are none.
    for (const auto& image : images) list.push_back({{"url", image.url}, {"width", image.width}, {"height", image.height}});
    json["images"] = list;
    return json;
}

nlohmann::json MediaInformation::toJson() const {
    // Indexed by the enum's order (buffered, live, none), so the table and MediaStreamType must
    // stay in step.
    static const char* const kStreamTypes[] = {"BUFFERED", "LIVE", "NONE"};
    nlohmann::json json{{"contentId", contentID},
                        {"streamType", kStreamTypes[static_cast<int>(streamType)]},
                        {"contentType", contentType},
                        {"metadata", metadata.toJson()}};
    // Both keys are left out when unset, which leaves the duration to the receiver.
    if (streamDuration) json["duration"] = *streamDuration;
    if (customData) json["customData"] = *customData;
    return json;
}

nlohmann::json MediaQueueItem::toJson() const {
    return {{"media", media.toJson()}, {"autoplay", autoplay}, {"preloadTime", preloadTime}, {"startTime", startTime}};
}

const char* repeatModeText(MediaRepeatMode mode) {
    switch (mode) {
    case MediaRepeatMode::off: return "REPEAT_OFF";
    case MediaRepeatMode::single: return "REPEAT_SINGLE";
    case MediaRepeatMode::all: return "REPEAT_ALL";
    case MediaRepeatMode::allAndShuffle: return "REPEAT_ALL_AND_SHUFFLE";
    }
    // Reached only for a value outside the four enumerators.
    return "REPEAT_OFF";
}

std::optional<MediaStatus> MediaStatus::fromJson(const nlohmann::json& status) {
    if (!status.is_object()) return std::nullopt;
    const std::optional<long> session = castjson::identifier(status, "mediaSessionId");
    // Without an id there is no status; RemoteMediaClient::handle then tells an object without an
    // id apart from a non-object.
    if (!session) return std::nullopt;
    MediaStatus result;
    result.mediaSessionID = *session;
    result.playerState = castjson::text(status, "playerState");
    result.idleReason = castjson::text(status, "idleReason");
    result.streamPosition = castjson::number(status, "currentTime");
    result.repeatMode = castjson::text(status, "repeatMode");
    if (auto media = status.find("media"); media != status.end() && media->is_object()) {
        // The duration is taken only when it is a number, and the title only from media.metadata.
        if (media->contains("duration") && (*media)["duration"].is_number())
            result.streamDuration = (*media)["duration"].get<double>();
        if (auto metadata = media->find("metadata"); metadata != media->end())
            result.title = castjson::text(*metadata, "title");
    }
    return result;
}

}  // namespace media
