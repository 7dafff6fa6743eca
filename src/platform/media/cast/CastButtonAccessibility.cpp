// The Cast button as a screen reader meets it.
#include "platform/media/cast/CastButton.h"

namespace media {

void CastButton::describeForAccessibility(ui::AccessibleInfo& info) const {
    ui::Control::describeForAccessibility(info);
    info.name = "Transmitir";
    if (castState() == CastState::connected) info.value = "Transmitiendo";
    else if (castState() == CastState::connecting) info.value = "Conectando";
}

}  // namespace media
