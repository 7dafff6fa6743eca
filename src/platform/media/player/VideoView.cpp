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
        gl_ = new GlVideoSurface(*player_, this);  // a child widget: Qt's parent owns it
        gl_->setGeometry(rect());
        gl_->show();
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

VideoView::~VideoView() {
    // Render contexts go before the player they belong to; the player may go with this view.
    delete gl_.data();
    if (software_) {
        const LibMpv& lib = *player_->library();
        lib.mpv_render_context_set_update_callback(software_, nullptr, nullptr);
        lib.mpv_render_context_free(software_);
    }
}

void VideoView::layoutSubviews() {
    if (gl_) gl_->setGeometry(rect());
}

void VideoView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    if (gl_) gl_->setGeometry(rect());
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

}  // namespace media
