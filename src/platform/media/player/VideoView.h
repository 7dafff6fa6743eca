#pragma once

#include "platform/media/player/GlVideoSurface.h"
#include "platform/media/player/Player.h"
#include "platform/ui/view/View.h"

#include <QImage>
#include <QPointer>

#include <memory>

struct mpv_render_context;

namespace media {

// Shows a player's video through libmpv's render API: on an OpenGL widget when the
// platform has OpenGL, else through libmpv's software renderer into an image that the
// view paints (the offscreen platform of the tests, machines without a GL driver).
// One view per player at a time: libmpv has one render context per player.
class VideoView : public ui::View {
    Q_OBJECT
public:
    explicit VideoView(std::shared_ptr<Player> player);
    ~VideoView() override;

    Player& player() const { return *player_; }
    const std::shared_ptr<Player>& sharedPlayer() const { return player_; }
    // True when frames go through OpenGL.
    bool usesOpenGl() const { return gl_ != nullptr; }
    // The last frame of the software renderer (empty with OpenGL or before the first frame).
    const QImage& lastFrame() const { return frame_; }

    void layoutSubviews() override;

protected:
    void draw(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderSoftwareFrame(bool force);

    std::shared_ptr<Player> player_;
    QPointer<GlVideoSurface> gl_;
    mpv_render_context* software_ = nullptr;
    QImage frame_;
};

// Whether this process can draw video through OpenGL (checked once).
bool openGlVideoAvailable();

}  // namespace media
