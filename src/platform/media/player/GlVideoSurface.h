#pragma once

#include <QOpenGLWindow>

struct mpv_render_context;

namespace media {

class Player;

// The OpenGL window a player draws into: a native child window of the window that shows it
// (VideoView embeds it), drawn straight to its own surface and swapped by itself, so Qt never
// composes the video into the window. It takes no input (clicks, the wheel and the pointer go
// to the view under it) and never the focus, and it stacks below its sibling windows, so the
// player's bars and notes, made native where they stand over it, stay above it.
//
// The render context follows the window's GL context: freed when Qt destroys that context,
// created again in initializeGL, after which the player re-selects its video track. Until the
// first context the player's opening waits (Player::waitForVideo). It draws only when mpv
// has a new frame, as soon as mpv says so (not at Qt's next update request) and without waiting
// for the frame's time, and tells mpv of each swap, which times the next frames by them.
class GlVideoSurface : public QOpenGLWindow {
    Q_OBJECT
public:
    explicit GlVideoSurface(Player& player);
    ~GlVideoSurface() override;

protected:
    void initializeGL() override;
    void paintGL() override;
    void showEvent(QShowEvent* event) override;

private:
    // The windowing system's connection the GL context draws through, for hardware decoding.
    struct NativeDisplay {
        void* x11 = nullptr;
        void* wayland = nullptr;
    };
    static NativeDisplay nativeDisplay();
    void makeContext();
    void frameReady();
    void freeContext();

    Player& player_;
    mpv_render_context* context_ = nullptr;
};

}  // namespace media
