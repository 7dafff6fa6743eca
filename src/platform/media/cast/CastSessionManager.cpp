#include "platform/media/cast/CastSessionManager.h"

#include "platform/dispatch/Dispatch.h"

#include <algorithm>

namespace media {

namespace {

using Retired = std::vector<std::shared_ptr<CastSession>>;

// Lets go of the retired sessions that are done (all of them with `all`), never inside a
// session's own read loop: this runs from the main queue. Ended sessions still closing are
// looked at again a little later (their goodbye takes a few seconds at most).
void sweep(const std::weak_ptr<Retired>& weak) {
    auto retired = weak.lock();
    if (!retired) return;
    std::erase_if(*retired, [](const std::shared_ptr<CastSession>& session) { return session->isClosed(); });
    if (!retired->empty()) dispatch::asyncAfter(std::chrono::milliseconds(100), [weak] { sweep(weak); });
}

}  // namespace

CastSessionManager::CastSessionManager(std::string applicationID) : applicationID_(std::move(applicationID)) {}

CastSessionManager::~CastSessionManager() {
    if (current_) current_->end(false);
}

void CastSessionManager::keepUntilClosed(std::shared_ptr<CastSession> session) {
    if (!session) return;
    const bool idle = retired_->empty();
    retired_->push_back(std::move(session));
    if (idle) {
        std::weak_ptr<Retired> weak = retired_;
        dispatch::main().async([weak] { sweep(weak); });
    }
}

void CastSessionManager::shutDown() {
    if (current_) current_->end(false);
    // The sessions go now, each closing its connection (what is written out by then is sent).
    auto current = std::move(current_);
    Retired retired;
    retired.swap(*retired_);
    current.reset();
    retired.clear();
}

bool CastSessionManager::hasConnectedSession() const {
    return current_ && current_->connectionState() == CastSession::State::connected;
}

template <class Report>
void CastSessionManager::tell(Report report) {
    const auto listeners = listeners_;
    for (auto* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) report(*listener);
}

void CastSessionManager::release() {
    // The session may be inside its channel's read loop: let it go on a later turn.
    keepUntilClosed(std::move(current_));
}

bool CastSessionManager::startSession(const CastDevicePtr& device) {
    if (!device || hasConnectedSession()) return false;
    // A session still starting gives way to the newer choice.
    if (current_) endSessionAndStopCasting(true);
    auto session = std::make_shared<CastSession>(device, applicationID_);
    current_ = session;
    CastSession* raw = session.get();
    tell([raw](SessionManagerListener& l) { l.sessionWillStart(*raw); });
    std::weak_ptr<CastSession> weak = session;
    session->start(
        [this, weak](const std::string& error) {
            auto session = weak.lock();
            if (!session || session != current_) return;
            if (error.empty()) {
                tell([&](SessionManagerListener& l) { l.sessionDidStart(*session); });
            } else {
                release();
                tell([&](SessionManagerListener& l) { l.sessionDidFailToStart(*session, error); });
            }
        },
        [this, weak](const std::string& error) {
            auto session = weak.lock();
            if (!session || session != current_) return;
            release();
            tell([&](SessionManagerListener& l) { l.sessionDidEnd(*session, error); });
        });
    return true;
}

bool CastSessionManager::endSessionAndStopCasting(bool stopCasting) {
    if (!current_) return false;
    auto session = current_;
    const bool wasConnected = session->connectionState() == CastSession::State::connected;
    session->end(stopCasting);
    keepUntilClosed(std::move(current_));
    if (wasConnected)
        tell([&](SessionManagerListener& l) { l.sessionDidEnd(*session, ""); });
    else
        tell([&](SessionManagerListener& l) { l.sessionDidFailToStart(*session, "the session was ended while starting"); });
    return true;
}

void CastSessionManager::addListener(SessionManagerListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void CastSessionManager::removeListener(SessionManagerListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

}  // namespace media
