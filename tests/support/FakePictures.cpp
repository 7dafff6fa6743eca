/*
 * Encodes `image` with Qt's PNG writer into an in-memory buffer and returns the written bytes.
 */
#include "FakePictures.h"

#include <QBuffer>
#include <QByteArray>

namespace testkit {

std::string pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace testkit
