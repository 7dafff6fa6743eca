/*
 * Trims a UTF-8 text by decoding one code point at a time inward from each end with ICU's macros.
 * It also removes every occurrence of a piece in a single left-to-right scan.
 */
#include "support/text/TrimText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

bool isTrimmed(UChar32 c) {
    // Negative values come from ill-formed UTF-8, so the c >= 0 check makes invalid bytes stop
    // trimming.
    if (c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) return true;
    return c >= 0 && u_charType(c) == U_SPACE_SEPARATOR;
}

}  // namespace

std::string trimWhitespaceAndNewlines(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!isTrimmed(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // The lower bound is start, so the backward scan never re-enters the trimmed prefix; an
        // all-blank text gives start == end and an empty result.
        U8_PREV(bytes, start, previous, c);
        if (!isTrimmed(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

std::string removeAll(std::string_view text, std::string_view piece) {
    // Without this check, find of an empty piece would match at pos forever and the loop would
    // never end.
    if (piece.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        auto found = text.find(piece, pos);
        if (found == std::string_view::npos) break;
        out.append(text.substr(pos, found - pos));
        // Skipping past the match is why "ab" removed from "aabb" leaves "ab": the match at 1 is
        // cut, then "b" + "b" remain.
        pos = found + piece.size();
    }
    out.append(text.substr(pos));
    return out;
}
