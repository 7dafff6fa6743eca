/*
 * Builds the path of the media screens' download folder by plain text joining, with no check that
 * it exists.
 */
#include "playback/DownloadsFolder.h"

#include "downloads/engine/DownloadUtility.h"

namespace playback {

std::string downloadsFolder() { return DownloadUtility::baseFilePath() + "/My Downloads"; }

}  // namespace playback
