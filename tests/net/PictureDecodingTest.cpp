#include "FakePictures.h"
#include "JpegBomb.h"
#include "PictureBomb.h"
#include "platform/net/pictures/BoundedImage.h"
#include "platform/net/pictures/PictureSize.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kMost = net::kMaxDecodedImageBytes / 4;
// Every byte of the input kept.
constexpr std::size_t kAll = static_cast<std::size_t>(-1);

// `png` with `count` ancillary chunks of `size` bytes each after its header chunk.
std::string withChunks(const std::string& png, std::size_t count, std::size_t size) {
    const auto crc = [](std::string_view bytes) {
        std::uint32_t value = 0xFFFFFFFFu;
        for (unsigned char byte : bytes) {
            value ^= byte;
            for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
        }
        return ~value;
    };
    const auto bigEndian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                           static_cast<char>(value)};
    };
    const std::string body = "prVt" + std::string(size, 'c');
    const std::string chunk = bigEndian(static_cast<std::uint32_t>(size)) + body + bigEndian(crc(body));
    std::string out = png.substr(0, 33);  // the signature and the header chunk
    out.reserve(png.size() + count * chunk.size());
    for (std::size_t i = 0; i < count; ++i) out += chunk;
    return out + png.substr(33);
}

}  // namespace

// The size a picture is made at: no larger than its view asks for (covered or fitted), never
// enlarged, and within the bound whatever the view.
TEST(PictureSize, TheViewsPixelsWithinTheBoundNeverEnlarged) {
    struct Case {
        const char* name;
        QSize source;
        net::PictureTarget target;
        QSize made;
    };
    const Case cases[] = {
        {"no view: the bound alone", QSize(2000, 3000), {}, QSize(1672, 2508)},
        {"no view, within the bound", QSize(600, 900), {}, QSize(600, 900)},
        {"a cell of the poster's shape", QSize(2000, 3000), {QSize(100, 150), true}, QSize(100, 150)},
        {"a square covered", QSize(2000, 3000), {QSize(300, 300), true}, QSize(300, 450)},
        {"a square fitted", QSize(2000, 3000), {QSize(300, 300), false}, QSize(200, 300)},
        {"a view larger than the picture", QSize(600, 900), {QSize(1000, 1000), true}, QSize(600, 900)},
        {"a view larger than the bound", QSize(5700, 5700), {QSize(4000, 4000), true}, QSize(2047, 2047)},
        {"a sliver fitted keeps a pixel", QSize(3000, 1), {QSize(100, 100), false}, QSize(100, 1)},
        {"sides rounded up for a cover", QSize(1000, 1000), {QSize(333, 100), true}, QSize(333, 333)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(net::madeSize(c.source, c.target, kMost), c.made);
    }
}

// What the decoders make of bytes that hold more, or less, than their picture: image data after
// a PNG's last row ends the picture there and is not kept (the decode never inflates it), bytes
// after a picture's end are not kept, a JPEG cut short decodes but is not whole, a PNG cut
// before its end chunk is refused; an interlaced PNG is made at the size asked for.
TEST(PictureDecoding, ThePictureEndsWithItsRowsAndOnlyAWholeOneIsKept) {
    QImage poster(128, 192, QImage::Format_RGB32);
    for (int y = 0; y < poster.height(); ++y)
        for (int x = 0; x < poster.width(); ++x) poster.setPixel(x, y, qRgb(x * 2, (x ^ y) & 0xFF, y));
    const std::string jpeg = testkit::jpegBytes(poster, false);
    const std::string png = testkit::pngBytes(poster);
    QImage icon(64, 64, QImage::Format_RGB32);
    icon.fill(qRgb(0x33, 0x66, 0x99));
    const std::string small = testkit::pngBytes(icon);
    struct Case {
        const char* name;
        std::string bytes;
        net::PictureTarget target;
        std::optional<QSize> made;  // nullopt: refused
        bool whole = true;
        std::size_t kept = kAll;
        std::optional<QColor> centre = std::nullopt;
    };
    const Case cases[] = {
        {"a PNG with 64 MiB of zeros after its rows", testkit::pngWithTail(64, 64, 0x336699, 64), {}, QSize(64, 64), true, 0,
         QColor(0x33, 0x66, 0x99)},
        {"a PNG followed by junk", png + std::string(4096, 'x'), {}, QSize(128, 192), true, png.size()},
        // Far larger than 64 x 64 pixels need: shown, not kept.
        {"a 64 x 64 PNG of 1.2 MB of empty ancillary chunks", withChunks(small, 100000, 0), {}, QSize(64, 64), true, 0,
         QColor(0x33, 0x66, 0x99)},
        {"a 64 x 64 PNG with a colour profile's worth of chunks", withChunks(small, 2, 3000), {}, QSize(64, 64), true, kAll},
        {"a PNG cut before its end chunk", png.substr(0, png.size() - 12), {}, std::nullopt},
        {"an interlaced PNG for a smaller view", testkit::blackPng(256, 256, true), {QSize(64, 64), true}, QSize(64, 64), true,
         kAll, QColor(Qt::black)},
        {"a JPEG followed by junk", jpeg + std::string(4096, '\0'), {}, QSize(128, 192), true, jpeg.size()},
        {"a JPEG cut at half", jpeg.substr(0, jpeg.size() / 2), {}, QSize(128, 192), false, 0},
        {"a JPEG for a view of half its size", jpeg, {QSize(64, 96), true}, QSize(64, 96)},
        {"a PNG for a view of half its size", png, {QSize(64, 96), true}, QSize(64, 96), true, kAll,
         QColor(129, 33, 97)},  // the mean of the source's pixels 64-65 across, 96-97 down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const net::BoundedPicture picture = net::decodeBoundedPicture(QByteArray::fromStdString(c.bytes), c.target);
        ASSERT_EQ(picture.image.isNull(), !c.made.has_value());
        if (!c.made) continue;
        EXPECT_EQ(picture.image.size(), *c.made);
        EXPECT_EQ(picture.whole, c.whole);
        EXPECT_EQ(picture.keptBytes, c.kept == kAll ? c.bytes.size() : c.kept);
        if (c.centre) {
            const QColor centre = picture.image.pixelColor(picture.image.width() / 2, picture.image.height() / 2);
            EXPECT_NEAR(centre.red(), c.centre->red(), 8);
            EXPECT_NEAR(centre.green(), c.centre->green(), 8);
            EXPECT_NEAR(centre.blue(), c.centre->blue(), 8);
        }
    }
}
