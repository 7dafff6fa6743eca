#include "platform/media/player/VideoView.h"

#include "platform/media/player/GlVideoSurface.h"

#include "platform/media/runtime/LibMpv.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QPainter>
#include <QResizeEvent>

namespace media {

bool openGlVideoAvailable() {
    static const bool available = [] {
        if (QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal")
            return false;
        QOpenGLContext probe;
        return probe.create();
    }();
    return available;
}

VideoView::VideoView(std::shared_ptr<Player> player) : player_(std::move(player)) {
    setBackgroundColor(Qt::black);
    if (!player_ || !player_->handle()) return;
    if (openGlVideoAvailable()) {
        // The OpenGL window comes when the view is put in a window (event).
        openGl_ = true;
        return;
    }
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const LibMpv& lib = *player_->library();
    if (lib.mpv_render_context_create(&software_, player_->handle(), params) < 0) {
        software_ = nullptr;
        return;
    }
    lib.mpv_render_context_set_update_callback(
        software_,
        [](void* view) {
            auto* self = static_cast<VideoView*>(view);
            QMetaObject::invokeMethod(self, [self] { self->renderSoftwareFrame(false); }, Qt::QueuedConnection);
        },
        this);
}

bool VideoView::event(QEvent* event) {
    // The OpenGL window lives in one window: a view taken out of it (into the picture in
    // picture's window and back) leaves its OpenGL window behind and makes a new one where it
    // goes. A native child window carried along would stay the X child of the window it left,
    // and go with that window.
    if (event->type() == QEvent::ParentChange && openGl_) {
        dropSurface();
        if (parentWidget()) makeSurface();
    }
    return View::event(event);
}

void VideoView::makeSurface() {
    gl_ = new GlVideoSurface(*player_);
    // The container owns the window and stands for it among the widgets: it takes neither the
    // focus nor the mouse, which the view gets as it did before the video came.
    container_ = QWidget::createWindowContainer(gl_, this);
    container_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    container_->setAttribute(Qt::WA_TransparentForMouseEvents);
    container_->setFocusPolicy(Qt::NoFocus);
    container_->setGeometry(rect());
    container_->show();
}

void VideoView::dropSurface() {
    // The window goes with its container, and its render context with the window.
    delete container_.data();
}

VideoView::~VideoView() {
    // Render contexts go before the player they belong to; the player may go with this view.
    dropSurface();
    if (software_) {
        const LibMpv& lib = *player_->library();
        lib.mpv_render_context_set_update_callback(software_, nullptr, nullptr);
        lib.mpv_render_context_free(software_);
    }
}

void VideoView::layoutSubviews() {
    if (container_) container_->setGeometry(rect());
}

void VideoView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    if (container_) container_->setGeometry(rect());
    if (software_) renderSoftwareFrame(true);
}

void VideoView::renderSoftwareFrame(bool force) {
    if (!software_) return;
    const LibMpv& lib = *player_->library();
    const bool newFrame = (lib.mpv_render_context_update(software_) & MPV_RENDER_UPDATE_FRAME) != 0;
    if (!newFrame && !force) return;
    if (width() < 2 || height() < 2) return;
    if (frame_.size() != size()) frame_ = QImage(size(), QImage::Format_RGBX8888);
    int surface[2] = {frame_.width(), frame_.height()};
    size_t stride = static_cast<size_t>(frame_.bytesPerLine());
    char format[] = "rgb0";
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, surface},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, frame_.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (lib.mpv_render_context_render(software_, params) < 0) return;
    // mpv leaves the fourth byte of "rgb0" undefined; the image format wants it opaque.
    for (int y = 0; y < frame_.height(); ++y) {
        uchar* line = frame_.scanLine(y);
        for (int x = 0; x < frame_.width(); ++x) line[4 * x + 3] = 0xff;
    }
    update();
}

void VideoView::draw(QPainter& painter) {
    if (!frame_.isNull()) painter.drawImage(rect(), frame_);
}

void liftAboveVideo(QWidget& view) {
    if (!openGlVideoAvailable()) return;
    // Qt would otherwise make the view's siblings native too, and with them their ancestors: the
    // whole window's tree of widgets.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    view.setAttribute(Qt::WA_DontCreateNativeAncestors);
    view.setAttribute(Qt::WA_NativeWindow);
    view.raise();
}

}  // namespace media
