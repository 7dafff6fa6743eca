#include "platform/media/player/GlVideoSurface.h"

#include "platform/media/player/Player.h"

#include "platform/media/runtime/LibMpv.h"

#include <mpv/render_gl.h>

#include <QGuiApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QShowEvent>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>

#include <vector>

namespace media {

namespace {

constexpr int kVideoWaitMilliseconds = 2000;

void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

}  // namespace

GlVideoSurface::GlVideoSurface(Player& player) : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), player_(player) {
    // The render context comes with the first exposure: the player loads nothing before it,
    // and at most kVideoWaitMilliseconds (a window kept from showing plays without its video
    // until it shows).
    player_.waitForVideo(true);
    QTimer::singleShot(kVideoWaitMilliseconds, this, [this] { player_.waitForVideo(false); });
    // The view under the window takes the clicks, the wheel and the pointer's moves; the window
    // of the app keeps the keyboard.
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    // mpv times its frames by the swaps it is told of.
    connect(this, &QOpenGLWindow::frameSwapped, this, [this] {
        if (context_) player_.library()->mpv_render_context_report_swap(context_);
    });
}

GlVideoSurface::~GlVideoSurface() {
    // The base class destroys the context after this body; its aboutToBeDestroyed must not reach
    // this object's members by then.
    if (context()) disconnect(context(), nullptr, this, nullptr);
    makeCurrent();
    freeContext();
    doneCurrent();
    // An opening still due waits for the next surface, or the next play: it does not start
    // here, when the screen may be closing.
    player_.videoSurfaceGone();
}

void GlVideoSurface::initializeGL() {
    if (!player_.handle() || context_) return;
    makeContext();
    // An item that opened before this context (another one, or none) shows its video again in
    // this one; one that waited for it loads now.
    player_.reloadVideo();
    player_.waitForVideo(false);
}

void GlVideoSurface::makeContext() {
    mpv_opengl_init_params init{procAddress, nullptr};
    int advanced = 0;
    std::vector<mpv_render_param> params = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
    };
    // Hardware decoding hands its frames to OpenGL through the display's own interop (VA-API,
    // VDPAU): without the display, decoding falls back to software.
    const NativeDisplay display = nativeDisplay();
    if (display.x11) params.push_back({MPV_RENDER_PARAM_X11_DISPLAY, display.x11});
    if (display.wayland) params.push_back({MPV_RENDER_PARAM_WL_DISPLAY, display.wayland});
    params.push_back({MPV_RENDER_PARAM_INVALID, nullptr});
    const LibMpv& lib = *player_.library();
    if (lib.mpv_render_context_create(&context_, player_.handle(), params.data()) < 0) {
        context_ = nullptr;
        return;
    }
    // Called on one of mpv's threads: only queue a look at what changed, and a repaint when a
    // frame is due.
    lib.mpv_render_context_set_update_callback(
        context_,
        [](void* surface) {
            auto* self = static_cast<GlVideoSurface*>(surface);
            QMetaObject::invokeMethod(self, [self] { self->frameReady(); }, Qt::QueuedConnection);
        },
        this);

    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        freeContext();
        doneCurrent();
    });
}

void GlVideoSurface::showEvent(QShowEvent* event) {
    QOpenGLWindow::showEvent(event);
    // Below the native windows of the bars and notes that share its parent window.
    lower();
}

void GlVideoSurface::paintGL() {
    if (!context_) return;
    const qreal ratio = devicePixelRatio();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()), static_cast<int>(width() * ratio),
                       static_cast<int>(height() * ratio), 0};
    int flip = 1;
    // Drawn at once: waiting for the frame's target time would hold the GUI thread.
    int block = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    player_.library()->mpv_render_context_render(context_, params);
}

void GlVideoSurface::frameReady() {
    if (!context_) return;
    if (!(player_.library()->mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME)) return;
    // Drawn and swapped here, at once: update() would go through Qt's update request, which
    // draws a few milliseconds later on a timer of its own, and mpv, which waits for each swap
    // before it times the next frame, would find more of its frames late and drop them. A
    // window not on screen draws when it is exposed again.
    if (!isExposed()) {
        update();
        return;
    }
    makeCurrent();
    paintGL();
    context()->swapBuffers(this);
    player_.library()->mpv_render_context_report_swap(context_);
}

GlVideoSurface::NativeDisplay GlVideoSurface::nativeDisplay() {
    NativeDisplay display;
#if QT_CONFIG(xcb)
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) display.x11 = x11->display();
#endif
    if (QGuiApplication::platformName().startsWith("wayland")) {
        if (QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface())
            display.wayland = native->nativeResourceForIntegration("wl_display");
    }
    return display;
}

void GlVideoSurface::freeContext() {
    if (!context_) return;
    const LibMpv& lib = *player_.library();
    lib.mpv_render_context_set_update_callback(context_, nullptr, nullptr);
    lib.mpv_render_context_free(context_);
    context_ = nullptr;
}

}  // namespace media
