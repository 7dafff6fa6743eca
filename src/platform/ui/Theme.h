/*
 * Defines the app's named design tokens as compile-time constants: colours as hex strings, fonts
 * as a size and weight of the system family, and lengths in points. Each token carries its own
 * name next to its value, so it can be listed and reported by name. Screens refer to tokens and
 * turn them into Qt values through color and font. size needs no conversion and just returns the
 * points. allColors exposes colour tokens as pointers for listing and checking.
 */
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
    // A view of a string literal, so the token stays constexpr and the text lives for the whole
    // program.
    std::string_view name;
    // Two hex digits per channel after the '#'; in the eight-digit form the first pair is alpha.
    std::string_view hex;
};

// Only these two weights can be expressed.
enum class Weight { regular, bold };

// A named font: the system family at a size in points.
struct FontToken {
    std::string_view name;
    // Size in points, for example 14 for body.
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

// System colours the screens name.
inline constexpr ColorToken white{"white", "#FFFFFF"};
inline constexpr ColorToken black{"black", "#000000"};
inline constexpr ColorToken gray{"gray", "#808080"};
inline constexpr ColorToken clear{"clear", "#00000000"};
inline constexpr ColorToken dimmedBackground{"dimmedBackground", "#B3000000"};
inline constexpr ColorToken blurDark{"blurDark", "#D9101112"};

// The alert-view kit.
inline constexpr ColorToken alertContent{"alertContent", "#FFFFFF"};
inline constexpr ColorToken alertBorder{"alertBorder", "#CCCCCC"};
inline constexpr ColorToken alertTitle{"alertTitle", "#4D4D4D"};
inline constexpr ColorToken alertMessage{"alertMessage", "#4D4D4D"};
inline constexpr ColorToken alertCircle{"alertCircle", "#FFFFFF"};
inline constexpr ColorToken alertButtonText{"alertButtonText", "#FFFFFF"};
inline constexpr ColorToken alertError{"alertError", "#C1272D"};
inline constexpr ColorToken alertSuccess{"alertSuccess", "#22B573"};
inline constexpr ColorToken alertWarning{"alertWarning", "#FFD110"};
inline constexpr ColorToken alertInfo{"alertInfo", "#2866BF"};
inline constexpr ColorToken alertNotice{"alertNotice", "#727375"};
inline constexpr ColorToken alertEdit{"alertEdit", "#A429FF"};
inline constexpr ColorToken alertWait{"alertWait", "#D62DA5"};
inline constexpr ColorToken alertQuestion{"alertQuestion", "#727375"};

// Fonts.
inline constexpr FontToken body{"body", 14, Weight::regular};
inline constexpr FontToken cellTitle{"cellTitle", 13, Weight::bold};
inline constexpr FontToken cellDetail{"cellDetail", 12, Weight::regular};
inline constexpr FontToken navigationTitle{"navigationTitle", 17, Weight::bold};
inline constexpr FontToken tabTitle{"tabTitle", 10, Weight::regular};
inline constexpr FontToken sectionHeader{"sectionHeader", 15, Weight::bold};
inline constexpr FontToken alertTitleFont{"alertTitleFont", 20, Weight::regular};
inline constexpr FontToken alertMessageFont{"alertMessageFont", 14, Weight::regular};
inline constexpr FontToken alertButtonFont{"alertButtonFont", 14, Weight::bold};

// Sizes.
inline constexpr SizeToken navigationBarHeight{"navigationBarHeight", 44};
inline constexpr SizeToken tabBarHeight{"tabBarHeight", 49};
inline constexpr SizeToken searchBarHeight{"searchBarHeight", 56};
inline constexpr SizeToken tableRowHeight{"tableRowHeight", 44};
inline constexpr SizeToken tableHeaderHeight{"tableHeaderHeight", 28};
inline constexpr SizeToken loadingIndicator{"loadingIndicator", 130};
inline constexpr SizeToken alertWindowWidth{"alertWindowWidth", 240};
inline constexpr SizeToken castButton{"castButton", 24};

// Convert a token to its Qt value.
QColor color(const ColorToken& token);
QFont font(const FontToken& token);
inline double size(const SizeToken& token) { return token.points; }

// Every named colour, for listing and checking the table.
std::span<const ColorToken* const> allColors();

}  // namespace ui::theme
