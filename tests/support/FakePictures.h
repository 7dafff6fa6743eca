#pragma once

#include <QImage>

#include <cstdint>
#include <string>

namespace testkit {

// The bytes of `image` as a PNG file, as the fake hosts serve pictures.
std::string pngBytes(const QImage& image);

// A PNG of `width` x `height` black pixels (8-bit RGB), written row by row, so that no picture
// of that size is ever held: a few hundred KB that decode to hundreds of MB, a picture bomb.
std::string blackPng(std::uint32_t width, std::uint32_t height);

}  // namespace testkit
