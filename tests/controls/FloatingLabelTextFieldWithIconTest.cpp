/*
 * Tests for FloatingLabelTextFieldWithIcon, which adds a leading icon shown either as a text glyph
 * in iconLabel or as a picture in iconImageView, depending on the icon type. The tests check which
 * view is hidden for each type, and the warnings written to stderr when content for the other mode
 * is set. They also check the glyph colour in each state, how the text rectangles shrink around
 * the icon in both layout directions, and the icon frames and rotation. TwentySevenPointField
 * fixes the text area height so the icon frames come out whole.
 */
#include "ControlsTestKit.h"

#include "controls/FloatingLabelTextFieldWithIcon.h"
#include "platform/ui/core/SystemColors.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {

using controlstest::sameColor;

// Empty fixture: the icon tests need only the shared set up.
class IconField : public controlstest::ControlsTest {};

// A text area of a round 27 points, so the icon frames can be read off directly.
class TwentySevenPointField : public FloatingLabelTextFieldWithIcon {
public:
    using FloatingLabelTextFieldWithIcon::FloatingLabelTextFieldWithIcon;
    // With a 50-point field and a bottom margin of 4, the icon's y is 50 - 4 - 27 = 19.
    double textAreaHeight() const override { return 27; }
};

TEST_F(IconField, NewFieldShowsAnEmptyGreyGlyph) {
    FloatingLabelTextFieldWithIcon field(ui::Rect(0, 0, 300, 50));
    EXPECT_EQ(field.iconType(), IconType::font);
    // iconTypeValue mirrors the type as an integer: 0 for font and 1 for image.
    EXPECT_EQ(field.iconTypeValue(), 0);
    ASSERT_NE(field.iconLabel(), nullptr);
    ASSERT_NE(field.iconImageView(), nullptr);
    EXPECT_FALSE(field.iconLabel()->isHidden());
    EXPECT_TRUE(field.iconImageView()->isHidden());
    EXPECT_EQ(field.iconLabel()->text(), "");
    EXPECT_TRUE(sameColor(field.iconLabel()->textColor(), ui::systemColor::gray()));
    EXPECT_DOUBLE_EQ(field.iconWidth(), 20);
    EXPECT_DOUBLE_EQ(field.iconMarginLeft(), 4);
    EXPECT_DOUBLE_EQ(field.iconMarginBottom(), 4);
    EXPECT_DOUBLE_EQ(field.iconRotationDegrees(), 0);

    // Only 1 selects image mode; 5 and -1 read back as 0. Each write also switches which of the
    // two views is hidden.
    for (const auto& [written, read] : {std::pair{1, 1}, std::pair{5, 0}, std::pair{-1, 0}, std::pair{1, 1}, std::pair{0, 0}}) {
        field.setIconTypeValue(written);
        EXPECT_EQ(field.iconTypeValue(), read) << written;
        EXPECT_EQ(field.iconImageView()->isHidden(), read == 0) << written;
        EXPECT_EQ(field.iconLabel()->isHidden(), read == 1) << written;
    }
    // The second constructor argument picks the icon type at construction.
    FloatingLabelTextFieldWithIcon imageField(ui::Rect(0, 0, 300, 50), IconType::image);
    EXPECT_TRUE(imageField.iconLabel()->isHidden());
    EXPECT_FALSE(imageField.iconImageView()->isHidden());
}

TEST_F(IconField, ContentForTheOtherModeIsKeptWithAWarning) {
    FloatingLabelTextFieldWithIcon field(ui::Rect(0, 0, 300, 50));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Captures everything written to stderr until GetCapturedStderr.
    testing::internal::CaptureStderr();
    // In font mode, every image set warns, the empty QImage included, which gives the three
    // warnings counted below.
    field.setIconImage(image);
    field.setIconImage(QImage());
    field.setIconImage(image);
    // Setting text in font mode writes nothing that mentions iconText.
    field.setIconText("@");  // font mode: no warning
    std::string log = testing::internal::GetCapturedStderr();
    const std::string imageWarning =
        "WARNING - Did set iconImage when the iconType is set to IconType.font. The image will not be displayed.";
    std::size_t count = 0;
    for (auto at = log.find(imageWarning); at != std::string::npos; at = log.find(imageWarning, at + 1)) ++count;
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(log.find("iconText"), std::string::npos);
    EXPECT_EQ(field.iconImageView()->image(), image);  // in the hidden view all the same

    // Switching the type shows the image view.
    field.setIconType(IconType::image);
    EXPECT_FALSE(field.iconImageView()->isHidden());
    testing::internal::CaptureStderr();
    // In image mode, the text set warns and the image set does not, yet the label still stores
    // "#".
    field.setIconText("#");
    field.setIconImage(image);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("WARNING - Did set iconText when the iconType is set to IconType.image. The icon with the "
                       "specified text will not be displayed."),
              std::string::npos);
    EXPECT_EQ(log.find("iconImage"), std::string::npos);
    EXPECT_EQ(field.iconLabel()->text(), "#");
}

TEST_F(IconField, GlyphColourFollowsTheState) {
    FloatingLabelTextFieldWithIcon field(ui::Rect(0, 0, 300, 50));
    const QColor icon(Qt::darkCyan), selected(Qt::magenta);
    field.setIconColor(icon);
    EXPECT_TRUE(sameColor(field.iconLabel()->textColor(), icon));  // at once while idle
    // The selected colour stays unshown until the field is selected.
    field.setSelectedIconColor(selected);
    EXPECT_TRUE(sameColor(field.iconLabel()->textColor(), icon));
    field.setSelected(true);
    EXPECT_TRUE(sameColor(field.iconLabel()->textColor(), selected));
    field.setErrorMessage("");
    EXPECT_TRUE(sameColor(field.iconLabel()->textColor(), selected));  // an empty message is no error
    // The text error colour does not reach the glyph, which takes errorColor during an error.
    field.setTextErrorColor(QColor(Qt::yellow));
    field.setErrorMessage("mal");
    EXPECT_TRUE(sameColor(field.iconLabel()->textColor(), field.errorColor()));
    field.setEnabled(false);
    // Disabled overrides the error colour on the glyph.
    EXPECT_TRUE(sameColor(field.iconLabel()->textColor(), field.disabledColor()));
}

TEST_F(IconField, RectanglesLeaveRoomForTheIconInBothDirections) {
    for (const bool ltr : {true, false}) {
        FloatingLabelTextFieldWithIcon field(ui::Rect(0, 0, 300, 60));
        field.setIsLTRLanguage(ltr);
        // The base text rectangle is then x 10 and width 300 - 10 - 90 = 200.
        field.setTextInsets({0, 10, 0, 90});
        const ui::Rect bounds(0, 0, 300, 60);
        // The qualified calls read the base rectangles, without the icon's room.
        const ui::Rect text = field.FloatingLabelTextField::textRectForBounds(bounds);
        const ui::Rect editing = field.FloatingLabelTextField::editingRectForBounds(bounds);
        const ui::Rect placeholder = field.FloatingLabelTextField::placeholderRectForBounds(bounds);
        ASSERT_EQ(text.x(), 10);
        ASSERT_EQ(text.width(), 200);
        // The 24 points match the default icon width of 20 plus the left margin of 4. Left to
        // right, the area starts 24 later and keeps its right edge.
        const double shift = ltr ? 24 : 0;
        // Right to left the icon is on the right: every area keeps its start and loses 24 points.
        EXPECT_EQ(field.textRectForBounds(bounds), text.adjusted(shift, 0, shift - 24, 0)) << ltr;
        EXPECT_EQ(field.editingRectForBounds(bounds), editing.adjusted(shift, 0, shift - 24, 0)) << ltr;
        EXPECT_EQ(field.placeholderRectForBounds(bounds), placeholder.adjusted(shift, 0, shift - 24, 0)) << ltr;
        EXPECT_GE(field.textRectForBounds(bounds).x(), 0) << ltr;
    }
}

TEST_F(IconField, IconSitsAtTheLeadingEdgeAboveTheBottomMargin) {
    for (const bool ltr : {true, false}) {
        TwentySevenPointField field(ui::Rect(0, 0, 300, 50));
        field.setIsLTRLanguage(ltr);
        field.layoutSubviews();
        // x is 0 left to right and 300 - 20 = 280 right to left; y is 50 - 4 - 27 = 19.
        const ui::Rect expected(ltr ? 0 : 280, 19, 20, 27);
        EXPECT_EQ(field.iconLabel()->frame(), expected) << ltr;
        EXPECT_EQ(field.iconImageView()->frame(), expected) << ltr;
        // A margin of 10 gives 50 - 10 - 27 = 13, applied without another layout call.
        field.setIconMarginBottom(10);
        EXPECT_EQ(field.iconLabel()->frame().y(), 13) << ltr;
        EXPECT_EQ(field.iconImageView()->frame().y(), 13) << ltr;
    }
}

TEST_F(IconField, RotationTurnsBothViews) {
    FloatingLabelTextFieldWithIcon field(ui::Rect(0, 0, 300, 50));
    field.setIconRotationDegrees(90);
    // The 90 degrees set above are expected as a rotation of π/2 radians.
    const auto quarter = ui::AffineTransform::makeRotation(std::numbers::pi / 2);
    EXPECT_TRUE(field.iconLabel()->transform().isClose(quarter));
    EXPECT_TRUE(field.iconImageView()->transform().isClose(quarter));  // the hidden one too
    // The b entry of a rotation is the sine of its angle, which is 1 for a quarter turn.
    EXPECT_NEAR(field.iconLabel()->transform().b, 1, 1e-12);
}

}  // namespace
