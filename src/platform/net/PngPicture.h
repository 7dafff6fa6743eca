#pragma once

#include "platform/net/JpegPicture.h"
#include "platform/net/PictureBudget.h"

#include <optional>
#include <string_view>

namespace net {

// `bytes` decoded as a PNG with libpng within `budget`, row by row: a picture of more than
// budget.maxPixels is scaled down as its rows come in (an average of the source pixels each
// made pixel stands for), so no picture of the source's size is held; an interlaced one that
// large is refused (its passes need the whole picture). Every allocation of libpng is counted
// against budget.maxWorkBytes, ancillary chunks but transparency are skipped unread, and the
// thread's processor time is read at every row. Nullopt when the bytes are no PNG or a bound is
// passed. Any thread.
std::optional<DecodedPicture> decodePng(std::string_view bytes, const PictureBudget& budget);

}  // namespace net
