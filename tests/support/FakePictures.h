#pragma once

#include "PictureBomb.h"

#include <QImage>

#include <cstdint>
#include <string>

namespace testkit {

// The bytes of `image` as a PNG file, as the fake hosts serve pictures.
std::string pngBytes(const QImage& image);


}  // namespace testkit
