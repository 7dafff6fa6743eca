#pragma once

#include <cstdint>
#include <string>

namespace media {

// One byte range of a file, both ends included.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

// How a request's Range header is answered: the whole file (200), one part (206) or not at all
// (416).
enum class RangeAnswer { whole, partial, unsatisfiable };

// Reads "bytes=a-b", "bytes=a-" and "bytes=-n" against a file of `size` bytes and, for a part,
// fills `range` (cut at the end of the file). Anything else (several ranges, other units, a last
// byte before the first, garbage) is answered with the whole file, as a server that ignores Range
// would. A range that starts at or past the end, and "-0", cannot be served.
RangeAnswer resolveRange(const std::string& header, std::uint64_t size, ByteRange& range);

}  // namespace media
