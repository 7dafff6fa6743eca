#pragma once

#include <QImage>

namespace media {

// The volume button's picture: a white speaker with sound waves, or crossed out when muted
// (drawn at twice its 20-point size).
QImage speakerIcon(bool muted);

}  // namespace media
