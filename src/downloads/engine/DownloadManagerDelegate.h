#pragma once

#include "downloads/engine/DownloadModel.h"
#include "platform/net/downloads/DownloadRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using DownloadRecords = std::vector<std::shared_ptr<DownloadModel>>;
// An error of a download, or one the manager makes (domain, code, description).
using DownloadError = net::DownloadError;

// The receiver of the download manager's events. Indexes are positions in the manager's
// `downloadingArray` at the moment of the event. Two operations are required; the others are
// sent only when `implements` says so (the manager asks at each event).
class DownloadManagerDelegate {
public:
    enum class Event {
        started,
        didPaused,
        didResumed,
        didRetry,
        canceled,
        finished,
        didFailedWithError,
        destinationDoesNotExist,
    };

    virtual ~DownloadManagerDelegate() = default;
    virtual bool implements(Event /*event*/) const { return false; }

    // Required, on the main thread.
    virtual void downloadRequestDidUpdateProgress(const std::shared_ptr<DownloadModel>& record, std::int64_t index) = 0;
    virtual void downloadRequestDidPopulatedInterruptedTasks(const DownloadRecords& records) = 0;

    // Optional. On the caller's thread for started, paused and resumed; on the main thread for
    // the others, except destinationDoesNotExist, which runs on the session's thread while the
    // finished file is still at `location` (move it during the call).
    virtual void downloadRequestStarted(const std::shared_ptr<DownloadModel>& /*record*/, std::int64_t /*index*/) {}
    virtual void downloadRequestDidPaused(const std::shared_ptr<DownloadModel>& /*record*/, std::int64_t /*index*/) {}
    virtual void downloadRequestDidResumed(const std::shared_ptr<DownloadModel>& /*record*/, std::int64_t /*index*/) {}
    virtual void downloadRequestDidRetry(const std::shared_ptr<DownloadModel>& /*record*/, std::int64_t /*index*/) {}
    virtual void downloadRequestCanceled(const std::shared_ptr<DownloadModel>& /*record*/, std::int64_t /*index*/) {}
    virtual void downloadRequestFinished(const std::shared_ptr<DownloadModel>& /*record*/, std::int64_t /*index*/) {}
    virtual void downloadRequestDidFailedWithError(const DownloadError& /*error*/,
                                                   const std::shared_ptr<DownloadModel>& /*record*/,
                                                   std::int64_t /*index*/) {}
    virtual void downloadRequestDestinationDoestNotExists(const std::shared_ptr<DownloadModel>& /*record*/,
                                                          std::int64_t /*index*/, const std::string& /*location*/) {}
};
