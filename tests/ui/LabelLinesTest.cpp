// A label with a number of lines shows at most that many, the last one cut with an ellipsis.

#include "platform/ui/Label.h"
#include "platform/ui/Render.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>

namespace {

// The height of the band of rows that hold ink (text), in pixels.
int inkHeight(const QImage& image) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 128) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

}  // namespace

TEST(LabelLines, ALongTextShowsNoMoreLinesThanAllowed) {
    const std::string text =
        "Una maquinista jubilada vuelve a la estaci\u00f3n donde empez\u00f3 todo para resolver un misterio que lleva "
        "cuarenta a\u00f1os esperando, entre cartas perdidas, v\u00edas muertas y un reloj que nunca se par\u00f3.";
    ui::Label label(ui::Rect(0, 0, 200, 300));
    label.setBackgroundColor(Qt::black);
    label.setTextColor(Qt::white);
    label.setText(text);
    const double line = QFontMetricsF(label.font()).lineSpacing();

    struct Case {
        int lines;
        double minLines, maxLines;
    };
    for (const Case c : {Case{2, 1.5, 2.2}, Case{4, 3.5, 4.2}, Case{0, 5, 100}}) {
        SCOPED_TRACE(c.lines);
        label.setNumberOfLines(c.lines);
        const int ink = inkHeight(ui::renderToImage(label));
        EXPECT_GT(ink, c.minLines * line);
        EXPECT_LT(ink, c.maxLines * line);
    }

    // A text that fits is shown whole, line feeds included.
    label.setText("Video\n1080p");
    label.setNumberOfLines(3);
    const int ink = inkHeight(ui::renderToImage(label));
    EXPECT_GT(ink, 1.5 * line);
    EXPECT_LT(ink, 2.2 * line);
}
