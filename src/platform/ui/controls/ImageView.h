#pragma once

#include "platform/ui/view/View.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <tuple>

namespace ui {

enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };

// Shows one image.
class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(const Rect& frame = {});
    explicit ImageView(const QImage& image);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    ContentMode contentMode() const { return mode_; }
    void setContentMode(ContentMode mode);

    // The image loader's note of the last request made for this view: only the answer to
    // that request may set the image.
    std::uint64_t imageRequest() const { return request_; }
    void setImageRequest(std::uint64_t request) { request_ = request; }

    Size sizeThatFits(Size size) const override;

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;
    void draw(QPainter& painter) override;
    // The picture and the way it fits the view.
    std::optional<std::uint64_t> contentKey() const override;

private:
    QImage image_;
    ContentMode mode_ = ContentMode::scaleToFill;
    std::uint64_t request_ = 0;
    // The image as last drawn at the view's size, scaled (see draw), and what it was drawn from.
    QImage drawn_;
    std::tuple<qint64, ContentMode, int, int, int> drawnFrom_{};
};

}  // namespace ui
