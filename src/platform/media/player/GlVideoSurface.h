#pragma once

#include <QOpenGLWidget>

struct mpv_render_context;

namespace media {

class Player;

// The OpenGL widget a player draws into. The render context follows the widget's GL
// context: freed when Qt destroys that context (a move to another window), created again
// in initializeGL, after which the player re-selects its video track. It repaints only when
// mpv has a new frame, draws it without waiting for the frame's time, and tells mpv of each
// swap of the window, which times the next frames by them.
class GlVideoSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    GlVideoSurface(Player& player, QWidget* parent);
    ~GlVideoSurface() override;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    // The windowing system's connection the GL context draws through, for hardware decoding.
    struct NativeDisplay {
        void* x11 = nullptr;
        void* wayland = nullptr;
    };
    static NativeDisplay nativeDisplay();
    void frameReady();
    void freeContext();

    Player& player_;
    mpv_render_context* context_ = nullptr;
    bool hadContext_ = false;
};

}  // namespace media
