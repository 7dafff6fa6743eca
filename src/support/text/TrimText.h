#pragma once

#include <string>
#include <string_view>

// Removes white space and line breaks at both ends of a UTF-8 text: the Unicode space
// separators, tab, U+000A to U+000D, U+0085 and the line and paragraph separators.
std::string trimWhitespaceAndNewlines(std::string_view text);

// Removes every occurrence of `piece`, scanning from the start; occurrences do not overlap
// and the result is not scanned again (so removing "  " from five spaces leaves one).
std::string removeAll(std::string_view text, std::string_view piece);
