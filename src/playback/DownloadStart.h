#pragma once

#include "playback/resolution/StreamResult.h"

#include <string>

// Hands a resolved stream to the app's download manager.
namespace playback {

struct DownloadOrder {
    std::string fileName;
    std::string url;
    std::string folder;
    resolution::HeaderMap headers;  // the requests of the download carry them
};

enum class DownloadAdded {
    added,          // a new download runs
    alreadyListed,  // the manager already lists a download of that file name: nothing added
    refused,        // the manager could not take it (an address it cannot use)
};

// Main thread.
DownloadAdded addDownload(const DownloadOrder& order);

}  // namespace playback
