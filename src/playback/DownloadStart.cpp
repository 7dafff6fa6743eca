#include "playback/DownloadStart.h"

#include "platform/foundation/Log.h"

namespace playback {

DownloadAdded addDownload(const DownloadOrder&) {
    console::line("no download manager");
    return DownloadAdded::refused;
}

}  // namespace playback
