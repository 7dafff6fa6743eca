/*
 * Turns theme tokens into Qt values. Colours are parsed from their hex text, and fonts are made
 * from the system font at the token's size and weight. A static table of colour-token pointers
 * serves listing. The table is built once, on the first call, and the returned span points into it
 * for the rest of the run.
 */
#include "platform/ui/core/Theme.h"

#include "platform/ui/core/Font.h"

#include <array>

namespace ui::theme {

QColor color(const ColorToken& token) {
    // The string_view carries no terminator, so its length is passed explicitly. QColor reads both
    // "#RRGGBB" and "#AARRGGBB" from such text.
    return QColor(QString::fromLatin1(token.hex.data(), static_cast<qsizetype>(token.hex.size())));
}

QFont font(const FontToken& token) {
    // Only Weight::bold gives the bold font; every other weight gives the regular one.
    return token.weight == Weight::bold ? boldSystemFont(token.size) : systemFont(token.size);
}

std::span<const ColorToken* const> allColors() {
    // A token appears here only if it is written into this list; declaring it in Theme.h does not
    // add it. As a function-local static, the list is initialised once even if several threads
    // make the first call at the same time.
    static const std::array list{
        &accent, &navigationBar, &navigationBarDetails, &nextEpisodeAlert, &seasonsBackground,
        &screenBackground, &primaryText, &secondaryText, &downloadAction, &posterBackground, &white, &black, &gray,
        &clear, &dimmedBackground, &scrollIndicator, &scrollIndicatorEdge, &blurDark, &systemTint, &destructiveAction, &plainText,
        &placeholderText, &detailText, &cellBackground, &cellSelection, &cellSeparator,
        &disclosureIndicator, &tableBackground, &groupedTableBackground, &sectionHeaderBackground,
        &sectionHeaderText, &emptyTableText, &progressTrack, &fieldBorder, &fieldBackground,
        &switchOn, &switchTrackBorder, &switchKnob, &switchKnobBorder, &segmentSelectedText,
        &disabledControl, &pickerSelectionBand, &pickerChosenRow, &pickerOtherRow, &focusRing,
        &searchBarBackground, &imageLoadingSpinner, &activityIndicator, &windowBackground,
        &viewBackground, &navigationTitleText, &blurLight, &blurExtraLight, &layerBorder,
        &layerShadow, &systemAlertBackdrop, &systemAlertText, &systemSheetText, &alertContent, &alertBorder,
        &alertTitle, &alertMessage, &alertCircle, &alertButtonText, &alertIconSymbol,
        &alertDimmedBackground, &alertError, &alertSuccess, &alertWarning, &alertInfo, &alertNotice,
        &alertEdit, &alertWait, &alertQuestion, &defaultButtonMark, &systemDefaultButtonMark};
    // The array of pointers converts to a span of const pointers that views the static storage
    // without copying it.
    return list;
}

}  // namespace ui::theme
