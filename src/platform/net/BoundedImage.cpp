#include "platform/net/BoundedImage.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace net {
namespace {

constexpr std::size_t kMaxPixels = kMaxDecodedImageBytes / 4;
// What a format's reader may allocate, in MiB: twice the bound, room for formats decoded at
// 64 bits a pixel (16-bit PNG). It also stops a reader whose picture size cannot be read first.
constexpr int kAllocationLimitMiB = static_cast<int>(2 * kMaxDecodedImageBytes / (1024 * 1024));

}  // namespace

QImage decodeBoundedImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMiB);
    const QSize size = reader.size();
    if (size.isValid()) {
        const auto pixels = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
        if (pixels > kMaxSourceImagePixels) return {};
        if (pixels > kMaxPixels) {
            if (!reader.supportsOption(QImageIOHandler::ScaledSize)) return {};
            const double factor = std::sqrt(static_cast<double>(kMaxPixels) / static_cast<double>(pixels));
            reader.setScaledSize(QSize(std::max(1, static_cast<int>(size.width() * factor)),
                                       std::max(1, static_cast<int>(size.height() * factor))));
        }
    }
    return reader.read();
}

}  // namespace net
