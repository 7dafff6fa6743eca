/*
 * Keeps a title, title colour and image for each control state and falls back to the normal
 * state's value when a state has none of its own. Drawing and the public queries share one layout:
 * the content area is the bounds less the insets, the image is fitted into it, and the title takes
 * what lies right of the image. A title too wide for its room first shrinks toward the minimum
 * scale, then is cut in the middle, and `shownTitle` reports the result of that same process.
 */
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Theme.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/view/AccessibleEvents.h"
#include "platform/ui/core/ImageToggle.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

Button::Button(const Rect& frame) : Control(frame), font_(theme::font(theme::buttonTitle)) {
    setCursor(Qt::PointingHandCursor);
}

std::string Button::title(ControlState state) const {
    if (auto it = titles_.find(state); it != titles_.end()) return it->second;
    if (auto it = titles_.find(ControlState::normal); it != titles_.end()) return it->second;
    return {};
}

void Button::setTitle(std::string title, ControlState state) {
    titles_[state] = std::move(title);
    update();
}

QColor Button::titleColor(ControlState state) const {
    if (auto it = colors_.find(state); it != colors_.end()) return it->second;
    if (auto it = colors_.find(ControlState::normal); it != colors_.end()) {
        QColor c = it->second;
        // A colour set only for normal keeps its hue and is faded for highlighted and disabled:
        // alpha 1.0 becomes 0.4, and alpha 0.5 becomes 0.2.
        if (state == ControlState::highlighted || state == ControlState::disabled) c.setAlphaF(c.alphaF() * 0.4f);
        return c;
    }
    QColor tint = tintColor();
    // With no colour set at all, the tint is used, and its alpha is set to 0.4 rather than scaled.
    if (state == ControlState::highlighted || state == ControlState::disabled) tint.setAlphaF(0.4f);
    return tint;
}

void Button::setTitleColor(const QColor& color, ControlState state) {
    colors_[state] = color;
    update();
}

QImage Button::image(ControlState state) const {
    if (auto it = images_.find(state); it != images_.end()) return it->second;
    if (auto it = images_.find(ControlState::normal); it != images_.end()) return it->second;
    return {};
}

void Button::setImage(const QImage& image, ControlState state) {
    // The image for the state now shown is read before and after the change, since setting an
    // image for another state can still change what is on screen.
    const auto wasChecked = imageAccessibilityChecked(this->image(this->state()));
    images_[state] = image;
    update();
    // A toggle shown by its image (the seen eye) changed state: a screen reader on it hears so.
    const auto checked = imageAccessibilityChecked(this->image(this->state()));
    // An event is sent only when both the old and the new image report a checked value and those
    // values differ.
    if (checked && wasChecked && *checked != *wasChecked && accessibleEventsWanted()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        sendAccessibleEvent(event);
    }
}

void Button::setTitleFont(const QFont& font) {
    font_ = font;
    update();
}

void Button::setContentAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    update();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets) {
    insets_ = insets;
    update();
}

void Button::setTitleMinimumScaleFactor(double factor) {
    minimumScale_ = factor;
    update();
}

// The size comes from the normal state's title and image, whatever the button's state. For
// example, a title 60 wide in a font 16 high with a 20×24 image gives 92×28, before the insets are
// added.
Size Button::sizeThatFits(Size) const {
    QFontMetricsF metrics(font_);
    const QImage img = image();
    double w = metrics.horizontalAdvance(QString::fromStdString(title())) + 12;
    double h = metrics.height() + 12;
    if (!img.isNull()) {
        w += img.width();
        h = std::max(h, static_cast<double>(img.height()));
    }
    return {w + insets_.left + insets_.right, h + insets_.top + insets_.bottom};
}

namespace {

// The image of a button drawn in `area`: fitted into it, centred when there is no title,
// else at its left.
QRectF imageRect(const QImage& img, const QRectF& area, bool withTitle) {
    QSizeF size = img.size();
    // The image is scaled, up or down, to the largest size that keeps its aspect ratio inside the
    // area.
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), size);
    if (withTitle) target.moveTopLeft(QPointF(area.left() + 4, area.top() + (area.height() - size.height()) / 2));
    else target.moveCenter(area.center());
    return target;
}

}  // namespace

QRectF Button::contentArea() const {
    // Each side is clamped at zero, so insets larger than the bounds give an empty area instead of
    // a negative one.
    return {insets_.left, insets_.top, std::max(0.0, width() - insets_.left - insets_.right),
            std::max(0.0, height() - insets_.top - insets_.bottom)};
}

QRectF Button::titleArea() const {
    const QRectF area = contentArea();
    const QImage img = image(state());
    if (img.isNull()) return area;
    QRectF text = area;
    // The title starts 4 to the right of the image, which itself sits 4 in from the area's left
    // edge.
    text.setLeft(imageRect(img, area, true).right() + 4);
    return text;
}

QFont Button::fittingFont(const QString& text, double width) const {
    // The font is left as it is when the factor is outside the open range (0, 1) or when the text
    // already fits.
    if (minimumScale_ <= 0 || minimumScale_ >= 1 || QFontMetricsF(font_).horizontalAdvance(text) <= width) return font_;
    // Down one point at a time, as far as the smallest size allowed.
    const int size = font_.pixelSize();
    // For example, 20 with a factor of 0.7 gives a smallest size of 14, so sizes 19 down to 14 are
    // tried.
    const int smallest = std::max(1, static_cast<int>(std::ceil(size * minimumScale_)));
    QFont font = font_;
    for (int px = size - 1; px >= smallest; --px) {
        font.setPixelSize(px);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width) return font;
    }
    // When no size fits, the smallest one is returned, and the caller cuts the text to fit.
    return font;
}

QFont Button::shownTitleFont() const {
    return fittingFont(QString::fromStdString(title(state())), titleArea().width());
}

std::string Button::shownTitle() const {
    const QString text = QString::fromStdString(title(state()));
    const double width = titleArea().width();
    // This takes the same steps as `draw`, so it returns the text as it is actually painted.
    return QFontMetricsF(fittingFont(text, width)).elidedText(text, Qt::ElideMiddle, width).toStdString();
}

void Button::draw(QPainter& painter) {
    const ControlState s = state();
    const QRectF area = contentArea();
    const QImage img = image(s);
    const QString text = QString::fromStdString(title(s));
    if (!img.isNull()) {
        // Images are mostly drawn smaller than they are (icons drawn at twice the size).
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image is placed on the left only when there is a title. Otherwise it is centred,
        // which matches `titleArea`'s layout.
        painter.drawImage(imageRect(img, area, !text.isEmpty()), img);
    }
    if (text.isEmpty()) return;
    const QRectF textArea = titleArea();
    const QFont font = fittingFont(text, textArea.width());
    painter.setFont(font);
    painter.setPen(titleColor(s));
    // The alignment sets only the horizontal position, and the text is always centred vertically.
    painter.drawText(textArea, static_cast<int>(toQt(alignment_)) | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text, Qt::ElideMiddle, textArea.width()));
}

}  // namespace ui
