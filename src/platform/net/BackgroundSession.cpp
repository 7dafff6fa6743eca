#include "platform/net/BackgroundSession.h"

#include "platform/net/SessionCore.h"

#include <cstdlib>
#include <filesystem>

namespace net {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

std::filesystem::path dataFolder() {
    if (auto data = environment("TREVANTO_DATA_DIR"); !data.empty()) return data;
    if (auto xdg = environment("XDG_DATA_HOME"); !xdg.empty()) return std::filesystem::path(xdg) / "trevanto";
    if (auto home = environment("HOME"); !home.empty()) return std::filesystem::path(home) / ".local/share/trevanto";
    return std::filesystem::temp_directory_path() / "trevanto";
}

}  // namespace

BackgroundSessionConfiguration BackgroundSessionConfiguration::background(const std::string& identifier) {
    return {identifier, (dataFolder() / "BackgroundSessions" / identifier).string()};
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
