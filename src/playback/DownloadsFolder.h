#pragma once

#include <string>

namespace playback {

// The folder that downloads started from a media screen go to: the Documents folder followed
// by "/My Downloads" (joined as text).
std::string downloadsFolder();

}  // namespace playback
