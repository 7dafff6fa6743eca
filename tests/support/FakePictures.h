#pragma once

#include <QImage>

#include <string>

namespace testkit {

// The bytes of `image` as a PNG file, as the fake hosts serve pictures.
std::string pngBytes(const QImage& image);

}  // namespace testkit
