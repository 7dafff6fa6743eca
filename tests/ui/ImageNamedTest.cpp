#include "platform/ui/core/Image.h"

#include <gtest/gtest.h>

namespace {

QImage filled(Qt::GlobalColor colour) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

}  // namespace

// Artwork registered as a drawing is drawn at the first ask, once, and given its label like any
// other; a picture registered under the same name later takes its place, and the other way round.
TEST(ImageNamed, ADrawingIsDrawnAtTheFirstAskOnceAndEitherKindReplacesTheOther) {
    const std::string name = "image-named-test-drawing";
    int drawn = 0;
    ui::registerImage(name, [&drawn] {
        ++drawn;
        return filled(Qt::red);
    });
    ui::setAccessibilityLabelForImageNamed(name, "Rojo");
    EXPECT_EQ(drawn, 0);
    const QImage first = ui::imageNamed(name);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(ui::imageAccessibilityLabel(first), "Rojo");
    EXPECT_EQ(ui::imageNamed(name).pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(drawn, 1);

    ui::registerImage(name, filled(Qt::blue));
    EXPECT_EQ(ui::imageNamed(name).pixelColor(4, 4), QColor(Qt::blue));
    ui::registerImage(name, [&drawn] {
        ++drawn;
        return filled(Qt::green);
    });
    EXPECT_EQ(ui::imageNamed(name).pixelColor(4, 4), QColor(Qt::green));
    EXPECT_EQ(drawn, 2);
}
