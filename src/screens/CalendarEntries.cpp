/*
 * Pure helpers that turn pieces of a calendar entry into what the screens use: a palette colour by
 * index, a slug from an address, a series name from a title, a day and its key from a start
 * instant, and a dot's colour as a QColor or as Spanish words. They share no state except the
 * palette, which is built on its first call and kept for the process.
 */
#include "screens/CalendarEntries.h"

#include "support/HexColor.h"

#include <QDateTime>

#include <sstream>
#include <vector>

namespace calendar {

const std::array<std::string, 16>& palette() {
    static const std::array<std::string, 16> colors = {
        "#F44336", "#607D8B", "#9C27B0", "#9E9E9E", "#03A9F4", "#00BCD4", "#FF5722", "#673AB7",
        "#FF9800", "#3F51B5", "#CDDC39", "#2196F3", "#009688", "#795548", "#4CAF50", "#000000",
    };
    return colors;
}

// Wraps by modulo, so index 17 of the sixteen colours gives index 1, and no index can run past the
// array.
const std::string& paletteColor(std::size_t index) { return palette()[index % palette().size()]; }

std::string slugFromUrl(std::string_view url) {
    const auto slash = url.rfind('/');
    // Without a "/" the whole address is the slug; with one, only what follows the last one, so
    // "a/b/c" gives "c".
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string seriesNameFromTitle(std::string_view title) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // Splits on every single space: two spaces in a row give an empty word between them, and a
    // title without spaces gives one word, so the list is never empty when the last word is
    // dropped.
    while (true) {
        const auto blank = title.find(' ', start);
        words.push_back(title.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
        if (blank == std::string_view::npos) break;
        start = blank + 1;
    }
    // Drops the last word (the "7x01" of "Reino de Ceniza 7x01"); the others are joined again with
    // single spaces.
    words.pop_back();
    std::string name;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) name += ' ';
        name += words[i];
    }
    return name;
}

// Every lookup of a day's entries compares keys made here, so a change to this format changes them
// all together.
std::string dayKey(const QDate& date) { return date.toString(QStringLiteral("dd MM yyyy")).toStdString(); }

QDate dayOfStart(std::int64_t startMilliseconds, const QTimeZone& zone) {
    // The instant is placed in `zone` before the date is taken, so an entry near midnight UTC can
    // fall on the day before or after, depending on the zone.
    return QDateTime::fromMSecsSinceEpoch(startMilliseconds, zone).date();
}

std::string colorWords(const QColor& color) {
    const QColor hsl = color.toHsl();
    const double lightness = hsl.lightnessF();
    const double saturation = hsl.hslSaturationF();
    // Very dark and very light colours are named by lightness alone, before saturation or hue is
    // looked at.
    if (lightness < 0.12) return "negro";
    if (lightness > 0.92) return "blanco";
    std::string name;
    // Low saturation means grey whatever the hue, which also covers colours Qt gives no hue at
    // all.
    if (saturation < 0.15) {
        name = "gris";
    } else {
        // Hue bands of the names a person gives a colour.
        const int hue = hsl.hslHue();
        static constexpr struct {
            int below;
            const char* name;
        } kHues[] = {{15, "rojo"}, {40, "naranja"}, {65, "amarillo"}, {160, "verde"}, {195, "turquesa"},
                     {255, "azul"}, {290, "morado"}, {335, "rosa"}, {361, "rojo"}};
        // The first band whose bound is above the hue names it: hue 200 passes 195 and stops at
        // 255, giving "azul"; hues from 335 up wrap back to "rojo".
        for (const auto& band : kHues)
            if (hue < band.below) {
                name = band.name;
                break;
            }
    }
    // The suffix depends only on lightness, whichever base name was chosen, so a grey of lightness
    // 0.8 gives "gris claro".
    if (lightness < 0.3) name += " oscuro";
    else if (lightness > 0.75) name += " claro";
    return name;
}

QColor dotColor(std::string_view colorText) {
    // Only one leading "#" is removed; the rest goes to colorInitFromHex as it stands.
    if (!colorText.empty() && colorText.front() == '#') colorText.remove_prefix(1);
    return colorInitFromHex(colorText);
}

}  // namespace calendar
