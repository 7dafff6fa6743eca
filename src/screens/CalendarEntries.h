#pragma once

#include <QColor>
#include <QDate>
#include <QTimeZone>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The pieces of one entry of the site's calendar of air dates, as the calendar screen reads
// them.
namespace calendar {

// The sixteen colours given to the series of a month, in the order they are handed out.
const std::array<std::string, 16>& palette();
// The palette colour for any index: indexes past the end start again from the first colour.
const std::string& paletteColor(std::size_t index);

// The last piece of the address after its final "/"; empty when it ends with "/".
std::string slugFromUrl(std::string_view url);
// The title without its last word ("Reino de Ceniza 7x01" gives "Reino de Ceniza"); a title
// of one word gives the empty text.
std::string seriesNameFromTitle(std::string_view title);

// "dd MM yyyy" of the date: the key under which a day's entries are kept. The year is the
// calendar year, so the last days of December never take the next year's number.
std::string dayKey(const QDate& date);
// The day of an entry's "start" (milliseconds since 1970, UTC) in the time zone.
QDate dayOfStart(std::int64_t startMilliseconds, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The colour of a "#RRGGBB" or "#RGB"-style text as the dots draw it: the digits after the "#".
QColor dotColor(std::string_view colorText);
// The colour in words, as a legend's dot is said: "rojo", "azul oscuro", "gris claro".
std::string colorWords(const QColor& color);

}  // namespace calendar
