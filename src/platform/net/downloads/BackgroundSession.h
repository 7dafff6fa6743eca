#pragma once

#include "platform/net/downloads/DownloadRequest.h"
#include "platform/net/downloads/DownloadTask.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

class SessionCore;

struct BackgroundSessionConfiguration {
    std::string identifier;
    // Where the session keeps its journal and the partial files of its tasks.
    std::string directory;

    // The configuration of the session `identifier` in the app's data folder
    // (privatefiles::dataFolder()) under "BackgroundSessions/<identifier>".
    static BackgroundSessionConfiguration background(const std::string& identifier);
};

// The reports of a background session. All of them run one at a time on the session's own
// thread (its delegate thread), never on the main thread.
class BackgroundSessionDelegate {
public:
    virtual ~BackgroundSessionDelegate() = default;
    // Bytes arrived: `bytesWritten` since the last report, the total so far and the total the
    // server announced (-1 when it did not). Reports come at most about ten times a second.
    virtual void didWriteData(const std::shared_ptr<DownloadTask>& /*task*/, std::int64_t /*bytesWritten*/,
                              std::int64_t /*totalBytesWritten*/, std::int64_t /*totalBytesExpected*/) {}
    // The whole file is at `location`, which exists only until this report returns: move it.
    // Return an error when it could not be put in place: the file is then kept, and the task
    // completes with that error and resume data that hands the same file over again (no byte is
    // fetched twice).
    virtual std::optional<DownloadError> didFinishDownloading(const std::shared_ptr<DownloadTask>& /*task*/,
                                                              const std::string& /*location*/) {
        return std::nullopt;
    }
    // The task ended: without error once its file has been handed over, else with the error.
    virtual void didComplete(const std::shared_ptr<DownloadTask>& /*task*/,
                             const std::optional<DownloadError>& /*error*/) {}
    // No task of the session is transferring any more.
    virtual void didFinishEventsForBackgroundSession() {}
};

// A download session whose tasks outlive the process. Transfers run with libcurl on the
// session's own thread and write straight into each task's partial file; a journal in the
// session's folder keeps every task (request with its header fields, description, partial
// file, bytes, validators, state).
//
// The entity a task is fetching (its validators and announced length) is journaled as soon as
// its answer is accepted, so a resume, in this process or a later one, continues the partial
// file only from the same entity (see RangeVerdict.h); anything else starts the file over.
//
// Across launches:
// - a suspended task comes back suspended;
// - a task that was transferring when the session was closed (the application ended) or when
//   the process died comes back running and continues (with a range request) once the tasks
//   have been listed; one whose every byte had arrived is handed over without a request.
// A journal that cannot be read is set aside (`damagedJournal`) and a new one used at once; the
// partial files of that start are then kept in a "Recovered-<time>" folder of the session's.
// Work carried over from an earlier process waits for the first `getTasks`, so that the owner
// can rebuild its own records of the tasks before their reports arrive.
class BackgroundSession {
public:
    // The delegate must outlive the session.
    BackgroundSession(BackgroundSessionConfiguration configuration, BackgroundSessionDelegate& delegate);
    // Closes the session: transfers stop and the journal keeps every task (see above).
    ~BackgroundSession();
    BackgroundSession(const BackgroundSession&) = delete;
    BackgroundSession& operator=(const BackgroundSession&) = delete;

    const BackgroundSessionConfiguration& configuration() const;

    // Answers on the delegate thread with the session's tasks that have not reported their
    // completion yet, oldest first.
    void getTasks(std::function<void(std::vector<std::shared_ptr<DownloadTask>>)> completion);

    // A new task for the request, suspended until resumed.
    std::shared_ptr<DownloadTask> downloadTask(DownloadRequest request);
    // A new task that continues from resume data; nothing when the data is not usable.
    std::shared_ptr<DownloadTask> downloadTaskWithResumeData(const std::string& resumeData);
    // A new suspended task that fetches from `url` (with `task`'s header fields) and continues
    // `task`'s partial file, subject to the same checks of the entity. `task` ends at once,
    // without a report, and its partial file passes to the new task.
    std::shared_ptr<DownloadTask> downloadTaskContinuing(const std::shared_ptr<DownloadTask>& task, const std::string& url);

    // Where this opening set a damaged journal aside; nothing when the journal was sound.
    std::optional<std::string> damagedJournal() const;

    bool isDelegateThread() const;

private:
    std::shared_ptr<SessionCore> core_;
};

}  // namespace net
