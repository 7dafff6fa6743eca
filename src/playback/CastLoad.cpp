/*
 * Builds what is sent to a cast receiver for one stream. The metadata is an episode's when an
 * episode is given, else the film's. An image that does not parse as an address falls back to the
 * default image. The load options start at the first item, at position 0, with repeat off.
 */
#include "playback/CastLoad.h"

#include "model/MediaDetails.h"
#include "platform/foundation/Settings.h"
#include "platform/net/http/UrlEncoding.h"

namespace playback {

namespace {

// The duration in seconds sent when the caller knows none.
constexpr double kUnknownDuration = 999;

}  // namespace

std::string defaultCastImage() { return settings::siteImageUrl.value() + "/images/home-bg-red.jpg"; }

media::MediaQueueItem castQueueItem(const std::string& url, const std::shared_ptr<Media>& title,
                                    const std::shared_ptr<Capitulo>& episode, std::optional<double> duration) {
    media::MediaMetadata metadata;
    std::string image;
    if (episode) {
        metadata.type = media::MediaMetadata::Type::tvShow;
        metadata.title = episode->nombre();
        image = episode->poster();
    } else {
        metadata.type = media::MediaMetadata::Type::movie;
        // The title may be null, and then an empty title is sent.
        metadata.title = title ? title->title() : std::string();
        auto details = title ? title->mediaDetails() : nullptr;
        image = details ? details->cover() : std::string();
    }
    // This covers both a missing cover and a poster that is not a valid address.
    if (!net::parseUrl(image)) image = defaultCastImage();
    metadata.images.push_back({image, 720, 480});

    media::MediaQueueItem item;
    item.media.contentID = url;
    item.media.streamType = media::MediaStreamType::buffered;
    item.media.contentType = "video/mp4";
    item.media.metadata = std::move(metadata);
    // Example: given 3600, that value is sent; given nothing, 999 is sent.
    item.media.streamDuration = duration ? *duration : kUnknownDuration;
    item.preloadTime = 5;
    item.autoplay = true;
    return item;
}

media::MediaQueueLoadOptions castQueueOptions() {
    media::MediaQueueLoadOptions options;
    options.startIndex = 0;
    options.playPosition = 0;
    options.repeatMode = media::MediaRepeatMode::off;
    return options;
}

}  // namespace playback
