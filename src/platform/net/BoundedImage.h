#pragma once

#include <QByteArray>
#include <QImage>

#include <cstddef>

namespace net {

// The most memory one picture from outside may take once decoded, counted at 32 bits a pixel.
// The bound on a download holds the bytes, not the picture: a PNG of a hundred KB can stand
// for a picture of a hundred MB or more.
inline constexpr std::size_t kMaxDecodedImageBytes = std::size_t{16} * 1024 * 1024;
// Pictures up to this many pixels are decoded scaled down to the bound; larger ones are
// refused without decoding (scaling reads every pixel, and that much work is no picture the
// app shows).
inline constexpr std::size_t kMaxSourceImagePixels = std::size_t{64} * 1024 * 1024;

// `bytes` decoded as a picture of at most kMaxDecodedImageBytes. A larger picture is decoded
// scaled down to fit (aspect ratio kept) when its format can decode scaled (PNG, JPEG);
// otherwise, or when it has more than kMaxSourceImagePixels, or when it does not decode, the
// result is a null image. Any thread.
QImage decodeBoundedImage(const QByteArray& bytes);

}  // namespace net
