#pragma once

#include <QSize>

#include <memory>

class QOpenGLContext;
class QWindow;
struct mpv_handle;
struct mpv_render_context;

namespace media {

class LibMpv;

// Draws a player's frames into a native OpenGL window through libmpv's render API: an OpenGL
// context of its own on the window, and libmpv's render context made in it. Every call comes
// from one thread, the one that made the object (the window's render thread, or the GUI thread
// where OpenGL cannot be used from another one); the window outlives it.
class VideoRenderer {
public:
    VideoRenderer(QWindow& window, mpv_handle* handle, const LibMpv& lib);
    // Frees libmpv's render context with the OpenGL context current, as libmpv needs.
    ~VideoRenderer();
    VideoRenderer(const VideoRenderer&) = delete;
    VideoRenderer& operator=(const VideoRenderer&) = delete;

    // Makes both contexts; false when either could not be made (nothing is drawn then).
    // `frameDue` is called on one of libmpv's threads whenever libmpv may have a new frame.
    bool start(void (*frameDue)(void*), void* data);
    // Draws the newest frame at `pixels` and swaps, when libmpv has a new one or `force`; tells
    // libmpv of the swap, which times the next frames by them. With `onTime`, it waits for the
    // frame's time before it swaps, as a player's own output thread does (never on the GUI
    // thread); else it swaps at once.
    void draw(QSize pixels, bool force, bool onTime);

private:
    QWindow& window_;
    mpv_handle* handle_;
    const LibMpv& lib_;
    std::unique_ptr<QOpenGLContext> gl_;
    mpv_render_context* context_ = nullptr;
};

}  // namespace media
