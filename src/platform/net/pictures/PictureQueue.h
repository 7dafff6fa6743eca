#pragma once

#include "platform/dispatch/Dispatch.h"
#include "platform/net/pictures/BoundedImage.h"

#include <QByteArray>

#include <functional>

namespace net {

// Decodes of pictures from outside that may run at once. Each may take up to
// kMaxDecodedImageBytes + kMaxDecoderWorkBytes while it runs.
inline constexpr int kConcurrentPictureDecodes = 2;

// The queue every picture from outside is decoded on (posters, artwork, the captcha, the disk
// cache's copies): threads of its own, at most kConcurrentPictureDecodes at once, never the GUI
// thread nor the global pool, which a slow picture would hold. Work waits its turn in order.
dispatch::Queue& pictureQueue();

// `bytes` decoded by decodeBoundedPicture on the picture queue; `completion` gets the picture
// (null when refused) on the main queue.
void decodePictureLater(QByteArray bytes, std::function<void(BoundedPicture)> completion);

}  // namespace net
