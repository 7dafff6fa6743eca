#pragma once

#include "platform/ui/view/View.h"

namespace media {

// The system volume view with its route button, where a phone chooses the speaker or screen
// that plays. A desktop has no such routes (the sound goes to the system's output, the
// picture to the app's window, Cast has its own button), so this view shows nothing.
class VolumeView : public ui::View {
    Q_OBJECT
public:
    VolumeView();
};

}  // namespace media
