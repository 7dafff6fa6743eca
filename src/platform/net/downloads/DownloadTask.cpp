/*
 * Carries out a task's controls, which may be called from any thread. Each first changes the
 * task's atomic state, and only a call that really changes it goes on to hand the task to its
 * session, and only while that session still exists. The description alone is kept under the
 * mutex. A task whose session is gone still changes state but reaches no one.
 */
#include "platform/net/downloads/DownloadTask.h"

#include "platform/net/downloads/SessionCore.h"

namespace net {

DownloadTask::DownloadTask(std::weak_ptr<SessionCore> session, std::int64_t id, DownloadRequest request)
    : session_(std::move(session)), id_(id), request_(std::move(request)) {}

std::string DownloadTask::taskDescription() const {
    std::lock_guard lock(mutex_);
    return description_;
}

void DownloadTask::setTaskDescription(std::string description) {
    {
        std::lock_guard lock(mutex_);
        description_ = std::move(description);
    }
    // The lock is released first, so the session's work never runs while this task's mutex is
    // held.
    if (auto session = session_.lock()) session->describe(shared_from_this());
}

void DownloadTask::resume() {
    auto expected = DownloadTaskState::suspended;
    // Only a suspended task resumes: a second resume, or one after cancelling or completion,
    // changes nothing and is not passed on.
    if (!state_.compare_exchange_strong(expected, DownloadTaskState::running)) return;
    if (auto session = session_.lock()) session->resume(shared_from_this());
}

void DownloadTask::suspend() {
    auto expected = DownloadTaskState::running;
    if (!state_.compare_exchange_strong(expected, DownloadTaskState::suspended)) return;
    if (auto session = session_.lock()) session->suspend(shared_from_this());
}

void DownloadTask::cancel() {
    auto state = state_.load();
    // Cancelling again, or after completion, is ignored. Otherwise the state turns to canceling
    // before the session hears of it, so later controls already see it.
    if (state == DownloadTaskState::completed || state == DownloadTaskState::canceling) return;
    state_ = DownloadTaskState::canceling;
    if (auto session = session_.lock()) session->cancel(shared_from_this(), false, nullptr);
}

void DownloadTask::cancelByProducingResumeData(std::function<void(std::optional<std::string>)> done) {
    auto state = state_.load();
    auto session = session_.lock();
    // `done` is still called, with nothing, when there is nothing to cancel or no session, and the
    // state then stays as it was.
    if (state == DownloadTaskState::completed || state == DownloadTaskState::canceling || !session) {
        if (done) done(std::nullopt);
        return;
    }
    state_ = DownloadTaskState::canceling;
    session->cancel(shared_from_this(), true, std::move(done));
}

}  // namespace net
