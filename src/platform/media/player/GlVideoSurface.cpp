#include "platform/media/player/GlVideoSurface.h"

#include "platform/media/player/Player.h"

#include "platform/media/runtime/LibMpv.h"

#include <mpv/render_gl.h>

#include <QMetaObject>
#include <QOpenGLContext>

namespace media {

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

}  // namespace

GlVideoSurface::GlVideoSurface(Player& player, QWidget* parent) : QOpenGLWidget(parent), player_(player) {}

GlVideoSurface::~GlVideoSurface() {
    makeCurrent();
    freeContext();
    doneCurrent();
}

void GlVideoSurface::initializeGL() {
    if (!player_.handle() || context_) return;
    mpv_opengl_init_params init{procAddress, nullptr};
    int advanced = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const LibMpv& lib = *player_.library();
    if (lib.mpv_render_context_create(&context_, player_.handle(), params) < 0) {
        context_ = nullptr;
        return;
    }
    // Called on one of mpv's threads: only queue a repaint.
    lib.mpv_render_context_set_update_callback(
        context_,
        [](void* surface) {
            auto* self = static_cast<GlVideoSurface*>(surface);
            QMetaObject::invokeMethod(self, [self] { self->update(); }, Qt::QueuedConnection);
        },
        this);
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        freeContext();
        doneCurrent();
    });
    if (hadContext_) player_.reloadVideo();
    hadContext_ = true;
}

void GlVideoSurface::paintGL() {
    if (!context_) return;
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()), static_cast<int>(width() * ratio),
                       static_cast<int>(height() * ratio), 0};
    int flip = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    player_.library()->mpv_render_context_render(context_, params);
}

void GlVideoSurface::freeContext() {
    if (!context_) return;
    const LibMpv& lib = *player_.library();
    lib.mpv_render_context_set_update_callback(context_, nullptr, nullptr);
    lib.mpv_render_context_free(context_);
    context_ = nullptr;
}

}  // namespace media
