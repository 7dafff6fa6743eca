/*
 * Connects libmpv's OpenGL render API to a Qt window. start makes a Qt OpenGL context current on
 * the window, creates libmpv's render context with a function loader and the native display, and
 * registers the frame callback. draw asks libmpv whether a frame is due, renders into the window's
 * default framebuffer, swaps and reports the swap. The destructor detaches the callback and frees
 * the render context with the OpenGL context current. Until start succeeds, context_ stays null
 * and draw does nothing.
 */
#include "platform/media/player/VideoRenderer.h"

#include "platform/media/runtime/LibMpv.h"

#include <mpv/render_gl.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <vector>

namespace media {

namespace {

// libmpv looks up OpenGL functions through this while the renderer's context is current; with no
// current context it gets null.
void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

// The windowing system's connection the GL context draws through, for hardware decoding.
struct NativeDisplay {
    void* x11 = nullptr;
    void* wayland = nullptr;
};

NativeDisplay nativeDisplay() {
    NativeDisplay display;
#if QT_CONFIG(xcb)
    // Non-null only when the xcb platform plugin is in use.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) display.x11 = x11->display();
#endif
    if (QGuiApplication::platformName().startsWith("wayland")) {
        if (QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface())
            display.wayland = native->nativeResourceForIntegration("wl_display");
    }
    return display;
}

}  // namespace

VideoRenderer::VideoRenderer(QWindow& window, mpv_handle* handle, const LibMpv& lib)
    : window_(window), handle_(handle), lib_(lib) {}

VideoRenderer::~VideoRenderer() {
    if (!context_) return;
    gl_->makeCurrent(&window_);
    lib_.mpv_render_context_set_update_callback(context_, nullptr, nullptr);
    lib_.mpv_render_context_free(context_);
    gl_->doneCurrent();
}

bool VideoRenderer::start(void (*frameDue)(void*), void* data) {
    gl_ = std::make_unique<QOpenGLContext>();
    gl_->setFormat(window_.requestedFormat());
    // On failure this returns before any libmpv call, so context_ stays null and draw and the
    // destructor do nothing.
    if (!gl_->create() || !gl_->makeCurrent(&window_)) return false;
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
    // libmpv reads the list up to this terminator, so it has to come after the optional display
    // entries.
    params.push_back({MPV_RENDER_PARAM_INVALID, nullptr});
    if (lib_.mpv_render_context_create(&context_, handle_, params.data()) < 0) {
        // Nulled so that draw and the destructor treat the renderer as never started.
        context_ = nullptr;
        gl_->doneCurrent();
        return false;
    }
    lib_.mpv_render_context_set_update_callback(context_, frameDue, data);
    return true;
}

void VideoRenderer::draw(QSize pixels, bool force, bool onTime) {
    if (!context_) return;
    const bool frame = (lib_.mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME) != 0;
    if (!frame && !force) return;
    // A collapsed window has no framebuffer area to draw into.
    if (pixels.width() < 1 || pixels.height() < 1) return;
    if (!gl_->makeCurrent(&window_)) return;
    mpv_opengl_fbo fbo{static_cast<int>(gl_->defaultFramebufferObject()), pixels.width(), pixels.height(), 0};
    // OpenGL's default framebuffer has its rows bottom-up, so the frame is drawn flipped.
    int flip = 1;
    int block = onTime ? 1 : 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    lib_.mpv_render_context_render(context_, params);
    gl_->swapBuffers(&window_);
    lib_.mpv_render_context_report_swap(context_);
}

}  // namespace media
