#pragma once

#include "platform/net/PictureBudget.h"

#include <QImage>

#include <cstddef>
#include <optional>
#include <string_view>

namespace net {

struct DecodedPicture {
    QImage image;
    // How many bytes of the input the picture took, up to its format's end marker: what follows
    // it (trailing junk) is no part of the picture.
    std::size_t usedBytes = 0;
};

// `bytes` decoded as a JPEG with libjpeg within `budget`: scaled down by libjpeg's own scaling
// (M/8) to at most budget.maxPixels; the memory manager holds libjpeg's buffers to
// budget.maxWorkBytes (a progressive picture whose coefficients do not fit is refused); the
// scans are counted and the thread's processor time read as it decodes. Nullopt when the bytes
// are no JPEG or a bound is passed. Grey, colour and CMYK pictures come out as RGB32. Any thread.
std::optional<DecodedPicture> decodeJpeg(std::string_view bytes, const PictureBudget& budget);

}  // namespace net
