#pragma once

#include "platform/media/player/GlVideoSurface.h"
#include "platform/media/player/Player.h"
#include "platform/ui/view/View.h"

#include <QImage>
#include <QPointer>

#include <memory>

struct mpv_render_context;

namespace media {

// Shows a player's video through libmpv's render API: in a native OpenGL window of its own
// (GlVideoSurface, embedded as a child that fills the view) when the platform has OpenGL, else
// through libmpv's software renderer into an image that the view paints (the offscreen platform
// of the tests, machines without a GL driver). One view per player at a time: libmpv has one
// render context per player.
//
// The OpenGL window stands above every plain widget of the window it is in: what must show over
// the video is made native with liftAboveVideo.
class VideoView : public ui::View {
    Q_OBJECT
public:
    explicit VideoView(std::shared_ptr<Player> player);
    ~VideoView() override;

    Player& player() const { return *player_; }
    const std::shared_ptr<Player>& sharedPlayer() const { return player_; }
    // True when frames go through OpenGL, in the view's own native window (made anew in each
    // window the view is put in; none while the view is in none).
    bool usesOpenGl() const { return gl_ != nullptr; }
    // That window, or null.
    GlVideoSurface* surface() const { return gl_; }
    // The last frame of the software renderer (empty with OpenGL or before the first frame).
    const QImage& lastFrame() const { return frame_; }

    void layoutSubviews() override;

protected:
    void draw(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void renderSoftwareFrame(bool force);
    void makeSurface();
    void dropSurface();

    std::shared_ptr<Player> player_;
    QPointer<GlVideoSurface> gl_;
    QPointer<QWidget> container_;  // holds gl_ in this view; Qt's parent owns it, and it owns gl_
    bool openGl_ = false;          // frames go through OpenGL, while the view is in a window
    mpv_render_context* software_ = nullptr;
    QImage frame_;
};

// Whether this process can draw video through OpenGL (checked once).
bool openGlVideoAvailable();

// Makes `view` a native child window (not its ancestors) stacked above the video windows of
// its window, for what stands over a VideoView's OpenGL video: a plain widget there is hidden
// by it. A native window shows no video through it: what it leaves transparent shows the
// window's own background. Does nothing where video is not drawn through OpenGL.
void liftAboveVideo(QWidget& view);

}  // namespace media
