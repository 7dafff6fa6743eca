#pragma once

// Decoding of an answer's Content-Encoding as its bytes arrive. The HTTP client asks for gzip
// and deflate and decodes them here, so that a body cut anywhere (in its data or in the
// stream's own end and trailer) is told from a whole one: only a stream that reached its end
// counts as complete. Not for use outside src/platform/net.

#include <zlib.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace net::detail {

enum class ContentCoding { identity, gzip, deflate };

// The coding a Content-Encoding value names ("", "identity", "gzip", "x-gzip", "deflate"; case
// and surrounding blanks do not matter); nullopt for any other coding or a list of several.
std::optional<ContentCoding> contentCodingFor(std::string_view contentEncoding);

class ContentDecoder {
public:
    enum class Result { ok, invalid, tooLarge };

    explicit ContentDecoder(ContentCoding coding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes the next bytes of the body, appending to `out`. `invalid` when they are not of
    // the coding (error() says why); `tooLarge`, with nothing more appended, as soon as `out`
    // would hold more than `limit` bytes (0: no limit).
    //
    // After the end of a gzip member, a next member (the bytes go on with the gzip magic
    // 1F 8B) is decoded as part of the body. Any other bytes after the end of the stream, and
    // everything after them, are trailing bytes that carry no data: they are ignored, as
    // zlib's own gzip reader and browsers do. The verdict depends only on the bytes, never on
    // how they were split into pieces.
    Result feed(std::string_view data, std::string& out, std::size_t limit = 0);
    // Whether what was fed ends where the coding says the body ends (a deflate stream's last
    // block, a gzip member's trailer); always true for identity.
    bool complete() const;
    // Whether any byte was fed.
    bool started() const { return started_; }
    const std::string& error() const { return error_; }

private:
    Result inflateSome(std::string_view data, std::string& out, std::size_t limit);
    Result inflatePiece(std::string_view& data, std::string& out, std::size_t limit);
    bool nextMemberStarts(std::string_view& data);
    bool begin(int windowBits);

    ContentCoding coding_;
    z_stream stream_{};
    bool open_ = false;     // stream_ is initialised
    bool ended_ = false;    // the current stream reached its end
    bool started_ = false;
    std::string pending_;   // first byte of a deflate body, until the second tells its wrapping
    std::string afterEnd_;  // first byte after a gzip member, until the second tells a next member
    bool trailing_ = false; // the rest of the body is trailing bytes
    std::string error_;
};

}  // namespace net::detail
