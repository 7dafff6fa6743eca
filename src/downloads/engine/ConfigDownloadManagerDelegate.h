#pragma once

#include "downloads/engine/DownloadManagerDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

// The receiver of the download events that Config relays (the downloads screen). Every
// operation runs on the thread the manager reported on: the main thread, except
// downloadRequestDestinationDoestNotExists, which runs on the download session's thread while the
// finished file is still at `location`.
class ConfigDownloadManagerDelegate {
public:
    virtual ~ConfigDownloadManagerDelegate() = default;
    virtual void downloadRequestStarted(const std::shared_ptr<DownloadModel>& record, std::int64_t index) = 0;
    virtual void downloadRequestDidPopulatedInterruptedTasks(const DownloadRecords& records) = 0;
    virtual void downloadRequestDidUpdateProgress(const std::shared_ptr<DownloadModel>& record, std::int64_t index) = 0;
    virtual void downloadRequestDidPaused(const std::shared_ptr<DownloadModel>& record, std::int64_t index) = 0;
    virtual void downloadRequestDidResumed(const std::shared_ptr<DownloadModel>& record, std::int64_t index) = 0;
    virtual void downloadRequestCanceled(const std::shared_ptr<DownloadModel>& record, std::int64_t index) = 0;
    virtual void downloadRequestFinished(const std::shared_ptr<DownloadModel>& record, std::int64_t index) = 0;
    virtual void downloadRequestDidFailedWithError(const DownloadError& error, const std::shared_ptr<DownloadModel>& record,
                                                   std::int64_t index) = 0;
    virtual void downloadRequestDestinationDoestNotExists(const std::shared_ptr<DownloadModel>& record,
                                                          std::int64_t index, const std::string& location) = 0;
};
