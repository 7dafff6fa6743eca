#pragma once

#include "platform/ui/view/View.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
}

namespace media {

class VideoView;

// Picture in picture: a small window that stays above the others and shows a player's
// video while its player screen stays behind. Restore hands the video back.
class PictureInPictureWindow : public ui::View {
    Q_OBJECT
public:
    // Takes over `video` (moved out of the player screen); `restore` runs when the user
    // asks for the video back, `close` when the user closes the small window.
    PictureInPictureWindow(std::unique_ptr<VideoView> video, std::function<void()> restore,
                           std::function<void()> close);
    ~PictureInPictureWindow() override;

    VideoView* video() const { return video_; }
    // Gives the video back to the caller; the window shows nothing afterwards.
    std::unique_ptr<VideoView> takeVideo();

    ui::Button* restoreButton() const { return restore_; }
    ui::Button* closeButton() const { return close_; }

    void layoutSubviews() override;

private:
    VideoView* video_ = nullptr;
    ui::Button* restore_ = nullptr;
    ui::Button* close_ = nullptr;
};

}  // namespace media
