#pragma once

#include "platform/net/pictures/PictureSize.h"

#include <QByteArray>
#include <QImage>

#include <chrono>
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
// The memory a decoder may take beside the picture it makes: libjpeg's whole-picture buffers
// of a progressive JPEG (two bytes a coefficient, whatever the scaling: 3 to 6 bytes a pixel,
// so posters of up to 10 to 20 megapixels), libpng's rows and tables.
inline constexpr std::size_t kMaxDecoderWorkBytes = std::size_t{64} * 1024 * 1024;
// Scans of a progressive JPEG: each passes over the whole picture again (encoders write about
// ten).
inline constexpr int kMaxJpegScans = 100;
// Processor time one decode may take on its thread.
inline constexpr std::chrono::milliseconds kMaxDecodeTime{5000};

struct BoundedPicture {
    QImage image;  // null when refused
    // How many of the bytes to keep for showing the picture again: the picture up to its
    // format's end marker (what follows is no part of it). 0: the bytes are not to be kept (a
    // picture cut short, a PNG whose image data goes on after its last row).
    std::size_t keptBytes = 0;
    // False for a picture cut short (a JPEG without its end marker, decoded with what came):
    // it may be shown, but is neither cached nor kept, so the next showing asks for it again.
    bool whole = false;
    // The picture's size as the bytes hold it (the image may be made smaller).
    QSize source;
};

// `bytes` decoded as a picture within the bounds above, counted on what the decoder reads and
// allocates, not on what a header says. Only the formats the app is served are decoded, each
// with its library's own limits: JPEG (libjpeg: its memory manager, the scans counted) and
// PNG (libpng, row by row as they arrive; the picture ends at its last row). A picture is made
// no larger than `target` asks for (madeSize: JPEG by libjpeg's eighths, then smoothly to the
// size; PNG averaged as its rows come in), and one of more than kMaxDecodedImageBytes is scaled
// down to fit (aspect ratio kept; JPEG by libjpeg's eighths, so it may come out a little
// smaller); any other format, a picture of more than kMaxSourceImagePixels, one that passes a
// bound while it decodes, or bytes that do not decode give a null image. Any thread; the app
// decodes on the picture queue (PictureQueue.h), never on the GUI thread.
BoundedPicture decodeBoundedPicture(const QByteArray& bytes, const PictureTarget& target = {});
QImage decodeBoundedImage(const QByteArray& bytes);

}  // namespace net
