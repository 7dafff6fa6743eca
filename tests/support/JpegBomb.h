#pragma once

// JPEG pictures for the picture bounds: progressive pictures written by hand (a few hundred KB
// that make a decoder hold hundreds of MB, or pass over the picture again and again) and
// ordinary ones written with libjpeg; an ICO whose directory lies about the picture it holds.
// Header-only, so that the benchmarks use them without linking the test kit.

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

namespace testkit {

namespace jpegwriter {

inline void appendSegment(std::string& out, unsigned char marker, const std::string& data) {
    out += '\xFF';
    out += static_cast<char>(marker);
    const std::size_t length = data.size() + 2;
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xFF);
    out += data;
}

// Entropy-coded bits, most significant first, 0xFF bytes stuffed, the last byte padded with ones.
class Bits {
public:
    void put(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = static_cast<unsigned char>((byte_ << 1) | ((value >> i) & 1));
            if (++filled_ == 8) flush();
        }
    }
    // `count` zero bits, quickly.
    void zeros(std::uint64_t count) {
        while (count > 0 && filled_ != 0) {
            put(0, 1);
            --count;
        }
        out_.append(static_cast<std::size_t>(count / 8), '\0');
        put(0, static_cast<int>(count % 8));
    }
    std::string finish() {
        if (filled_ != 0) put((1u << (8 - filled_)) - 1, 8 - filled_);
        return std::move(out_);
    }

private:
    void flush() {
        out_ += static_cast<char>(byte_);
        if (byte_ == 0xFF) out_ += '\0';
        byte_ = 0;
        filled_ = 0;
    }
    std::string out_;
    unsigned char byte_ = 0;
    int filled_ = 0;
};

}  // namespace jpegwriter

// A progressive JPEG of `width` x `height` grey pixels in `components` components (3: YCbCr, 4:
// CMYK, with Adobe's marker), all at full resolution: a DC scan (one bit a block) and one AC
// scan a component made of end-of-band runs, then the AC scan of the first component again
// `repeats` times. A decoder keeps every coefficient of a progressive picture until its last
// scan, whatever scale it outputs: 128 bytes a block and component, 384 MiB for 8192 x 8192 in
// three components, from a file of 384 KB.
inline std::string progressiveJpeg(std::uint32_t width, std::uint32_t height, int components, int repeats = 0) {
    using jpegwriter::appendSegment;
    std::string out("\xFF\xD8", 2);
    if (components == 4) appendSegment(out, 0xEE, std::string("Adobe\x00\x64\x00\x00\x00\x00\x00", 12));
    appendSegment(out, 0xDB, std::string(1, '\0') + std::string(64, '\x01'));
    std::string frame;
    frame += '\x08';
    frame += static_cast<char>(height >> 8);
    frame += static_cast<char>(height & 0xFF);
    frame += static_cast<char>(width >> 8);
    frame += static_cast<char>(width & 0xFF);
    frame += static_cast<char>(components);
    for (int c = 1; c <= components; ++c) frame += std::string{static_cast<char>(c), '\x11', '\0'};
    appendSegment(out, 0xC2, frame);
    // DC table: one symbol (difference of category 0) with the code "0". AC table: the fifteen
    // end-of-band runs EOB0 .. EOB14, four bits each.
    std::string tables("\x00", 1);
    tables += '\x01';
    tables += std::string(15, '\0');
    tables += '\0';
    tables += '\x10';
    tables += std::string("\x00\x00\x00\x0F", 4) + std::string(12, '\0');
    for (int r = 0; r <= 14; ++r) tables += static_cast<char>(r << 4);
    appendSegment(out, 0xC4, tables);

    const std::uint64_t blocks = std::uint64_t{(width + 7) / 8} * ((height + 7) / 8);
    std::string dcScan;
    dcScan += static_cast<char>(components);
    for (int c = 1; c <= components; ++c) dcScan += std::string{static_cast<char>(c), '\0'};
    dcScan += std::string("\x00\x00\x00", 3);
    appendSegment(out, 0xDA, dcScan);
    jpegwriter::Bits dc;
    dc.zeros(blocks * static_cast<std::uint64_t>(components));
    out += dc.finish();

    auto acScan = [blocks](int component) {
        std::string scan;
        appendSegment(scan, 0xDA, std::string{'\x01', static_cast<char>(component), '\0', '\x01', '\x3F', '\0'});
        jpegwriter::Bits bits;
        for (std::uint64_t left = blocks; left > 0;) {
            const std::uint32_t run = static_cast<std::uint32_t>(left < 32767 ? left : 32767);
            int r = 0;
            while ((2u << r) <= run) ++r;
            bits.put(static_cast<std::uint32_t>(r), 4);
            bits.put(run - (1u << r), r);
            left -= run;
        }
        return scan + bits.finish();
    };
    for (int c = 1; c <= components; ++c) out += acScan(c);
    const std::string repeated = acScan(1);
    for (int i = 0; i < repeats; ++i) out += repeated;
    out += std::string("\xFF\xD9", 2);
    return out;
}

// `picture` as a JPEG written by libjpeg: baseline, or progressive; `cmyk` writes it in four
// components the way Adobe does (inverted), which decodes back to the same colours.
inline std::string jpegBytes(const QImage& picture, bool progressive, bool cmyk = false) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::string row(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(info.input_components), '\0');
    while (info.next_scanline < info.image_height) {
        const uchar* line = rgb.constScanLine(static_cast<int>(info.next_scanline));
        for (int x = 0; x < rgb.width(); ++x) {
            for (int c = 0; c < 3; ++c)
                row[static_cast<std::size_t>(x * info.input_components + c)] = static_cast<char>(line[x * 3 + c]);
            if (cmyk) row[static_cast<std::size_t>(x * 4 + 3)] = '\xFF';
        }
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row.data())};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

// An icon file of one picture whose directory says it is `declared` x `declared` pixels while
// it holds `png`, a PNG of any size.
inline std::string icoHolding(const std::string& png, unsigned char declared) {
    std::string ico("\x00\x00\x01\x00\x01\x00", 6);
    ico += static_cast<char>(declared);
    ico += static_cast<char>(declared);
    ico += std::string("\x00\x00\x01\x00\x20\x00", 6);
    auto append32 = [&ico](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) ico += static_cast<char>((value >> shift) & 0xFF);
    };
    append32(static_cast<std::uint32_t>(png.size()));
    append32(22);
    return ico + png;
}

}  // namespace testkit
