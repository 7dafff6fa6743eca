#include "platform/media/mpris/NowPlaying.h"

namespace media {

void NowPlaying::setInfo(NowPlayingInfo info) {
    info_ = std::move(info);
    emit changed();
}

void NowPlaying::setNextItemAction(std::function<void()> action) {
    next_ = std::move(action);
    emit changed();
}

void NowPlaying::playNextItem() {
    // A copy: the action may replace itself (the next item's screen sets its own).
    if (auto action = next_) action();
}

}  // namespace media
