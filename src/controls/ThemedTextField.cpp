/*
 * Applies the app's field theme once, from the constructor: a fixed height, plus fonts and colours
 * for the text, underline, title and errors.
 */
#include "controls/ThemedTextField.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/core/SystemColors.h"

namespace {

constexpr double kFieldHeight = 60;
constexpr double kFontSize = 18;

}  // namespace

// setup is virtual, but a call from a constructor runs this class's version.
ThemedTextField::ThemedTextField(const ui::Rect& frame) : FloatingLabelTextField(frame) { setup(); }

QColor ThemedTextField::accentColor() { return QColor::fromRgbF(0, 221.0f / 256, 238.0f / 256, 1); }

void ThemedTextField::setup() {
    const QColor accent = accentColor();
    const ui::Rect current = frame();
    setFrame(ui::Rect(current.x(), current.y(), current.width(), kFieldHeight));
    setFont(ui::systemFont(kFontSize));
    // The placeholder takes the point size of the font set just above, in italics.
    setPlaceholderFont(ui::italicSystemFont(ui::pointSize(font())));
    setErrorColor(ui::systemColor::red());
    setTextColor(ui::systemColor::white());
    setSelectedLineColor(accent);
    setLineColor(ui::systemColor::white());
    setTitleColor(ui::systemColor::white());
    setSelectedTitleColor(accent);
}
