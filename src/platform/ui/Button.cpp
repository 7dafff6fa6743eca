/*
 * Draws a push button whose title, title colour and image can each be set per control state. The
 * value for the current state is looked up at paint time, falling back to the normal state's
 * value. Each setter stores into its per-state map and calls update() so the next paint shows the
 * change. sizeThatFits and draw read the same maps and the title font.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Theme.h"

#include "platform/ui/Font.h"

#include <QFontMetricsF>
#include <QPainter>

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

// Falls back in three steps: the state's own colour, then the normal colour, then the tint. For
// highlighted or disabled, a borrowed normal colour keeps its alpha times 0.4 (alpha 0.5 becomes
// 0.2), while the tint's alpha is set to 0.4 outright.
QColor Button::titleColor(ControlState state) const {
    if (auto it = colors_.find(state); it != colors_.end()) return it->second;
    if (auto it = colors_.find(ControlState::normal); it != colors_.end()) {
        QColor c = it->second;
        if (state == ControlState::highlighted || state == ControlState::disabled) c.setAlphaF(c.alphaF() * 0.4f);
        return c;
    }
    QColor tint = tintColor();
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
    images_[state] = image;
    update();
}

void Button::setTitleFont(const QFont& font) {
    font_ = font;
    update();
}

void Button::setContentAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    update();
}

// Ignores the offered size and measures the normal state's title and image: text advance plus 12
// wide, font height plus 12 high, with the image width added and its height used if taller; a
// 50-wide title at height 16 with a 24x24 image gives 86 by 28.
Size Button::sizeThatFits(Size) const {
    QFontMetricsF metrics(font_);
    const QImage img = image();
    double w = metrics.horizontalAdvance(QString::fromStdString(title())) + 12;
    double h = metrics.height() + 12;
    if (!img.isNull()) {
        w += img.width();
        h = std::max(h, static_cast<double>(img.height()));
    }
    return {w, h};
}

void Button::draw(QPainter& painter) {
    const ControlState s = state();
    const QRectF area(0, 0, width(), height());
    const QImage img = image(s);
    const QString text = QString::fromStdString(title(s));
    QRectF textArea = area;
    if (!img.isNull()) {
        // Images are mostly drawn smaller than they are (icons drawn at twice the size).
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QSizeF size = img.size();
        // Scaled to fit the button with its aspect ratio kept, so a 60x60 image in a 100x30 button
        // becomes 30x30.
        size.scale(area.size(), Qt::KeepAspectRatio);
        if (text.isEmpty()) {
            QRectF target(QPointF(0, 0), size);
            target.moveCenter(area.center());
            painter.drawImage(target, img);
        } else {
            // With a title, the image sits 4 from the left, vertically centred, and the text
            // starts 4 after it (x 38 in the example above).
            QRectF target(QPointF(4, (area.height() - size.height()) / 2), size);
            painter.drawImage(target, img);
            textArea.setLeft(target.right() + 4);
        }
    }
    if (text.isEmpty()) return;
    painter.setFont(font_);
    painter.setPen(titleColor(s));
    painter.drawText(textArea, static_cast<int>(toQt(alignment_)) | Qt::AlignVCenter,
                     QFontMetricsF(font_).elidedText(text, Qt::ElideMiddle, textArea.width()));
}

}  // namespace ui
