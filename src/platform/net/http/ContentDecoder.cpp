#include "platform/net/http/ContentDecoder.h"

#include <algorithm>
#include <cctype>

namespace net::detail {
namespace {

constexpr int kGzipWindow = 16 + MAX_WBITS;
constexpr int kZlibWindow = MAX_WBITS;
constexpr int kRawWindow = -MAX_WBITS;
// The first two bytes of every gzip member.
constexpr char kGzipMagic[] = {'\x1f', '\x8b'};

std::string lowerTrimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Whether two bytes are a zlib stream header (deflate method, window size, check bits): servers
// send "deflate" both with that wrapping and as a bare deflate stream.
bool zlibHeader(unsigned char first, unsigned char second) {
    return (first & 0x0F) == Z_DEFLATED && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
}

}  // namespace

std::optional<ContentCoding> contentCodingFor(std::string_view contentEncoding) {
    const std::string coding = lowerTrimmed(contentEncoding);
    if (coding.empty() || coding == "identity") return ContentCoding::identity;
    if (coding == "gzip" || coding == "x-gzip") return ContentCoding::gzip;
    if (coding == "deflate") return ContentCoding::deflate;
    return std::nullopt;
}

ContentDecoder::ContentDecoder(ContentCoding coding) : coding_(coding) {}

ContentDecoder::~ContentDecoder() {
    if (open_) inflateEnd(&stream_);
}

bool ContentDecoder::begin(int windowBits) {
    if (inflateInit2(&stream_, windowBits) != Z_OK) {
        error_ = "cannot start decoding";
        return false;
    }
    open_ = true;
    return true;
}

ContentDecoder::Result ContentDecoder::feed(std::string_view data, std::string& out, std::size_t limit) {
    if (!error_.empty()) return Result::invalid;
    if (data.empty()) return Result::ok;
    started_ = true;
    if (coding_ == ContentCoding::identity) {
        if (limit > 0 && out.size() + data.size() > limit) return Result::tooLarge;
        out.append(data);
        return Result::ok;
    }
    if (!open_) {
        int windowBits = kGzipWindow;
        if (coding_ == ContentCoding::deflate) {
            pending_.append(data);
            if (pending_.size() < 2) return Result::ok;
            const auto first = static_cast<unsigned char>(pending_[0]);
            const auto second = static_cast<unsigned char>(pending_[1]);
            windowBits = zlibHeader(first, second) ? kZlibWindow : kRawWindow;
        }
        if (!begin(windowBits)) return Result::invalid;
        if (!pending_.empty()) {
            const std::string first = std::move(pending_);
            pending_.clear();
            return inflateSome(first, out, limit);
        }
    }
    return inflateSome(data, out, limit);
}

ContentDecoder::Result ContentDecoder::inflateSome(std::string_view data, std::string& out, std::size_t limit) {
    while (!data.empty()) {
        if (ended_) {
            if (!nextMemberStarts(data)) return Result::ok;
            std::string_view magic(kGzipMagic, 2);
            if (Result result = inflatePiece(magic, out, limit); result != Result::ok) return result;
            continue;
        }
        const std::size_t before = data.size();
        if (Result result = inflatePiece(data, out, limit); result != Result::ok) return result;
        if (!ended_ && data.size() == before) return Result::ok;  // nothing more before more bytes come
    }
    return Result::ok;
}

// Called with bytes after the end of the stream: whether they go on with a next gzip member (the
// decoder is then ready for it, its magic bytes taken from `data` or held from before). Otherwise
// they are held (one byte that may begin the magic) or ignored, and `data` is used up.
bool ContentDecoder::nextMemberStarts(std::string_view& data) {
    if (coding_ != ContentCoding::gzip) trailing_ = true;
    while (!trailing_ && afterEnd_.size() < 2 && !data.empty()) {
        afterEnd_.push_back(data.front());
        data.remove_prefix(1);
        if (afterEnd_.back() != kGzipMagic[afterEnd_.size() - 1]) trailing_ = true;
    }
    if (trailing_ || afterEnd_.size() < 2) {
        data = {};
        return false;
    }
    afterEnd_.clear();
    inflateReset(&stream_);
    ended_ = false;
    return true;
}

// Decodes what it can of `data` into `out`, up to the end of the stream, taking the bytes it used.
ContentDecoder::Result ContentDecoder::inflatePiece(std::string_view& data, std::string& out, std::size_t limit) {
    char buffer[16384];
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(std::min<std::size_t>(data.size(), 1u << 30));
    const std::size_t offered = stream_.avail_in;
    int result = Z_OK;
    do {
        stream_.next_out = reinterpret_cast<Bytef*>(buffer);
        stream_.avail_out = sizeof buffer;
        result = inflate(&stream_, Z_NO_FLUSH);
        const std::size_t produced = sizeof buffer - stream_.avail_out;
        if (limit > 0 && out.size() + produced > limit) return Result::tooLarge;
        out.append(buffer, produced);
    } while (result == Z_OK && stream_.avail_out == 0);
    data.remove_prefix(offered - stream_.avail_in);
    if (result == Z_STREAM_END) {
        ended_ = true;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
        error_ = stream_.msg ? stream_.msg : "the body does not decode";
        return Result::invalid;
    }
    return Result::ok;
}

bool ContentDecoder::complete() const {
    return coding_ == ContentCoding::identity || ended_;
}

}  // namespace net::detail
