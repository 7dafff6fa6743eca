#pragma once

#include <QColor>

#include <string_view>

// Theme colours from hexadecimal colour text.

// "#RRGGBB" or "RRGGBB", trimmed and in any case. Text that is not six characters long
// after dropping one leading "#" gives gray; six characters that are not all hexadecimal
// give the colour of the leading digits that could be read (black when none).
QColor colorFromHexString(std::string_view hex);

// The colour of the leading hexadecimal digits of the text, without trimming or "#"
// handling (a text that starts with "#" is black); bits above the lowest 24 are ignored.
QColor colorInitFromHex(std::string_view hex);
