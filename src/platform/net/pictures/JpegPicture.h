#pragma once

#include "platform/net/pictures/PictureBudget.h"
#include "platform/net/pictures/PictureSize.h"

#include <QImage>

#include <cstddef>
#include <optional>
#include <string_view>

namespace net {

struct DecodedPicture {
    QImage image;
    // How many bytes of the input to keep for showing the picture again, up to its format's end
    // marker: what follows it (trailing junk) is no part of the picture. 0: not to be kept.
    std::size_t keptBytes = 0;
    // False when the input ended before the picture did (decoded with what there was).
    bool whole = true;
    // The picture's size as the bytes hold it.
    QSize source;
};

// `bytes` decoded as a JPEG with libjpeg within `budget`, made at madeSize(target): libjpeg's
// own scaling (M/8) to the smallest size that covers it, then smoothly down to it; a picture
// past budget.maxPixels by the largest M/8 within it. The memory manager holds libjpeg's buffers to
// budget.maxWorkBytes (a progressive picture whose coefficients do not fit is refused); the
// scans are counted and the thread's processor time read as it decodes. Nullopt when the bytes
// are no JPEG or a bound is passed. Grey, colour and CMYK pictures come out as RGB32. Bytes that
// end before the end marker decode as far as they go (the rest grey), not whole. Any thread.
std::optional<DecodedPicture> decodeJpeg(std::string_view bytes, const PictureBudget& budget,
                                         const PictureTarget& target = {});

}  // namespace net
