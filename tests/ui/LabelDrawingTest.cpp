// A label lays its text out once and draws that again at every paint: the pixels are those of
// Qt's drawText, and a change (text, font, frame, alignment, lines, shrinking) shows at once,
// in what is drawn and in what is measured.

#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Render.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Compares ui::Label with DrawnByQt, a subclass whose draw hands the same text, font, colour and
// rectangle to QPainter::drawText at each paint. configure gives both labels a Look, and grab
// paints a label into a transparent image under a world transform. differingPixels counts the
// pixels that differ, and the tests require zero. The first test runs each case under four
// transforms and draws each label twice; the other two reconfigure a label that has already been
// drawn or measured and compare it with a fresh label built straight from the changed settings.
// kLong is the long text that wraps, cuts or shrinks in most cases.
const std::string kLong =
    "Una maquinista jubilada vuelve a la estaci\u00f3n donde empez\u00f3 todo para resolver un misterio que lleva "
    "cuarenta a\u00f1os esperando.";

// A label that draws its shown text with QPainter::drawText at every paint, as labels drew
// before they kept their layout: Qt's own pixels for the same text, font and rectangle.
class DrawnByQt : public ui::Label {
public:
    using Label::Label;

protected:
    // Single-line text goes through the integer-flags overload of drawText. More lines take a
    // QTextOption that wraps at word boundaries and breaks inside a word only when one word is
    // wider than the line. Vertical centring is always added to the label's horizontal alignment.
    void draw(QPainter& painter) override {
        if (text().empty()) return;
        painter.setFont(shownFont());
        painter.setPen(textColor());
        // The label's shownText is what gets drawn, while shownFont measures text when deciding
        // whether to shrink.
        const QString shown = QString::fromStdString(shownText());
        const QRectF area(0, 0, width(), height());
        const Qt::Alignment alignment = ui::toQt(textAlignment()) | Qt::AlignVCenter;
        if (numberOfLines() == 1) {
            painter.drawText(area, static_cast<int>(alignment), shown);
            return;
        }
        QTextOption option(alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.drawText(area, shown, option);
    }

private:
    // A text wider than the label takes a smaller font, by the ratio of the widths, down to the
    // minimum scale.
    QFont shownFont() const {
        QFont shown = font();
        const double scale = minimumScaleFactor();
        // Only a one-line label that adjusts its font, with a minimum scale strictly between 0 and
        // 1, can shrink; any other setting keeps the font as set.
        if (!adjustsFontSizeToFitWidth() || numberOfLines() != 1 || scale <= 0 || scale >= 1) return shown;
        const double natural = QFontMetricsF(shown).horizontalAdvance(QString::fromStdString(text()));
        if (natural <= width()) return shown;
        // With a 15-pixel font, a 200-wide label and text 300 wide, the ratio 0.667 beats a
        // minimum of 0.5 and gives 15 × 0.667 = 10 pixels. At 500 wide the ratio 0.4 loses to 0.5,
        // giving 7, since 7.5 is truncated. The size never drops below 1.
        shown.setPixelSize(std::max(1, static_cast<int>(shown.pixelSize() * std::max(scale, width() / natural))));
        return shown;
    }
};

// Holds every setting a case varies. The defaults make a short, single-line, naturally aligned
// label 200 by 30 that neither wraps nor shrinks, and cases copy it and change a field or two.
struct Look {
    std::string text = "Temporada 2";
    ui::Rect frame{0, 0, 200, 30};
    ui::TextAlignment alignment = ui::TextAlignment::natural;
    int lines = 1;
    bool adjusts = false;
    double minimumScale = 0;
    QFont font = ui::systemFont(15);
};

// Sets each property even when it is unchanged, so calling this again on a configured label
// applies a whole new Look to it. The text is set last, after every other setting.
void configure(ui::Label& label, const Look& look) {
    label.setFrame(look.frame);
    label.setBackgroundColor(Qt::black);
    // The text's red is 240 and the background's red is 0, which is the difference hasInk relies
    // on.
    label.setTextColor(QColor(240, 230, 200));
    label.setFont(look.font);
    label.setTextAlignment(look.alignment);
    label.setNumberOfLines(look.lines);
    label.setAdjustsFontSizeToFitWidth(look.adjusts);
    label.setMinimumScaleFactor(look.minimumScale);
    label.setText(look.text);
}

// The label as a painter with `transform` (world coordinates) draws it.
QImage grab(ui::Label& label, const QTransform& transform = {}) {
    // The image runs from the origin to the right and bottom of the mapped frame, rounded up. A
    // 0.3, 0.7 translation of a 200 by 30 label gives 201 by 31. Whatever the rotation maps to
    // negative x falls outside the image, equally for both labels compared.
    const QRectF drawn = transform.mapRect(QRectF(0, 0, label.width(), label.height()));
    QImage image(std::max(1, static_cast<int>(std::ceil(drawn.right()))),
                 std::max(1, static_cast<int>(std::ceil(drawn.bottom()))), QImage::Format_ARGB32_Premultiplied);
    // Starting transparent makes unpainted pixels equal in both images, so only what is drawn can
    // differ.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setTransform(transform);
    label.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return image;
}

// How many pixels differ (all of them when the sizes do).
int differingPixels(const QImage& a, const QImage& b) {
    // Images of different sizes count the larger area as differing, so they can never pass as
    // zero.
    if (a.size() != b.size()) return std::max(a.width() * a.height(), b.width() * b.height());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++differing;
    return differing;
}

bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 128) return true;
    return false;
}

}  // namespace

TEST(LabelDrawing, DrawsTheSamePixelsAsQtsDrawText) {
    // Builds the default Look and applies one edit to it, so each case lists only what differs.
    auto look = [](auto change) {
        Look l;
        change(l);
        return l;
    };
    using ui::TextAlignment;
    struct Case {
        const char* name;
        Look look;
    };
    const Case cases[] = {
        {"short, natural", Look{}},
        {"centred", look([](Look& l) { l.alignment = TextAlignment::center; })},
        {"right", look([](Look& l) { l.alignment = TextAlignment::right; })},
        {"right, trailing spaces", look([](Look& l) {
             l.alignment = TextAlignment::right;
             l.text = "Capítulo 3   ";
         })},
        {"cut with an ellipsis", look([](Look& l) { l.text = kLong; })},
        {"one point narrower than its text", look([](Look& l) {
             l.text = "Película 12.mp4";
             const double natural = QFontMetricsF(l.font).horizontalAdvance(QString::fromStdString(l.text));
             // For text 97.4 wide, ceil gives 98 and the frame 97, so the text misses fitting by
             // under a point. The next case keeps 98 and fits exactly.
             l.frame = ui::Rect(0, 0, std::ceil(natural) - 1, 30);
         })},
        {"just as wide as its text", look([](Look& l) {
             l.text = "Película 12.mp4";
             const double natural = QFontMetricsF(l.font).horizontalAdvance(QString::fromStdString(l.text));
             l.frame = ui::Rect(0, 0, std::ceil(natural), 30);
             l.alignment = TextAlignment::right;
         })},
        {"centred, cut", look([](Look& l) {
             l.text = kLong;
             l.alignment = TextAlignment::center;
         })},
        {"shrinks to fit", look([](Look& l) {
             l.text = "Descargando La casa de papel T1E12 (1080p).mp4";  // wider than the label
             l.adjusts = true;
             l.minimumScale = 0.5;
         })},
        {"shrinks to its minimum, then cut", look([](Look& l) {
             l.text = kLong;
             l.adjusts = true;
             l.minimumScale = 0.6;
             l.alignment = TextAlignment::center;
         })},
        {"taller than its frame (clipped)", look([](Look& l) {
             // An 11-pixel frame is shorter than a line of the 17-size bold font, so the frame
             // clips the glyphs.
             l.frame = ui::Rect(0, 0, 200, 11);
             l.font = ui::boldSystemFont(17);
         })},
        {"line feed in one line", look([](Look& l) {
             l.text = "Video\n1080p";
             l.frame = ui::Rect(0, 0, 200, 50);
         })},
        {"tab (left to drawText)", look([](Look& l) { l.text = "Audio\tEspañol"; })},
        {"right to left within", look([](Look& l) {
             l.text = "Título: \u05e9\u05dc\u05d5\u05dd 2";
             l.alignment = TextAlignment::right;
         })},
        {"right to left, trailing spaces (left to drawText)", look([](Look& l) {
             l.text = "\u05e9\u05dc\u05d5\u05dd 2   ";
             l.alignment = TextAlignment::right;
         })},
        {"wrapped, all lines", look([](Look& l) {
             l.text = kLong;
             l.lines = 0;
             l.frame = ui::Rect(0, 0, 180, 160);
         })},
        {"wrapped, centred, more lines than fit", look([](Look& l) {
             l.text = kLong;
             l.lines = 0;
             l.frame = ui::Rect(0, 0, 180, 45);
             l.alignment = TextAlignment::center;
         })},
        {"two lines, the last cut", look([](Look& l) {
             l.text = kLong;
             l.lines = 2;
             l.frame = ui::Rect(0, 0, 190, 44);
             l.alignment = TextAlignment::right;
         })},
        {"three lines, justified", look([](Look& l) {
             l.text = kLong;
             l.lines = 3;
             l.frame = ui::Rect(0, 0, 190, 70);
             l.alignment = TextAlignment::justified;
         })},
        {"a word wider than the line", look([](Look& l) {
             // The path has no space to break at, so wrapping must break inside it.
             l.text = "Apartados en /home/usuario/.local/share/trevanto/default.sqlite.damaged-20261214-201651.";
             l.lines = 0;
             l.frame = ui::Rect(0, 0, 160, 90);
         })},
        {"line feeds in wrapped text", look([](Look& l) {
             l.text = "Video\n1080p\nEspañol";
             l.lines = 3;
             l.frame = ui::Rect(0, 0, 160, 70);
             l.alignment = TextAlignment::center;
         })},
    };
    // Identity, an enlargement, a sub-pixel shift and a small rotation, so equality must hold
    // wherever the glyphs land between pixels.
    const QTransform transforms[] = {QTransform(), QTransform::fromScale(1.5, 1.5), QTransform::fromTranslate(0.3, 0.7),
                                     QTransform().rotate(8)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Label label;
        DrawnByQt qt;
        configure(label, c.look);
        configure(qt, c.look);
        for (const QTransform& transform : transforms) {
            SCOPED_TRACE(transform.type());
            const QImage expected = grab(qt, transform);
            // Guards against an empty reference, since two blank images would also match.
            ASSERT_TRUE(hasInk(expected));
            EXPECT_EQ(differingPixels(grab(label, transform), expected), 0);
            // A second grab checks that drawing again from the kept layout gives the same pixels.
            EXPECT_EQ(differingPixels(grab(label, transform), expected), 0) << "drawn again";
        }
        // At the device scale of the screenshots.
        EXPECT_EQ(differingPixels(ui::renderToImage(label, 2), ui::renderToImage(qt, 2)), 0);
    }
}

TEST(LabelDrawing, AChangeShowsAtTheNextPaint) {
    Look cut;
    cut.text = kLong;
    cut.frame = ui::Rect(0, 0, 200, 120);
    Look allLines = cut;
    allLines.lines = 0;
    Look shrinking = cut;
    shrinking.adjusts = true;
    shrinking.minimumScale = 0.5;
    struct Case {
        const char* name;
        Look first;
        std::function<void(Look&)> change;
    };
    const Case cases[] = {
        {"text", Look{}, [](Look& l) { l.text = "Temporada 3"; }},
        {"font", Look{}, [](Look& l) { l.font = ui::boldSystemFont(19); }},
        {"alignment", Look{}, [](Look& l) { l.alignment = ui::TextAlignment::right; }},
        {"narrower", cut, [](Look& l) { l.frame = ui::Rect(0, 0, 140, 120); }},
        {"narrower, wrapped", allLines, [](Look& l) { l.frame = ui::Rect(0, 0, 140, 120); }},
        {"shorter, wrapped", allLines, [](Look& l) { l.frame = ui::Rect(0, 0, 200, 30); }},
        {"all lines", cut, [](Look& l) { l.lines = 0; }},
        {"two lines", allLines, [](Look& l) { l.lines = 2; }},
        {"shrinks", cut, [](Look& l) {
             l.adjusts = true;
             l.minimumScale = 0.5;
         }},
        {"minimum scale", shrinking, [](Look& l) { l.minimumScale = 0.8; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Label label;
        configure(label, c.first);
        const QImage before = grab(label);
        ASSERT_EQ(differingPixels(grab(label), before), 0);  // laid out and kept

        // The same label gets the changed Look on top of its kept layout, while a fresh label
        // built from that Look gives the expected pixels.
        Look second = c.first;
        c.change(second);
        configure(label, second);
        ui::Label fresh;
        configure(fresh, second);
        const QImage expected = grab(fresh);
        // Without this, the change could leave the pixels unchanged and the final equality would
        // not show that the kept layout was redone.
        EXPECT_GT(differingPixels(expected, before), 0) << "the change shows in a fresh label";
        EXPECT_EQ(differingPixels(grab(label), expected), 0);
    }
}

TEST(LabelDrawing, AMeasureFollowsAChange) {
    struct Case {
        const char* name;
        std::function<void(ui::Label&)> change;
    };
    const Case cases[] = {
        {"text", [](ui::Label& l) { l.setText(kLong + " " + kLong); }},
        {"font", [](ui::Label& l) { l.setFont(ui::boldSystemFont(20)); }},
        {"lines", [](ui::Label& l) { l.setNumberOfLines(2); }},
    };
    // Each change is tried on a one-line label and on one that wraps without limit.
    for (const int lines : {1, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lines == 1 ? ", one line" : ", wrapped"));
            ui::Label label(ui::Rect(0, 0, 200, 30));
            label.setNumberOfLines(lines);
            label.setText(kLong);
            // The same proposed size is used for every measure, so the results compare directly.
            const ui::Size before = label.sizeThatFits(ui::Size(200, 0));
            ASSERT_EQ(label.sizeThatFits(ui::Size(200, 0)), before);  // measured and kept
            c.change(label);

            ui::Label fresh(ui::Rect(0, 0, 200, 30));
            fresh.setNumberOfLines(lines);
            fresh.setText(kLong);
            c.change(fresh);
            const ui::Size expected = fresh.sizeThatFits(ui::Size(200, 0));
            // The change must alter the measure, or matching the fresh label would prove nothing
            // about the kept measure being dropped.
            EXPECT_NE(expected, before);
            EXPECT_EQ(label.sizeThatFits(ui::Size(200, 0)), expected);
        }
    }
    // Another width is measured anew.
    ui::Label label;
    label.setNumberOfLines(0);
    label.setText(kLong);
    // Measuring at 400, then 150, then 400 again shows the result for one width is not reused for
    // another. The narrower pass wraps onto more lines, and the repeat at 400 must match the
    // first.
    const ui::Size wide = label.sizeThatFits(ui::Size(400, 0));
    const ui::Size narrow = label.sizeThatFits(ui::Size(150, 0));
    EXPECT_GT(narrow.height(), wide.height());
    EXPECT_EQ(label.sizeThatFits(ui::Size(400, 0)), wide);
}
