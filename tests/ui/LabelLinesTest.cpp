// A label with a number of lines shows at most that many, the last one cut with an ellipsis.

#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Render.h"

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

TEST(LabelLines, AWordWiderThanTheLineBreaksInsteadOfRunningOut) {
    const std::string path = "/home/usuario/.local/share/trevanto/default.sqlite.damaged-20261214-201651";
    ui::Label label(ui::Rect(0, 0, 200, 300));
    label.setBackgroundColor(Qt::black);
    label.setTextColor(Qt::white);
    label.setNumberOfLines(0);
    label.setText("Apartados en " + path + ".");
    const double line = QFontMetricsF(label.font()).lineSpacing();
    const ui::Size fits = label.sizeThatFits(ui::Size(200, 0));
    EXPECT_LE(fits.width(), 200);
    EXPECT_GT(fits.height(), 2.5 * line);  // the path alone is wider than two lines
    const int ink = inkHeight(ui::renderToImage(label));
    EXPECT_GT(ink, 2.5 * line);
    EXPECT_LE(ink, fits.height() + 1);

    // Words that fit still break between words: the same lines as before.
    label.setText("Se cargarán de nuevo desde la web");
    EXPECT_LT(label.sizeThatFits(ui::Size(200, 0)).height(), 2.5 * line);
    EXPECT_GT(label.sizeThatFits(ui::Size(200, 0)).height(), 1.5 * line);
}
