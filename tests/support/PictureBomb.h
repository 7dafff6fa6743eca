#pragma once

// A PNG of black pixels written row by row with zlib, so that no picture of its size is ever
// held: a few hundred KB that decode to hundreds of MB. Header-only, so that the benchmarks use
// it without linking the test kit.

#include <zlib.h>

#include <cstdint>
#include <string>

namespace testkit {

namespace pngwriter {

inline void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

inline void appendPngChunk(std::string& out, const char* type, const std::string& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    appendBigEndian(out, static_cast<std::uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace pngwriter

// A PNG of `width` x `height` black pixels (8-bit RGB), a picture bomb.
inline std::string blackPng(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    pngwriter::appendBigEndian(header, width);
    pngwriter::appendBigEndian(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits a sample, RGB, no interlace
    pngwriter::appendPngChunk(png, "IHDR", header);
    const std::string row(1 + std::size_t{width} * 3, '\0');
    std::string data;
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    char out[64 * 1024];
    for (std::uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    pngwriter::appendPngChunk(png, "IDAT", data);
    pngwriter::appendPngChunk(png, "IEND", "");
    return png;
}

}  // namespace testkit
