#include "platform/ui/core/LaidOutText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Lines break between words; a word wider than the line breaks where it must.
constexpr QTextOption::WrapMode kWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;

// drawText lays these out with steps of its own (tab stops, a choice of length variants,
// decorations drawn after all the lines, alignment mirrored and trailing spaces moved for right
// to left): left to it. A painter's direction is usually automatic: the text's own then.
bool laidOutHereAsQtDoes(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
    if (direction == Qt::RightToLeft || (direction == Qt::LayoutDirectionAuto && text.isRightToLeft())) return false;
    if (font.underline() || font.overline() || font.strikeOut()) return false;
    return !text.contains(QLatin1Char('\t')) && !text.contains(QChar(0x9c));
}

// As drawText reads the text: a line feed breaks the line, a carriage return is a space.
QString asDrawn(QString text) {
    for (QChar& c : text) {
        if (c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    }
    return text;
}

}  // namespace

LaidOutText::LaidOutText(const QString& text, const QFont& font, QSizeF size, Qt::Alignment horizontal, Lines lines,
                         Qt::LayoutDirection direction)
    : text_(text), size_(size), horizontal_(horizontal & Qt::AlignHorizontal_Mask), lines_(lines) {
    if (!laidOutHereAsQtDoes(text, font, direction)) return;
    kept_ = true;
    if (text.isEmpty()) return;  // drawText draws nothing

    QTextOption laidOut = option();
    laidOut.setTextDirection(direction);
    // Lines are laid out from the left and aligned one by one when drawn.
    laidOut.setAlignment(horizontal_ & Qt::AlignJustify ? Qt::AlignJustify : Qt::AlignLeft);
    layout_.setText(asDrawn(text));
    layout_.setFont(font);
    layout_.setTextOption(laidOut);
    layout_.setCacheEnabled(true);  // keeps the shaped glyphs after endLayout

    const double lineWidth = lines_ == Lines::wrapped ? std::max(0.0, size.width()) : double(0x01000000);
    const double leading = QFontMetricsF(font).leading();
    double height = -leading;
    double width = 0;
    layout_.beginLayout();
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);  // each line on a whole pixel
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= size.height()) break;  // no line below the one that reaches the bottom
    }
    layout_.endLayout();
    width_ = width;
    height_ = height;

    lineOffsets_.reserve(static_cast<std::size_t>(layout_.lineCount()));
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const double advance = layout_.lineAt(i).horizontalAdvance();
        double offset = 0;
        if (horizontal_ & Qt::AlignRight)
            offset = size.width() - advance;
        else if (horizontal_ & Qt::AlignHCenter)
            offset = (size.width() - advance) / 2;
        lineOffsets_.push_back(offset);
    }
}

bool LaidOutText::fitsWhole(double width) const {
    if (!kept_ || layout_.lineCount() != 1 || text_.isEmpty() || text_.back().isSpace()) return false;
    if (text_.contains(QLatin1Char('\n')) || text_.contains(QLatin1Char('\r'))) return false;
    return layout_.lineAt(0).naturalTextWidth() <= width;
}

QTextOption LaidOutText::option() const {
    if (lines_ == Lines::atLineFeeds) return QTextOption();
    QTextOption wrapping(horizontal_ | Qt::AlignVCenter);
    wrapping.setWrapMode(kWrap);
    return wrapping;
}

void LaidOutText::draw(QPainter& painter) const {
    const QRectF area(QPointF(0, 0), size_);
    if (!kept_) {
        if (lines_ == Lines::atLineFeeds)
            painter.drawText(area, static_cast<int>(horizontal_ | Qt::AlignVCenter), text_);
        else
            painter.drawText(area, text_, option());
        return;
    }
    if (layout_.lineCount() == 0) return;

    // The block centred vertically, as drawText places it.
    const double top = (size_.height() - height_) / 2;
    double left = 0;
    if (horizontal_ & Qt::AlignRight)
        left = size_.width() - width_;
    else if (horizontal_ & Qt::AlignHCenter)
        left = (size_.width() - width_) / 2;

    const bool clipped = !area.contains(QRectF(left, top, width_, height_));
    if (clipped) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
    }
    for (int i = 0; i < layout_.lineCount(); ++i)
        layout_.lineAt(i).draw(&painter, QPointF(lineOffsets_[static_cast<std::size_t>(i)], top));
    if (clipped) painter.restore();
}

}  // namespace ui
