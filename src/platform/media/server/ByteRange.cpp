/*
 * Turns one Range header into a byte range of a file, or into a whole-file or unsatisfiable
 * answer; anything it cannot read falls back to the whole file.
 */
#include "platform/media/server/ByteRange.h"

namespace media {

namespace {

// Decimal digits only, at most 19 of them (no overflow).
bool readNumber(const std::string& text, std::uint64_t& value) {
    // Digits only, and at most 19 of them, so stoull neither throws nor goes past 2^64 − 1.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoull(text);
    return true;
}

}  // namespace

RangeAnswer resolveRange(const std::string& header, std::uint64_t size, ByteRange& range) {
    const std::string prefix = "bytes=";
    if (header.rfind(prefix, 0) != 0) return RangeAnswer::whole;
    const std::string wanted = header.substr(prefix.size());
    if (wanted.find(',') != std::string::npos) return RangeAnswer::whole;
    const auto dash = wanted.find('-');
    if (dash == std::string::npos) return RangeAnswer::whole;
    const std::string from = wanted.substr(0, dash);
    const std::string to = wanted.substr(dash + 1);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (from.empty()) {
        if (!readNumber(to, b)) return RangeAnswer::whole;
        if (b == 0 || size == 0) return RangeAnswer::unsatisfiable;
        // Suffix form: with size 1000, "-300" gives 700..999, and "-5000" gives the whole file,
        // still answered as a part.
        range.first = b >= size ? 0 : size - b;
        range.last = size - 1;
        return RangeAnswer::partial;
    }
    if (!readNumber(from, a)) return RangeAnswer::whole;
    if (!to.empty()) {
        if (!readNumber(to, b) || b < a) return RangeAnswer::whole;
    }
    if (a >= size) return RangeAnswer::unsatisfiable;
    range.first = a;
    // With size 1000, "500-" gives 500..999, and "0-5000" is cut to 0..999.
    range.last = to.empty() || b >= size ? size - 1 : b;
    return RangeAnswer::partial;
}

}  // namespace media
