#include "platform/media/player/GlVideoSurface.h"

#include "platform/media/player/Player.h"
#include "platform/media/player/VideoRenderer.h"

#include <QExposeEvent>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QThread>
#include <QTimer>

namespace media {

namespace {

constexpr int kVideoWaitMilliseconds = 2000;

}  // namespace

GlVideoSurface::GlVideoSurface(Player& player)
    : player_(player), threaded_(QOpenGLContext::supportsThreadedOpenGL()) {
    setSurfaceType(QSurface::OpenGLSurface);
    // The render context comes with the first exposure: the player loads nothing before it,
    // and at most kVideoWaitMilliseconds (a window kept from showing plays without its video
    // until it shows).
    player_.waitForVideo(true);
    QTimer::singleShot(kVideoWaitMilliseconds, this, [this] { player_.waitForVideo(false); });
    // The view under the window takes the clicks, the wheel and the pointer's moves; the window
    // of the app keeps the keyboard.
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
}

GlVideoSurface::~GlVideoSurface() {
    stopDrawing();
    // An opening still due waits for the next surface, or the next play: it does not start
    // here, when the screen may be closing.
    player_.videoSurfaceGone();
}

bool GlVideoSurface::drawing() const { return thread_ || onGuiThread_; }

void GlVideoSurface::startDrawing() {
    if (!player_.handle() || drawing()) return;
    mpv_handle* handle = player_.handle();
    const LibMpv& lib = *player_.library();
    if (!threaded_) {
        onGuiThread_ = std::make_unique<VideoRenderer>(*this, handle, lib);
        if (!onGuiThread_->start(&GlVideoSurface::frameDue, this)) onGuiThread_.reset();
        drawingStarted();
        redraw();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stop_ = false;
        due_ = false;
        redraw_ = true;
        pixels_ = pixels();
    }
    thread_.reset(QThread::create([this, handle, &lib] { renderLoop(handle, lib); }));
    thread_->setObjectName(QStringLiteral("video"));
    thread_->start();
}

void GlVideoSurface::stopDrawing() {
    if (thread_) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_->wait();
        thread_.reset();
    }
    onGuiThread_.reset();
}

void GlVideoSurface::drawingStarted() {
    // An item that opened before this context (another one, or none) shows its video again in
    // this one; one that waited for it loads now.
    player_.reloadVideo();
    player_.waitForVideo(false);
}

void GlVideoSurface::renderLoop(mpv_handle* handle, const LibMpv& lib) {
    // Both contexts are made, used and freed on this thread, before it ends.
    VideoRenderer renderer(*this, handle, lib);
    const bool made = renderer.start(&GlVideoSurface::frameDue, this);
    // The window cannot go before this thread is joined: the call, queued to it, finds it.
    QMetaObject::invokeMethod(this, [this] { drawingStarted(); }, Qt::QueuedConnection);
    if (!made) return;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || due_ || redraw_; });
        if (stop_) return;
        const bool force = redraw_;
        const QSize pixels = pixels_;
        due_ = false;
        redraw_ = false;
        lock.unlock();
        renderer.draw(pixels, force, true);
        lock.lock();
    }
}

void GlVideoSurface::frameDue(void* data) {
    // Called on one of libmpv's threads.
    auto* self = static_cast<GlVideoSurface*>(data);
    if (self->threaded_) {
        {
            std::lock_guard lock(self->mutex_);
            self->due_ = true;
        }
        self->wake_.notify_one();
        return;
    }
    QMetaObject::invokeMethod(
        self,
        [self] {
            if (self->onGuiThread_) self->onGuiThread_->draw(self->pixels(), false, false);
        },
        Qt::QueuedConnection);
}

QSize GlVideoSurface::pixels() const {
    // Nothing is drawn into a window that is not on screen; it is drawn again when it shows.
    if (!isExposed()) return {};
    const qreal ratio = devicePixelRatio();
    return QSize(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
}

void GlVideoSurface::redraw() {
    if (onGuiThread_) {
        onGuiThread_->draw(pixels(), true, false);
        return;
    }
    if (!thread_) return;
    {
        std::lock_guard lock(mutex_);
        pixels_ = pixels();
        redraw_ = true;
    }
    wake_.notify_one();
}

void GlVideoSurface::exposeEvent(QExposeEvent* event) {
    QWindow::exposeEvent(event);
    if (isExposed() && !drawing()) {
        startDrawing();
        return;
    }
    redraw();
}

void GlVideoSurface::resizeEvent(QResizeEvent* event) {
    QWindow::resizeEvent(event);
    redraw();
}

void GlVideoSurface::showEvent(QShowEvent* event) {
    QWindow::showEvent(event);
    // Below the native windows of the bars and notes that share its parent window.
    lower();
}

bool GlVideoSurface::event(QEvent* event) {
    // The drawing ends, its contexts freed, before the surface it draws into goes; the next
    // exposure starts it again.
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        stopDrawing();
    return QWindow::event(event);
}

}  // namespace media
