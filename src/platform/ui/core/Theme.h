#pragma once

#include <QColor>
#include <QFont>

#include <span>
#include <string_view>

// The app's look as data: every theme colour, font and size is named once here and
// referred to by name everywhere else.
namespace ui::theme {

// A named colour; `hex` is "#RRGGBB" or "#AARRGGBB".
struct ColorToken {
    std::string_view name;
    std::string_view hex;
};

enum class Weight { regular, bold };

// A named font: the system family at a size in points.
struct FontToken {
    std::string_view name;
    double size;
    Weight weight;
};

// A named length in points.
struct SizeToken {
    std::string_view name;
    double points;
};

// Theme colours.
inline constexpr ColorToken accent{"accent", "#F96805"};
inline constexpr ColorToken navigationBar{"navigationBar", "#1F2124"};
inline constexpr ColorToken navigationBarDetails{"navigationBarDetails", "#212121"};
inline constexpr ColorToken nextEpisodeAlert{"nextEpisodeAlert", "#CC0000"};
inline constexpr ColorToken seasonsBackground{"seasonsBackground", "#343535"};
inline constexpr ColorToken screenBackground{"screenBackground", "#1F2124"};
inline constexpr ColorToken primaryText{"primaryText", "#FFFFFF"};
inline constexpr ColorToken secondaryText{"secondaryText", "#A0A0A0"};
inline constexpr ColorToken downloadAction{"downloadAction", "#00CC00"};
inline constexpr ColorToken posterBackground{"posterBackground", "#2C2E32"};

// System colours the screens name.
inline constexpr ColorToken white{"white", "#FFFFFF"};
inline constexpr ColorToken black{"black", "#000000"};
inline constexpr ColorToken gray{"gray", "#808080"};
inline constexpr ColorToken clear{"clear", "#00000000"};
inline constexpr ColorToken dimmedBackground{"dimmedBackground", "#B3000000"};
// The scroll indicator: a dark bar with a light edge, seen on dark and light content alike.
inline constexpr ColorToken scrollIndicator{"scrollIndicator", "#80000000"};
inline constexpr ColorToken scrollIndicatorEdge{"scrollIndicatorEdge", "#66FFFFFF"};
// Blur effects are drawn as veils without blurring what lies behind, so the veils are nearly
// opaque: text under a sheet or the loading overlay must not show through legibly.
inline constexpr ColorToken blurDark{"blurDark", "#F2101112"};

// The platform look of the stock controls.
inline constexpr ColorToken systemTint{"systemTint", "#007AFF"};
inline constexpr ColorToken destructiveAction{"destructiveAction", "#FF3B30"};
inline constexpr ColorToken plainText{"plainText", "#000000"};
inline constexpr ColorToken placeholderText{"placeholderText", "#999999"};
inline constexpr ColorToken detailText{"detailText", "#8E8E93"};
inline constexpr ColorToken cellBackground{"cellBackground", "#FFFFFF"};
inline constexpr ColorToken cellSelection{"cellSelection", "#D9D9D9"};
inline constexpr ColorToken cellSeparator{"cellSeparator", "#C8C7CC"};
inline constexpr ColorToken swipeActionNormal{"swipeActionNormal", "#C7C7CC"};
inline constexpr ColorToken swipeActionText{"swipeActionText", "#FFFFFF"};
inline constexpr ColorToken disclosureIndicator{"disclosureIndicator", "#C7C7CC"};
inline constexpr ColorToken tableBackground{"tableBackground", "#FFFFFF"};
inline constexpr ColorToken groupedTableBackground{"groupedTableBackground", "#EFEFF4"};
inline constexpr ColorToken sectionHeaderBackground{"sectionHeaderBackground", "#F7F7F7"};
inline constexpr ColorToken sectionHeaderText{"sectionHeaderText", "#6D6D72"};
inline constexpr ColorToken emptyTableText{"emptyTableText", "#AAAAAA"};
inline constexpr ColorToken progressTrack{"progressTrack", "#B6B6B6"};
inline constexpr ColorToken fieldBorder{"fieldBorder", "#CCCCCC"};
inline constexpr ColorToken fieldBackground{"fieldBackground", "#FFFFFF"};
inline constexpr ColorToken switchOn{"switchOn", "#4CD964"};
inline constexpr ColorToken switchTrackBorder{"switchTrackBorder", "#E5E5EA"};
inline constexpr ColorToken switchKnob{"switchKnob", "#FFFFFF"};
inline constexpr ColorToken switchKnobBorder{"switchKnobBorder", "#D0D0D0"};
inline constexpr ColorToken segmentSelectedText{"segmentSelectedText", "#FFFFFF"};
inline constexpr ColorToken disabledControl{"disabledControl", "#999999"};
inline constexpr ColorToken pickerSelectionBand{"pickerSelectionBand", "#12000000"};
inline constexpr ColorToken pickerChosenRow{"pickerChosenRow", "#000000"};
inline constexpr ColorToken pickerOtherRow{"pickerOtherRow", "#999999"};
// The ring around what has the keyboard focus (a picker with it takes the wheel).
inline constexpr ColorToken focusRing{"focusRing", "#007AFF"};
inline constexpr ColorToken searchBarBackground{"searchBarBackground", "#C9C9CE"};
inline constexpr ColorToken imageLoadingSpinner{"imageLoadingSpinner", "#999999"};
inline constexpr ColorToken activityIndicator{"activityIndicator", "#FFFFFF"};
inline constexpr ColorToken windowBackground{"windowBackground", "#000000"};
inline constexpr ColorToken viewBackground{"viewBackground", "#FFFFFF"};
inline constexpr ColorToken navigationTitleText{"navigationTitleText", "#FFFFFF"};
inline constexpr ColorToken blurLight{"blurLight", "#F0F5F5F5"};
inline constexpr ColorToken blurExtraLight{"blurExtraLight", "#F5FFFFFF"};
inline constexpr ColorToken layerBorder{"layerBorder", "#000000"};
inline constexpr ColorToken layerShadow{"layerShadow", "#000000"};
inline constexpr ColorToken systemAlertBackdrop{"systemAlertBackdrop", "#64000000"};
// What a system alert or sheet stands on, under its blur veil: opaque, so that nothing of the
// page shows through the panel whatever the veil's style.
inline constexpr ColorToken systemAlertSurface{"systemAlertSurface", "#000000"};
inline constexpr ColorToken systemAlertText{"systemAlertText", "#000000"};
// An action sheet's title and message: grey, readable on its light and on a darkened blur.
inline constexpr ColorToken systemSheetText{"systemSheetText", "#8F8F8F"};

// The alert-view kit.
inline constexpr ColorToken alertContent{"alertContent", "#FFFFFF"};
inline constexpr ColorToken alertBorder{"alertBorder", "#CCCCCC"};
inline constexpr ColorToken alertTitle{"alertTitle", "#4D4D4D"};
inline constexpr ColorToken alertMessage{"alertMessage", "#4D4D4D"};
inline constexpr ColorToken alertCircle{"alertCircle", "#FFFFFF"};
inline constexpr ColorToken alertButtonText{"alertButtonText", "#FFFFFF"};
inline constexpr ColorToken alertIconSymbol{"alertIconSymbol", "#FFFFFF"};
inline constexpr ColorToken alertDimmedBackground{"alertDimmedBackground", "#000000"};
inline constexpr ColorToken alertError{"alertError", "#C1272D"};
inline constexpr ColorToken alertSuccess{"alertSuccess", "#22B573"};
inline constexpr ColorToken alertWarning{"alertWarning", "#FFD110"};
inline constexpr ColorToken alertInfo{"alertInfo", "#2866BF"};
inline constexpr ColorToken alertNotice{"alertNotice", "#727375"};
inline constexpr ColorToken alertEdit{"alertEdit", "#A429FF"};
inline constexpr ColorToken alertWait{"alertWait", "#D62DA5"};
inline constexpr ColorToken alertQuestion{"alertQuestion", "#727375"};
// The ring around the button that Enter presses, on both kinds of alert.
inline constexpr ColorToken defaultButtonMark{"defaultButtonMark", "#4D4D4D"};
inline constexpr ColorToken systemDefaultButtonMark{"systemDefaultButtonMark", "#007AFF"};

// Fonts.
inline constexpr FontToken body{"body", 14, Weight::regular};
inline constexpr FontToken cellTitle{"cellTitle", 13, Weight::bold};
inline constexpr FontToken cellDetail{"cellDetail", 12, Weight::regular};
inline constexpr FontToken gridTitle{"gridTitle", 12, Weight::bold};
inline constexpr FontToken gridDetail{"gridDetail", 11, Weight::regular};
inline constexpr FontToken listSectionTitle{"listSectionTitle", 17, Weight::bold};
inline constexpr FontToken navigationTitle{"navigationTitle", 17, Weight::bold};
inline constexpr FontToken tabTitle{"tabTitle", 10, Weight::regular};
inline constexpr FontToken sectionHeader{"sectionHeader", 15, Weight::bold};
inline constexpr FontToken alertTitleFont{"alertTitleFont", 20, Weight::regular};
inline constexpr FontToken alertMessageFont{"alertMessageFont", 14, Weight::regular};
inline constexpr FontToken alertButtonFont{"alertButtonFont", 14, Weight::bold};
inline constexpr FontToken labelText{"labelText", 17, Weight::regular};
inline constexpr FontToken buttonTitle{"buttonTitle", 15, Weight::regular};
inline constexpr FontToken fieldText{"fieldText", 17, Weight::regular};
inline constexpr FontToken cellText{"cellText", 17, Weight::regular};
inline constexpr FontToken cellSubtitle{"cellSubtitle", 12, Weight::regular};
inline constexpr FontToken segmentTitle{"segmentTitle", 13, Weight::regular};
inline constexpr FontToken pickerRow{"pickerRow", 20, Weight::regular};
inline constexpr FontToken barButton{"barButton", 17, Weight::bold};
inline constexpr FontToken swipeActionTitle{"swipeActionTitle", 15, Weight::regular};
inline constexpr FontToken systemAlertTitle{"systemAlertTitle", 17, Weight::bold};
inline constexpr FontToken systemAlertMessage{"systemAlertMessage", 13, Weight::regular};
inline constexpr FontToken systemAlertAction{"systemAlertAction", 17, Weight::regular};
inline constexpr FontToken systemAlertCancel{"systemAlertCancel", 17, Weight::bold};
// The line of a tab bar's note band.
inline constexpr FontToken noteBandText{"noteBandText", 13, Weight::regular};

// Sizes.
inline constexpr SizeToken navigationBarHeight{"navigationBarHeight", 44};
inline constexpr SizeToken tabBarHeight{"tabBarHeight", 49};
inline constexpr SizeToken searchBarHeight{"searchBarHeight", 56};
inline constexpr SizeToken tableRowHeight{"tableRowHeight", 44};
inline constexpr SizeToken tableHeaderHeight{"tableHeaderHeight", 28};
inline constexpr SizeToken swipeActionWidth{"swipeActionWidth", 80};
inline constexpr SizeToken scrollIndicatorThickness{"scrollIndicatorThickness", 3};
inline constexpr SizeToken scrollIndicatorInset{"scrollIndicatorInset", 3};
inline constexpr SizeToken scrollIndicatorMinimumLength{"scrollIndicatorMinimumLength", 36};
inline constexpr SizeToken cellVerticalMargin{"cellVerticalMargin", 11};
inline constexpr SizeToken loadingIndicator{"loadingIndicator", 130};
inline constexpr SizeToken alertWindowWidth{"alertWindowWidth", 240};
inline constexpr SizeToken castButton{"castButton", 24};
inline constexpr SizeToken groupedSectionGap{"groupedSectionGap", 18};
inline constexpr SizeToken cellWidth{"cellWidth", 320};
inline constexpr SizeToken pickerRowHeight{"pickerRowHeight", 32};
inline constexpr SizeToken systemAlertWidth{"systemAlertWidth", 270};
inline constexpr SizeToken systemAlertButtonHeight{"systemAlertButtonHeight", 44};
inline constexpr SizeToken imageSpinnerSide{"imageSpinnerSide", 37};
inline constexpr SizeToken noteBandHeight{"noteBandHeight", 28};
inline constexpr SizeToken progressBarHeight{"progressBarHeight", 2};
inline constexpr SizeToken separatorThickness{"separatorThickness", 1};
inline constexpr SizeToken separatorInset{"separatorInset", 15};

QColor color(const ColorToken& token);
QFont font(const FontToken& token);
constexpr double size(const SizeToken& token) { return token.points; }

// Every named colour, for listing and checking the table.
std::span<const ColorToken* const> allColors();

}  // namespace ui::theme
