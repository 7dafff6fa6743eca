#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/core/LaidOutText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ui {

namespace {

// Lines break between words; a word wider than the line (a file path, an address) breaks where
// it must rather than running out of the label.
constexpr QTextOption::WrapMode kWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;

// Line feeds break lines as they do when the text is drawn.
QString withLineSeparators(QString text) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Calls `placed(line)` for each line of `text` wrapped at `width`, until it returns false.
void forEachWrappedLine(const QString& text, const QFont& font, double width,
                        const std::function<bool(QTextLine&)>& placed) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(kWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (!placed(line)) break;
    }
    layout.endLayout();
}

// The size of `text` wrapped at `width`, measured as QPainter lays it out (each line placed on
// a whole pixel after the font's leading).
QSizeF wrappedSize(const QString& text, const QFont& font, double width) {
    const double leading = QFontMetricsF(font).leading();
    double height = 0, widest = 0;
    forEachWrappedLine(withLineSeparators(text), font, width, [&](QTextLine& line) {
        height = std::ceil(height + leading);
        height += line.ascent() + line.descent();
        widest = std::max(widest, line.naturalTextWidth());
        return true;
    });
    return {widest, height};
}

// The text as it shows in at most `lines` wrapped lines of `width`: when it needs more, the
// last shown line ends in an ellipsis.
QString limitToLines(const QString& original, const QFont& font, double width, int lines) {
    const QString text = withLineSeparators(original);
    int count = 0;
    int lastStart = 0;
    bool more = false;
    forEachWrappedLine(text, font, width, [&](QTextLine& line) {
        if (count == lines) {
            more = true;
            return false;
        }
        lastStart = line.textStart();
        ++count;
        return true;
    });
    if (!more) return original;
    QString rest = text.mid(lastStart);
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    return text.left(lastStart) + QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
}

}  // namespace

Qt::Alignment toQt(TextAlignment alignment) {
    switch (alignment) {
    case TextAlignment::center: return Qt::AlignHCenter;
    case TextAlignment::right: return Qt::AlignRight;
    case TextAlignment::justified: return Qt::AlignJustify;
    case TextAlignment::left:
    case TextAlignment::natural: break;
    }
    return Qt::AlignLeft;
}

// What draw() laid out, with what it was laid out for.
struct Label::Drawn {
    Drawn(QSize size, const QFont& font, const QFont& painterFont, int dpi, Qt::LayoutDirection direction,
          const QString& shown, Qt::Alignment alignment, LaidOutText::Lines lines)
        : size(size), font(font), painterFont(painterFont), dpi(dpi), direction(direction),
          text(shown, painterFont, QSizeF(size), alignment, lines, direction) {}

    QSize size;
    QFont font;         // the label's font, shrunk to fit where the label may shrink it
    QFont painterFont;  // that font as the painter resolved it for its device
    int dpi;
    Qt::LayoutDirection direction;
    LaidOutText text;
};

Label::Label(const Rect& frame) : View(frame), font_(theme::font(theme::labelText)) {}

Label::~Label() = default;

void Label::shownTextChanged(bool measures) {
    drawn_.reset();
    if (measures) measured_.reset();
}

void Label::setText(std::string text) {
    if (text != text_) {
        text_ = std::move(text);
        shownTextChanged(true);
    }
    update();
}

void Label::setFont(const QFont& font) {
    // Equal fonts may still take different values from the painter's (their resolve masks).
    if (font != font_ || font.resolveMask() != font_.resolveMask()) {
        font_ = font;
        shownTextChanged(true);
    }
    update();
}

void Label::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

void Label::setTextAlignment(TextAlignment alignment) {
    if (alignment != alignment_) {
        alignment_ = alignment;
        shownTextChanged(false);
    }
    update();
}

void Label::setNumberOfLines(int lines) {
    if (lines != lines_) {
        lines_ = lines;
        shownTextChanged(true);
    }
    update();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    if (adjusts != adjusts_) {
        adjusts_ = adjusts;
        shownTextChanged(false);
    }
    update();
}

void Label::setMinimumScaleFactor(double factor) {
    if (factor != minimumScale_) {
        minimumScale_ = factor;
        shownTextChanged(false);
    }
    update();
}

int Label::flags() const {
    int f = static_cast<int>(toQt(alignment_)) | Qt::AlignVCenter;
    if (lines_ != 1) f |= Qt::TextWordWrap;
    return f;
}

Size Label::sizeThatFits(Size size) const {
    const double width = size.width() > 0 && lines_ != 1 ? size.width() : 1e6;
    if (measured_ && measured_->width == width) return measured_->size;
    QFontMetricsF metrics(font_);
    const QString text = QString::fromStdString(text_);
    QSizeF r = lines_ == 1 ? metrics.boundingRect(QRectF(0, 0, width, 1e6), flags(), text).size()
                           : wrappedSize(text, font_, width);
    if (lines_ > 0) r.setHeight(std::min(r.height(), metrics.lineSpacing() * lines_));
    measured_ = Measured{width, r};
    return r;
}

QFont Label::shownFont() const {
    QFont font = font_;
    if (adjusts_ && lines_ == 1 && minimumScale_ > 0 && minimumScale_ < 1) {
        const double natural = QFontMetricsF(font).horizontalAdvance(QString::fromStdString(text_));
        if (natural > width() && natural > 0) {
            const double scale = std::max(minimumScale_, width() / natural);
            font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * scale)));
        }
    }
    return font;
}

QString Label::shownQText(const QFont& font) const {
    const QString text = QString::fromStdString(text_);
    if (lines_ == 1) return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width());
    if (lines_ > 1) return limitToLines(text, font, width(), lines_);
    return text;
}

std::string Label::shownText() const { return shownQText(shownFont()).toStdString(); }

const Label::Drawn& Label::drawnFor(QPainter& painter) {
    const QSize size(width(), height());
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    if (drawn_ && drawn_->size == size && drawn_->dpi == dpi && drawn_->direction == painter.layoutDirection()) {
        painter.setFont(drawn_->font);
        if (painter.font() == drawn_->painterFont) return *drawn_;
    }
    const QFont font = shownFont();
    painter.setFont(font);
    const auto layOut = [&](const QString& shown) {
        drawn_ = std::make_unique<Drawn>(size, font, painter.font(), dpi, painter.layoutDirection(), shown,
                                         toQt(alignment_),
                                         lines_ == 1 ? LaidOutText::Lines::atLineFeeds : LaidOutText::Lines::wrapped);
    };
    if (lines_ != 1) {
        layOut(shownQText(font));
        return *drawn_;
    }
    // One line: most texts fit, and their layout says so without the ellipsis step shaping the
    // text once more (only where the painter's font is the label's, which that step measures).
    const QString text = QString::fromStdString(text_);
    layOut(text);
    if (painter.font() == font && drawn_->text.fitsWhole(width())) return *drawn_;
    const QString shown = shownQText(font);
    if (shown != text) layOut(shown);
    return *drawn_;
}

void Label::draw(QPainter& painter) {
    if (text_.empty()) return;
    const Drawn& drawn = drawnFor(painter);
    painter.setPen(textColor_);
    drawn.text.draw(painter);
}

}  // namespace ui
