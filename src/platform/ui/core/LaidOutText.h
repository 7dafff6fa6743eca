#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <vector>

class QPainter;

namespace ui {

// Text laid out once in a rectangle at the origin, centred vertically, exactly as
// `QPainter::drawText` lays it out there, kept so that drawing it again shapes nothing (Qt keeps
// nothing of a drawText call: each one shapes the text anew). The lines are placed as Qt places
// them (each on a whole pixel after the font's leading, none past the one that reaches the
// rectangle's bottom), aligned one by one, and clipped to the rectangle where they pass it, so
// the pixels are the ones drawText gives. Text Qt would lay out otherwise (tabs, length
// variants, decorated fonts, right-to-left text or painter) is kept as it is and drawn with
// drawText itself.
class LaidOutText {
public:
    enum class Lines {
        // Lines break at line feeds only (QPainter::drawText with alignment flags).
        atLineFeeds,
        // Lines break at the rectangle's width too: between words, or anywhere in a word wider
        // than the line (drawText with a text option of that wrap mode).
        wrapped,
    };

    // `font` as the painter holds it after setFont (resolved for its device), `horizontal` one
    // of Qt's horizontal alignments, `direction` the painter's layout direction.
    LaidOutText(const QString& text, const QFont& font, QSizeF size, Qt::Alignment horizontal, Lines lines,
                Qt::LayoutDirection direction);
    LaidOutText(const LaidOutText&) = delete;
    LaidOutText& operator=(const LaidOutText&) = delete;

    // Draws in the painter's coordinates with its pen; the painter's font is the one laid out.
    void draw(QPainter& painter) const;

    // Whether the text, laid out here on one line without line feeds or trailing spaces, is at
    // most `width` wide: then `QFontMetricsF::elidedText` in the same font gives it back whole
    // (it measures the same shaped advances).
    bool fitsWhole(double width) const;

private:
    QTextOption option() const;

    QString text_;
    QSizeF size_;
    Qt::Alignment horizontal_;
    Lines lines_;
    bool kept_ = false;
    QTextLayout layout_;
    // Each line's horizontal offset, and the block's extent as drawText measures it.
    std::vector<double> lineOffsets_;
    double width_ = 0;
    double height_ = 0;
};

}  // namespace ui
