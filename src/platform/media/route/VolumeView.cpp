/*
 * Hides the view from its construction on, so it shows nothing.
 */
#include "platform/media/route/VolumeView.h"

namespace media {

VolumeView::VolumeView() { setHidden(true); }

}  // namespace media
