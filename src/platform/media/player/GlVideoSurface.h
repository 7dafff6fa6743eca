#pragma once

#include <QSize>
#include <QWindow>

#include <condition_variable>
#include <memory>
#include <mutex>

class QThread;
struct mpv_handle;

namespace media {

class LibMpv;
class Player;
class VideoRenderer;

// The OpenGL window a player draws into: a native child window of the window that shows it
// (VideoView embeds it), drawn straight to its own surface and swapped by itself, so Qt never
// composes the video into the window. It takes no input (clicks, the wheel and the pointer go
// to the view under it) and never the focus, and it stacks below its sibling windows, so the
// player's bars and notes, made native where they stand over it, stay above it.
//
// Frames are drawn on a thread of the window's own, as soon as libmpv says one is ready, with
// an OpenGL context and libmpv's render context that live on that thread: the GUI thread does
// nothing per frame; it tells the thread the window's size and whether it is on screen. Where
// the platform cannot use OpenGL from another thread, the same drawing runs on the GUI thread.
// The thread starts with the window's first exposure (until then the player's opening waits,
// Player::waitForVideo), and is stopped and joined, its contexts freed, before the window's
// native surface goes; the next exposure starts it again, after which the player re-selects
// its video track.
class GlVideoSurface : public QWindow {
    Q_OBJECT
public:
    explicit GlVideoSurface(Player& player);
    ~GlVideoSurface() override;

    // Whether frames are drawn on the window's own thread (not the GUI thread).
    bool drawsOnItsOwnThread() const { return threaded_; }

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    static void frameDue(void* surface);
    bool drawing() const;
    void startDrawing();
    void stopDrawing();
    void drawingStarted();
    // Tells the drawing the window's size and visibility, and has it draw the frame again.
    void redraw();
    QSize pixels() const;
    void renderLoop(mpv_handle* handle, const LibMpv& lib);

    Player& player_;
    const bool threaded_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<VideoRenderer> onGuiThread_;

    // What the GUI thread and libmpv tell the render thread.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool due_ = false;     // libmpv may have a new frame
    bool redraw_ = false;  // the last frame drawn again (exposed again, resized)
    QSize pixels_;         // empty while the window is not on screen
};

}  // namespace media
