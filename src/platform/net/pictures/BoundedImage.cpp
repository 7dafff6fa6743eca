/*
 * Picks a decoder from the first bytes and turns its result into a BoundedPicture. Bytes that
 * start with neither signature, or whose decoder gives nothing or a null image, give an empty
 * BoundedPicture: a null image, keptBytes 0 and whole false.
 */
#include "platform/net/pictures/BoundedImage.h"

#include "platform/net/pictures/JpegPicture.h"
#include "platform/net/pictures/PngPicture.h"

#include <string_view>

namespace net {
namespace {

// The pixel bound is the byte bound at four bytes a pixel: 16 MiB gives 4,194,304 pixels.
constexpr PictureBudget kBudget{kMaxDecodedImageBytes / 4, kMaxSourceImagePixels, kMaxDecoderWorkBytes, kMaxJpegScans,
                                kMaxDecodeTime};

bool startsWith(std::string_view bytes, std::string_view signature) {
    // substr clamps, so bytes shorter than the signature never match.
    return bytes.substr(0, signature.size()) == signature;
}

}  // namespace

BoundedPicture decodeBoundedPicture(const QByteArray& bytes, const PictureTarget& target) {
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::optional<DecodedPicture> decoded;
    if (startsWith(view, std::string_view("\xFF\xD8\xFF", 3))) decoded = decodeJpeg(view, kBudget, target);
    else if (startsWith(view, std::string_view("\x89PNG\r\n\x1A\n", 8))) decoded = decodePng(view, kBudget, target);
    if (!decoded || decoded->image.isNull()) return {};
    return {std::move(decoded->image), decoded->keptBytes, decoded->whole, decoded->source};
}

QImage decodeBoundedImage(const QByteArray& bytes) {
    // Uses the default target, so only the decoded-size bound limits the image.
    return decodeBoundedPicture(bytes).image;
}

}  // namespace net
