#pragma once

#include "model/Capitulo.h"
#include "model/Media.h"
#include "platform/media/cast/MediaInformation.h"

#include <memory>
#include <optional>
#include <string>

namespace playback {

// The image a receiver shows when the title or episode has none that is a valid address.
std::string defaultCastImage();

// The queue item a media screen loads on a receiver for the stream at `url`: an episode's
// (type TV show, its name and poster) when `episode` is given, else the film's (type movie,
// its title and cover); one 720 x 480 image; "video/mp4", buffered; the duration given, else
// 999 s; preload 5 s, autoplay on.
media::MediaQueueItem castQueueItem(const std::string& url, const std::shared_ptr<Media>& title,
                                    const std::shared_ptr<Capitulo>& episode, std::optional<double> duration);

// Start at the first item, position 0, repeat off, no custom data.
media::MediaQueueLoadOptions castQueueOptions();

}  // namespace playback
