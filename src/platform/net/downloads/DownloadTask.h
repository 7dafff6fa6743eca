#pragma once

#include "platform/net/downloads/DownloadRequest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace net {

class SessionCore;

enum class DownloadTaskState { running, suspended, canceling, completed };

// One download of a background session. Tasks are shared objects: the session, the journal
// and the app's records refer to the same one, and identity is the object itself. Its controls
// may be called from any thread; they take effect on the session's thread. A new task is
// suspended until `resume`.
class DownloadTask : public std::enable_shared_from_this<DownloadTask> {
public:
    std::int64_t taskIdentifier() const { return id_; }
    const DownloadRequest& originalRequest() const { return request_; }

    // A text the session keeps with the task, also across launches.
    std::string taskDescription() const;
    void setTaskDescription(std::string description);

    DownloadTaskState state() const { return state_.load(); }
    std::int64_t countOfBytesReceived() const { return received_.load(); }
    // -1 while the server has not announced a length.
    std::int64_t countOfBytesExpectedToReceive() const { return expected_.load(); }

    void resume();
    void suspend();
    // Ends the task: it completes with the cancelled error and its partial file is removed.
    void cancel();
    // Ends the task keeping what it received: `done` gets resume data (nothing when there is
    // nothing to continue) on the session's thread, and the task completes with the cancelled
    // error carrying the same resume data.
    void cancelByProducingResumeData(std::function<void(std::optional<std::string>)> done);

private:
    friend class SessionCore;
    DownloadTask(std::weak_ptr<SessionCore> session, std::int64_t id, DownloadRequest request);

    const std::weak_ptr<SessionCore> session_;
    const std::int64_t id_;
    const DownloadRequest request_;
    mutable std::mutex mutex_;
    std::string description_;
    std::atomic<DownloadTaskState> state_{DownloadTaskState::suspended};
    std::atomic<std::int64_t> received_{0};
    std::atomic<std::int64_t> expected_{-1};
};

}  // namespace net
