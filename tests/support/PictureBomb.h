#pragma once

// A PNG of black pixels written row by row with zlib, so that no picture of its size is ever
// held: a few hundred KB that decode to hundreds of MB; and a small PNG whose image data goes on
// after its rows with GiBs of zeros. Header-only, so that the benchmarks use them without linking
// the test kit.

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

// A PNG of `width` x `height` black pixels (8-bit RGB), a picture bomb; `interlaced` writes it
// in Adam7's seven passes.
inline std::string blackPng(std::uint32_t width, std::uint32_t height, bool interlaced = false) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    pngwriter::appendBigEndian(header, width);
    pngwriter::appendBigEndian(header, height);
    header += std::string("\x08\x02\x00\x00", 4);  // 8 bits a sample, RGB
    header += interlaced ? '\x01' : '\x00';
    pngwriter::appendPngChunk(png, "IHDR", header);
    // The rows of each pass: Adam7's passes start at (x0, y0) and step (dx, dy).
    struct Pass {
        std::uint32_t x0, y0, dx, dy;
    };
    const Pass whole[] = {{0, 0, 1, 1}};
    const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::string data;
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    char out[64 * 1024];
    auto deflateRows = [&](const std::string& row, std::uint32_t rows, bool last) {
        for (std::uint32_t y = 0; y <= rows; ++y) {
            const bool end = y == rows;
            if (end && !last) break;
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
            stream.avail_in = end ? 0 : static_cast<uInt>(row.size());
            do {
                stream.next_out = reinterpret_cast<Bytef*>(out);
                stream.avail_out = sizeof out;
                deflate(&stream, end ? Z_FINISH : Z_NO_FLUSH);
                data.append(out, sizeof out - stream.avail_out);
            } while (stream.avail_out == 0);
        }
    };
    const Pass* passes = interlaced ? adam7 : whole;
    const std::size_t count = interlaced ? 7 : 1;
    for (std::size_t p = 0; p < count; ++p) {
        const Pass& pass = passes[p];
        const std::uint32_t columns = width > pass.x0 ? (width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        const std::uint32_t rows = height > pass.y0 ? (height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        const bool last = p + 1 == count;
        if (columns == 0 || rows == 0) {
            if (last) deflateRows(std::string(), 0, true);
            continue;
        }
        deflateRows(std::string(1 + std::size_t{columns} * 3, '\0'), rows, last);
    }
    deflateEnd(&stream);
    pngwriter::appendPngChunk(png, "IDAT", data);
    pngwriter::appendPngChunk(png, "IEND", "");
    return png;
}

// A PNG of `width` x `height` pixels of colour `rgb` (8-bit RGB) whose one zlib stream goes on
// after its last row with `tailMiB` MiB of zeros, a valid stream to its end (its checksum
// counts them): a decoder that inflates the stream to its end does all that work after the
// picture. The zeros are deflated once, a MiB of them as a piece that stands on its own (the
// compressor starts it with no history and ends it with a full flush), and the piece is repeated,
// so that GiBs of tail are made in a moment from about 1 KB a MiB and never held.
inline std::string pngWithTail(std::uint32_t width, std::uint32_t height, std::uint32_t rgb, std::uint64_t tailMiB) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    pngwriter::appendBigEndian(header, width);
    pngwriter::appendBigEndian(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits a sample, RGB, not interlaced
    pngwriter::appendPngChunk(png, "IHDR", header);

    char out[64 * 1024];
    auto run = [&out](z_stream& stream, const std::string& in, int flush, std::string& data) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        stream.avail_in = static_cast<uInt>(in.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            data.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0 || stream.avail_in > 0);
    };
    // The zlib header and the rows, flushed to a byte boundary with no history kept.
    std::string row(1, '\0');  // no filter
    for (std::uint32_t x = 0; x < width; ++x) {
        row += static_cast<char>((rgb >> 16) & 0xFF);
        row += static_cast<char>((rgb >> 8) & 0xFF);
        row += static_cast<char>(rgb & 0xFF);
    }
    std::string data;
    z_stream rows{};
    deflateInit(&rows, Z_BEST_COMPRESSION);
    uLong adler = adler32(0, nullptr, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        run(rows, row, Z_NO_FLUSH, data);
        adler = adler32(adler, reinterpret_cast<const Bytef*>(row.data()), static_cast<uInt>(row.size()));
    }
    run(rows, std::string(), Z_FULL_FLUSH, data);
    deflateEnd(&rows);
    // A MiB of zeros as bare deflate blocks, none of them the last.
    std::string piece;
    z_stream zeros{};
    deflateInit2(&zeros, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    run(zeros, std::string(std::size_t{1} << 20, '\0'), Z_FULL_FLUSH, piece);
    deflateEnd(&zeros);
    data.reserve(data.size() + piece.size() * tailMiB + 8);
    for (std::uint64_t i = 0; i < tailMiB; ++i) data += piece;
    // The zeros' checksum: its sums are 1 and the count of zeros.
    const std::uint64_t count = tailMiB << 20;
    adler = adler32_combine(adler, ((count % 65521) << 16) | 1, static_cast<z_off_t>(count));
    data += std::string("\x03\x00", 2);  // the last block: fixed codes, empty
    pngwriter::appendBigEndian(data, static_cast<std::uint32_t>(adler));
    pngwriter::appendPngChunk(png, "IDAT", data);
    pngwriter::appendPngChunk(png, "IEND", "");
    return png;
}

}  // namespace testkit
