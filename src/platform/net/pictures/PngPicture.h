#pragma once

#include "platform/net/pictures/JpegPicture.h"
#include "platform/net/pictures/PictureBudget.h"
#include "platform/net/pictures/PictureSize.h"

#include <optional>
#include <string_view>

namespace net {

// `bytes` decoded as a PNG with libpng within `budget`, row by row as they arrive, made at
// madeSize(target): a picture to be made smaller is averaged as its rows come in (each made
// pixel the mean of the source pixels it stands for), so no picture of the source's size is held;
// an interlaced one is decoded whole and made smaller after, and refused past budget.maxPixels
// (its passes need the whole picture). The picture ends at its last row: the decode stops
// there, and what the image data goes on to hold after it is never inflated (such bytes are
// decoded but not kept: keptBytes 0), nor is a file larger than its pixels need (rows at 8 bytes a
// pixel uncompressed, and 256 KiB for its other chunks). Bytes cut before the end chunk are refused. Every
// allocation of libpng is counted against budget.maxWorkBytes, ancillary chunks but transparency
// are skipped unread, and the thread's processor time is read at every row. Nullopt when the
// bytes are no PNG or a bound is passed. Any thread.
std::optional<DecodedPicture> decodePng(std::string_view bytes, const PictureBudget& budget,
                                        const PictureTarget& target = {});

}  // namespace net
