/*
 * Forms the public face of a background download session: each call forwards to one SessionCore,
 * which is created and opened with the session and closed when it is destroyed. The configuration
 * puts the session's folder under the data folder's BackgroundSessions, so the same identifier
 * reopens the same journal on a later launch. Only resume data is handled here before the core
 * sees it.
 */
#include "platform/net/downloads/BackgroundSession.h"

#include "platform/foundation/PrivateFiles.h"
#include "platform/net/downloads/SessionCore.h"

#include <filesystem>

namespace net {

BackgroundSessionConfiguration BackgroundSessionConfiguration::background(const std::string& identifier) {
    return {identifier, (privatefiles::dataFolder() / "BackgroundSessions" / identifier).string()};
}

BackgroundSession::BackgroundSession(BackgroundSessionConfiguration configuration, BackgroundSessionDelegate& delegate)
    : core_(std::make_shared<SessionCore>(std::move(configuration), delegate)) {
    core_->open();
}

BackgroundSession::~BackgroundSession() {
    core_->close();
}

const BackgroundSessionConfiguration& BackgroundSession::configuration() const {
    return core_->configuration();
}

void BackgroundSession::getTasks(std::function<void(std::vector<std::shared_ptr<DownloadTask>>)> completion) {
    core_->getTasks(std::move(completion));
}

std::shared_ptr<DownloadTask> BackgroundSession::downloadTask(DownloadRequest request) {
    return core_->newTask(std::move(request), std::nullopt);
}

std::shared_ptr<DownloadTask> BackgroundSession::downloadTaskWithResumeData(const std::string& resumeData) {
    // Data that does not decode returns null and creates nothing in the core; decoded data reaches
    // newTask with an empty request.
    auto data = ResumeData::decode(resumeData);
    if (!data) return nullptr;
    return core_->newTask({}, std::move(data));
}

std::shared_ptr<DownloadTask> BackgroundSession::downloadTaskContinuing(const std::shared_ptr<DownloadTask>& task,
                                                                       const std::string& url) {
    return core_->continueTask(task, url);
}

std::optional<std::string> BackgroundSession::damagedJournal() const {
    return core_->damagedJournal();
}

bool BackgroundSession::isDelegateThread() const {
    return core_->isSessionThread();
}

}  // namespace net
