/*
 * Tests for FloatingLabelTextField, a text field with a title label above and an underline view
 * below, and for its ThemedTextField subclass. Each test makes a new field, either through the
 * fixture or through a subclass that fixes the title band at 16 points so expected frames are
 * whole numbers. It then drives the field through setters, responder changes, editing events and
 * the fixture's advance clock, and reads back colours, texts, frames and alpha. Model alpha
 * changes at once, while presentationAlpha follows the fade, so the animated checks step the clock
 * between reads.
 */
#include "ControlsTestKit.h"

#include "controls/FloatingLabelTextField.h"
#include "controls/ThemedTextField.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/SystemColors.h"

#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

namespace {

using controlstest::sameColor;
namespace sc = ui::systemColor;

// Shared fixture; makeField gives a 300 by 60 field, the frame the expected rectangles in these
// tests are worked from.
class FloatingLabel : public controlstest::ControlsTest {
protected:
    // The bottom edge at 60 is why the resting underline is expected at y 59 with height 1.
    std::unique_ptr<FloatingLabelTextField> makeField(ui::Rect frame = ui::Rect(0, 0, 300, 60)) {
        return std::make_unique<FloatingLabelTextField>(frame);
    }
};

// A field whose title band is a round 16 points, so frames can be read off directly.
class SixteenPointBandField : public FloatingLabelTextField {
public:
    using FloatingLabelTextField::FloatingLabelTextField;
    // The hidden title then sits one band lower, at y 16, and the shown title at y 0. The tests
    // from the fade test onward read frames off this value.
    double titleLabelHeight() const override { return 16; }
};

TEST_F(FloatingLabel, NewFieldHasItsDocumentedDefaults) {
    auto field = makeField();
    EXPECT_TRUE(field->isLTRLanguage());
    EXPECT_DOUBLE_EQ(field->titleFadeInDuration(), 0.2);
    EXPECT_DOUBLE_EQ(field->titleFadeOutDuration(), 0.3);
    EXPECT_FALSE(field->textColor().has_value());
    EXPECT_TRUE(sameColor(field->placeholderColor(), sc::lightGray()));
    EXPECT_FALSE(field->placeholderFont().has_value());
    EXPECT_DOUBLE_EQ(ui::pointSize(field->titleFont()), 13);
    EXPECT_TRUE(sameColor(field->titleColor(), sc::gray()));
    EXPECT_TRUE(sameColor(field->lineColor(), sc::lightGray()));
    EXPECT_TRUE(sameColor(field->errorColor(), sc::red()));
    // None of the three per-part error colours is set, so an error falls back to errorColor for
    // every part, as the colours test shows.
    EXPECT_FALSE(field->lineErrorColor() || field->textErrorColor() || field->titleErrorColor());
    // The disabled colour is a fixed grey built from float channels, not a system colour.
    EXPECT_TRUE(sameColor(field->disabledColor(), QColor::fromRgbF(0.88f, 0.88f, 0.88f, 1)));
    EXPECT_TRUE(sameColor(field->selectedTitleColor(), sc::blue()));
    EXPECT_TRUE(sameColor(field->selectedLineColor(), sc::black()));
    ASSERT_NE(field->titleLabel(), nullptr);
    ASSERT_NE(field->lineView(), nullptr);
    EXPECT_EQ(field->titleLabel()->superview(), field.get());
    EXPECT_EQ(field->lineView()->superview(), field.get());
    // The title starts invisible because the field has no text yet.
    EXPECT_DOUBLE_EQ(field->titleLabel()->alpha(), 0);
    EXPECT_FALSE(field->lineView()->isUserInteractionEnabled());
    EXPECT_EQ(field->borderStyle(), ui::BorderStyle::none);
    // The default formatter upper-cases accented letters too, so í becomes Í.
    EXPECT_EQ(field->titleFormatter()("película"), "PELÍCULA");
    // The underline rests on the bottom edge at its resting thickness, in the line colour.
    EXPECT_EQ(field->lineView()->frame(), ui::Rect(0, 59, 300, 1));
    EXPECT_TRUE(sameColor(field->lineView()->backgroundColor(), sc::lightGray()));
}

// Both thicknesses are in points and scale inversely with the screen scale: at scale 3, resting is
// 2/3 and active is 4/3. At scale 1 they are 2 and 4.
TEST_F(FloatingLabel, LineThicknessIsTwoDevicePixels) {
    struct Case { double scale, resting, active; };
    for (const Case c : {Case{1, 2, 4}, Case{2, 1, 2}, Case{3, 2.0 / 3, 4.0 / 3}}) {
        // The scale is set before each field is made, so each case reads a field created under its
        // own scale.
        ui::setMainScreenScale(c.scale);
        auto field = makeField();
        EXPECT_DOUBLE_EQ(field->lineHeight(), c.resting) << "scale " << c.scale;
        EXPECT_DOUBLE_EQ(field->selectedLineHeight(), c.active) << "scale " << c.scale;
    }
}

TEST_F(FloatingLabel, ColoursFollowTheState) {
    auto field = makeField();
    field->setTextColor(sc::white());
    // These are captured before any state change, so the normal state is compared against the
    // defaults.
    const QColor title = field->titleColor(), line = field->lineColor();
    auto shown = [&] {
        // The base ui::TextField::textColor is called to read the colour actually shown. The
        // field's own textColor returns the caller's stored optional, as the disabled check below
        // relies on. Index 0 is text, 1 is line and 2 is title.
        return std::vector<QColor>{field->ui::TextField::textColor(), field->lineView()->backgroundColor(),
                                   field->titleLabel()->textColor()};
    };
    auto expect = [&](const std::vector<QColor>& want, const char* state) {
        const auto got = shown();
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(sameColor(got[i], want[i])) << state << " element " << i;
    };
    expect({sc::white(), line, title}, "normal");

    // Highlight recolours only the title. The line keeps its colour and its resting thickness.
    field->setHighlighted(true);
    expect({sc::white(), line, field->selectedTitleColor()}, "highlighted");
    EXPECT_EQ(field->lineView()->frame().height(), field->lineHeight());
    field->setHighlighted(false);

    // Selection recolours both the line and the title, and thickens the line to
    // selectedLineHeight.
    field->setSelected(true);
    expect({sc::white(), field->selectedLineColor(), field->selectedTitleColor()}, "selected");
    EXPECT_EQ(field->lineView()->frame().height(), field->selectedLineHeight());

    // A non-empty error turns all three parts red through errorColor. The field stays selected
    // from the step above.
    field->setErrorMessage("Usuario incorrecto");
    expect({sc::red(), sc::red(), sc::red()}, "error, selected");
    // A title error colour replaces the red on the title alone.
    field->setTitleErrorColor(QColor(Qt::magenta));
    expect({sc::red(), sc::red(), QColor(Qt::magenta)}, "error with its own title colour");
    // The error does not thicken the line: selection does.
    EXPECT_EQ(field->lineView()->frame().height(), field->selectedLineHeight());

    // Disabled wins over the error for all three colours, yet the title still shows the error
    // message, upper-cased.
    field->setEnabled(false);
    expect({field->disabledColor(), field->disabledColor(), field->disabledColor()}, "disabled with error");
    EXPECT_EQ(field->titleLabel()->text(), "USUARIO INCORRECTO");
    // The caller's colour is kept for later, not the one shown.
    ASSERT_TRUE(field->textColor().has_value());
    EXPECT_TRUE(sameColor(*field->textColor(), sc::white()));

    field->setEnabled(true);
    // An empty message counts as no error. The colours return to the selected state, because the
    // field is still selected.
    field->setErrorMessage("");
    EXPECT_FALSE(field->hasErrorText());
    expect({sc::white(), field->selectedLineColor(), field->selectedTitleColor()}, "empty error, selected");
}

TEST_F(FloatingLabel, TitleTextPicksErrorSelectedTitleTitleOrPlaceholder) {
    auto field = makeField();
    auto titleText = [&] { return field->titleLabel()->text(); };
    // With only a placeholder, the title shows the placeholder text.
    field->setPlaceholder("Usuario");
    EXPECT_EQ(titleText(), "USUARIO");
    field->setTitle("nombre");
    EXPECT_EQ(titleText(), "NOMBRE");
    field->setSelectedTitle("escribe tu nombre");
    EXPECT_EQ(titleText(), "NOMBRE");  // not editing or selected
    // The selected title is used only once the field is selected.
    field->setSelected(true);
    EXPECT_EQ(titleText(), "ESCRIBE TU NOMBRE");
    // An empty selected title differs from nullopt: the empty one is shown, while nullopt falls
    // back to the title.
    field->setSelectedTitle(std::string());  // an empty selected title is still shown
    EXPECT_EQ(titleText(), "");
    field->setSelectedTitle(std::nullopt);
    EXPECT_EQ(titleText(), "NOMBRE");
    field->setTitle(std::nullopt);
    EXPECT_EQ(titleText(), "USUARIO");
    // With neither title nor placeholder text, the title label is empty.
    field->setPlaceholder("");
    EXPECT_EQ(titleText(), "");
    // An error wins over every other text, even while the field is selected.
    field->setErrorMessage("sin conexión");
    EXPECT_EQ(titleText(), "SIN CONEXIÓN");

    // A new formatter shows at the next refresh, not before.
    field->setTitleFormatter([](const std::string& text) { return "<" + text + ">"; });
    EXPECT_EQ(titleText(), "SIN CONEXIÓN");
    // Setting a title forces a refresh. The error still wins, so the new formatter wraps the error
    // text, in its stored case.
    field->setTitle("t");
    EXPECT_EQ(titleText(), "<sin conexión>");
    // The stored texts keep their letters.
    EXPECT_EQ(field->errorMessage(), std::optional<std::string>("sin conexión"));
}

TEST_F(FloatingLabel, TitleFadesInWithTheFirstCharacterAndOutWithTheLast) {
    auto field = std::make_unique<SixteenPointBandField>(ui::Rect(0, 0, 300, 60));
    field->setPlaceholder("Contraseña");
    // Becoming first responder with no text leaves the title hidden; advancing 500 ms outlasts any
    // fade.
    field->becomeFirstResponder();
    advance(500);
    // Editing an empty field keeps the title hidden.
    EXPECT_DOUBLE_EQ(field->titleLabel()->alpha(), 0);

    // The text is set on the underlying editor, and editingChanged is then sent, which is the
    // event the field reacts to here.
    field->editor()->setText("a");
    field->sendActions(ui::ControlEvent::editingChanged);
    EXPECT_DOUBLE_EQ(field->titleLabel()->alpha(), 1);  // model value, final at once
    // The shown title takes the top band, at y 0.
    EXPECT_EQ(field->titleLabel()->frame(), ui::Rect(0, 0, 300, 16));
    // After 100 of the 200 ms, the presented alpha is strictly between 0 and 1.
    advance(100);
    const double halfway = field->titleLabel()->presentationAlpha();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1);
    advance(150);  // the fade-in takes 0.2 s
    EXPECT_DOUBLE_EQ(field->titleLabel()->presentationAlpha(), 1);

    field->editor()->setText("");
    field->sendActions(ui::ControlEvent::editingChanged);
    EXPECT_DOUBLE_EQ(field->titleLabel()->alpha(), 0);
    // The hidden title drops one band, to y 16, as its model frame changes at once.
    EXPECT_EQ(field->titleLabel()->frame(), ui::Rect(0, 16, 300, 16));
    // 250 ms is still inside the 300 ms fade-out; at 350 ms the fade has ended.
    advance(250);
    EXPECT_GT(field->titleLabel()->presentationAlpha(), 0);  // the fade-out takes 0.3 s
    advance(100);
    EXPECT_DOUBLE_EQ(field->titleLabel()->presentationAlpha(), 0);
}

TEST_F(FloatingLabel, TitleVisibilityRequest) {
    auto field = makeField();
    int calls = 0;
    bool finished = false;
    // The arguments are visible, animated and completion. Asking for the state already shown does
    // nothing and never runs the completion.
    field->setTitleVisibility(false, false, [&](bool f) { ++calls; finished = f; });
    EXPECT_EQ(calls, 0);  // already so: nothing, no completion
    // An unanimated change runs the completion once, before returning, with true.
    field->setTitleVisibility(true, false, [&](bool f) { ++calls; finished = f; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(finished);
    EXPECT_DOUBLE_EQ(field->titleLabel()->alpha(), 1);

    // Text keeps the title shown whatever the request says.
    field->setText("abc");
    // An animated hide request while text is present still runs its completion once the clock
    // passes, but the title stays at alpha 1.
    field->setTitleVisibility(false, true, [&](bool) { ++calls; });
    advance(400);
    EXPECT_EQ(calls, 2);
    EXPECT_DOUBLE_EQ(field->titleLabel()->alpha(), 1);
    // Clearing the text through setText hides the title in the model at once.
    field->setText("");
    EXPECT_DOUBLE_EQ(field->titleLabel()->alpha(), 0);
}

TEST_F(FloatingLabel, FramesAndRectanglesUseOnlyTheBoundsSize) {
    auto field = std::make_unique<SixteenPointBandField>(ui::Rect(0, 0, 300, 60));
    // Fixing both heights keeps the expected frames independent of the screen scale.
    field->setLineHeight(1);
    field->setSelectedLineHeight(2);
    // The second bounds has an offset origin but gives the same rectangles, since only the size is
    // used.
    for (const ui::Rect bounds : {ui::Rect(0, 0, 300, 60), ui::Rect(10, 20, 300, 60)}) {
        EXPECT_EQ(field->titleLabelFrame(bounds, true), ui::Rect(0, 0, 300, 16));
        EXPECT_EQ(field->titleLabelFrame(bounds, false), ui::Rect(0, 16, 300, 16));
        // Resting line: 60 - 1 = 59. Active line: 60 - 2 = 58, with height 2.
        EXPECT_EQ(field->lineViewFrame(bounds, false), ui::Rect(0, 59, 300, 1));
        EXPECT_EQ(field->lineViewFrame(bounds, true), ui::Rect(0, 58, 300, 2));
        // Placeholder: y is the 16-point band, and the height is 60 - 16 - 2 = 42, which leaves
        // the active line free.
        EXPECT_EQ(field->placeholderRectForBounds(bounds), ui::Rect(0, 16, 300, 42));
    }
    // The text area keeps the active line free whatever the state, and starts where the
    // field's own text rectangle starts (here inset 30 on each side).
    field->setTextInsets({0, 30, 0, 30});
    const ui::Rect bounds(0, 0, 300, 60);
    // x is 30 and the width is 300 - 30 - 30 = 240; the vertical extent is the same 16 and 42 as
    // the placeholder.
    EXPECT_EQ(field->textRectForBounds(bounds), ui::Rect(30, 16, 240, 42));
    EXPECT_EQ(field->editingRectForBounds(bounds), ui::Rect(30, 16, 240, 42));
    // The placeholder rectangle ignores the text insets and keeps the full width.
    EXPECT_EQ(field->placeholderRectForBounds(bounds), ui::Rect(0, 16, 300, 42));
    // The editor sits in the text rectangle.
    field->layoutSubviews();
    EXPECT_EQ(field->editor()->geometry(), QRect(30, 16, 240, 42));

    field->setFont(ui::systemFont(18));
    // The text area height is the font's line height plus 7. The line height exceeds the 18-point
    // size, so the result is above 25.
    EXPECT_DOUBLE_EQ(field->textAreaHeight(), ui::lineHeight(field->font()) + 7);
    EXPECT_GT(field->textAreaHeight(), 18 + 7);
    // The intrinsic height is band plus text area, and the intrinsic width is the current frame
    // width, as the resize below shows.
    EXPECT_EQ(field->intrinsicContentSize(), ui::Size(300, 16 + field->textAreaHeight()));
    field->setFrame(ui::Rect(0, 0, 200, 60));
    EXPECT_EQ(field->intrinsicContentSize().width(), 200);
}

TEST_F(FloatingLabel, LayoutPlacesTitleAndLineForTheState) {
    auto field = std::make_unique<SixteenPointBandField>(ui::Rect(0, 0, 300, 60));
    // Idle and empty: title in the hidden position and a resting line.
    field->layoutSubviews();
    EXPECT_EQ(field->titleLabel()->frame(), ui::Rect(0, 16, 300, 16));
    EXPECT_EQ(field->lineView()->frame(), ui::Rect(0, 59, 300, 1));
    field->setText("x");
    // With text and first responder, the next layout raises the title and gives the thick line in
    // the selected colour.
    field->becomeFirstResponder();
    field->layoutSubviews();
    EXPECT_EQ(field->titleLabel()->frame(), ui::Rect(0, 0, 300, 16));
    EXPECT_EQ(field->lineView()->frame(), ui::Rect(0, 58, 300, 2));
    EXPECT_TRUE(sameColor(field->lineView()->backgroundColor(), field->selectedLineColor()));
    // Resigning restores the resting line without another layoutSubviews call.
    field->resignFirstResponder();
    EXPECT_EQ(field->lineView()->frame(), ui::Rect(0, 59, 300, 1));
}

TEST_F(FloatingLabel, InterfaceBuilderPreviewShowsTheActiveLayout) {
    auto field = std::make_unique<SixteenPointBandField>(ui::Rect(0, 0, 300, 60));
    // The preview marks the field selected, so layout uses the active frames.
    field->prepareForInterfaceBuilder();
    field->layoutSubviews();
    EXPECT_TRUE(field->isSelected());
    EXPECT_EQ(field->titleLabel()->frame(), ui::Rect(0, 0, 300, 16));
    EXPECT_EQ(field->lineView()->frame(), ui::Rect(0, 58, 300, 2));
    advance(500);
    // Alpha still follows text and error, not selection, so the empty preview keeps its title
    // hidden.
    EXPECT_DOUBLE_EQ(field->titleLabel()->alpha(), 0);  // empty, no error: still hidden
}

TEST_F(FloatingLabel, RightToLeftAlignsTextAndTitleRight) {
    // The direction is set before the field is made, and the new field then reports right-to-left.
    ui::setUserInterfaceLayoutDirection(ui::LayoutDirection::rightToLeft);
    auto field = makeField();
    EXPECT_FALSE(field->isLTRLanguage());
    EXPECT_EQ(field->textAlignment(), ui::TextAlignment::right);
    EXPECT_EQ(field->titleLabel()->textAlignment(), ui::TextAlignment::right);
    // Overriding the language flag realigns both the editor text and the title at once.
    field->setIsLTRLanguage(true);
    EXPECT_EQ(field->textAlignment(), ui::TextAlignment::left);
    EXPECT_EQ(field->titleLabel()->textAlignment(), ui::TextAlignment::left);
}

TEST_F(FloatingLabel, PlaceholderTakesItsFontAndTheColourOfTheState) {
    auto field = makeField();
    field->setFont(ui::systemFont(18));
    field->setPlaceholderColor(QColor(Qt::darkGreen));  // no placeholder text: nothing to style
    EXPECT_FALSE(field->attributedPlaceholder().has_value());
    field->setPlaceholder("Captcha");
    auto placeholder = field->attributedPlaceholder();
    ASSERT_TRUE(placeholder.has_value());
    EXPECT_EQ(placeholder->string, "Captcha");
    // With no placeholder font set, the placeholder uses the field's font.
    EXPECT_EQ(placeholder->attributes.font, field->font());
    EXPECT_TRUE(sameColor(*placeholder->attributes.foregroundColor, QColor(Qt::darkGreen)));
    // Once set, placeholderFont replaces that font.
    field->setPlaceholderFont(ui::italicSystemFont(12));
    EXPECT_TRUE(field->attributedPlaceholder()->attributes.font->italic());
    // Disabling recolours the placeholder to disabledColor too.
    field->setEnabled(false);
    EXPECT_TRUE(sameColor(*field->attributedPlaceholder()->attributes.foregroundColor, field->disabledColor()));
}

TEST_F(FloatingLabel, SecureEntryHidesTheTextAndPutsTheCaretAtTheEnd) {
    auto field = makeField();
    field->setText("s3creto");
    field->setSelectedTextRange({1, 1});
    ASSERT_EQ(field->selectedTextRange(), (ui::TextRange{1, 1}));
    // Switching to secure entry moves the caret to the end, at 7, the length of "s3creto".
    field->setSecureTextEntry(true);
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(field->selectedTextRange(), (ui::TextRange{7, 7}));
    EXPECT_EQ(field->text(), "s3creto");
    // The editor shows masked characters, while text() still returns the plain string.
    EXPECT_EQ(field->editor()->displayText().indexOf("s3creto"), -1);
    field->setSelectedTextRange({2, 2});
    // Switching back also moves the caret to the end, whatever range was set before.
    field->setSecureTextEntry(false);
    EXPECT_EQ(field->selectedTextRange(), (ui::TextRange{7, 7}));
    EXPECT_EQ(field->editor()->displayText(), "s3creto");
}

TEST_F(FloatingLabel, HighlightIsItsOwnStoredFlag) {
    auto field = makeField();
    field->setHighlighted(true);
    EXPECT_TRUE(field->isHighlighted());
    // The base Control flag and state stay unchanged; only the field's own flag moves.
    EXPECT_FALSE(field->ui::Control::isHighlighted());
    EXPECT_EQ(field->state(), ui::ControlState::normal);  // the control's own state is untouched
    field->setHighlighted(false);
    EXPECT_FALSE(field->isHighlighted());
}

// ---- the themed field --------------------------------------------------------------------

TEST_F(FloatingLabel, ThemedFieldTakesTheAppTheme) {
    ThemedTextField field(ui::Rect(20, 100, 280, 40));
    // The themed field keeps the given origin and width but forces its height to 60.
    EXPECT_EQ(field.frame(), ui::Rect(20, 100, 280, 60));
    EXPECT_DOUBLE_EQ(ui::pointSize(field.font()), 18);
    ASSERT_TRUE(field.placeholderFont().has_value());
    EXPECT_TRUE(field.placeholderFont()->italic());
    // The placeholder is italic at the same 18 points as the text font.
    EXPECT_DOUBLE_EQ(ui::pointSize(*field.placeholderFont()), 18);
    EXPECT_TRUE(sameColor(field.errorColor(), sc::red()));
    EXPECT_TRUE(sameColor(*field.textColor(), sc::white()));
    EXPECT_TRUE(sameColor(field.lineColor(), sc::white()));
    EXPECT_TRUE(sameColor(field.titleColor(), sc::white()));
    // One accent colour serves both the selected line and the selected title.
    const QColor accent = field.selectedLineColor();
    EXPECT_EQ(accent, field.selectedTitleColor());
    // Colours hold 16 bits per channel.
    constexpr double channel = 1.0 / 65535;
    EXPECT_NEAR(accent.redF(), 0, channel);
    EXPECT_NEAR(accent.greenF(), 0.86328125, channel);
    EXPECT_NEAR(accent.blueF(), 0.9296875, channel);
    EXPECT_NEAR(accent.alphaF(), 1, channel);

    // Idle: white underline and title; editing: the accent.
    field.setText("usuario");
    // Text alone, without editing, keeps the idle white.
    EXPECT_TRUE(sameColor(field.lineView()->backgroundColor(), sc::white()));
    EXPECT_TRUE(sameColor(field.titleLabel()->textColor(), sc::white()));
    // Becoming first responder is enough to switch both the line and the title to the accent.
    field.becomeFirstResponder();
    EXPECT_TRUE(sameColor(field.lineView()->backgroundColor(), accent));
    EXPECT_TRUE(sameColor(field.titleLabel()->textColor(), accent));
    // An error shows in red, as the title's text.
    field.setErrorMessage("Captcha incorrecto");
    EXPECT_TRUE(sameColor(field.lineView()->backgroundColor(), sc::red()));
    EXPECT_TRUE(sameColor(field.titleLabel()->textColor(), sc::red()));
    EXPECT_EQ(field.titleLabel()->text(), "CAPTCHA INCORRECTO");
}

}  // namespace
