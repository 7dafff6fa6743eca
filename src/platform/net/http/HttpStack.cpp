/*
 * Drives libcurl's multi interface from the Qt event loop. The constructor registers socket and
 * timer callbacks, so libcurl asks for QSocketNotifiers and one single-shot timer, and every
 * notifier signal or timer tick calls act, which lets libcurl progress and then collects finished
 * transfers. start either runs a hop at once or queues it behind its origin's slots; launch adds
 * the easy handle to the multi handle and arms a watchdog for that hop. Ended hops leave running_
 * and free their origin slot, which may launch a waiting hop, before any completion is called.
 */
#include "platform/net/http/HttpStack.h"

#include "platform/foundation/LibCurl.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <vector>

namespace net::detail {
namespace {

// A seventh hop to the same origin waits in waiting_ until release frees a slot.
constexpr int kConnectionsPerOrigin = 6;

std::string originOf(const QUrl& url) {
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return (url.scheme() + QLatin1String("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port))
        .toStdString();
}

}  // namespace

HttpStack::HttpStack() : context_(std::make_unique<QObject>()), alive_(std::make_shared<bool>(true)) {
    multi_ = late::curl().multi_init();
    curlTimer_ = new QTimer(context_.get());
    curlTimer_->setSingleShot(true);
    // libcurl's timer expiry is reported to it as an action on CURL_SOCKET_TIMEOUT.
    QObject::connect(curlTimer_, &QTimer::timeout, context_.get(), [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    late::curl().multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &HttpStack::onSocket);
    late::curl().multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    late::curl().multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &HttpStack::onTimer);
    late::curl().multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

HttpStack::~HttpStack() {
    // Reset first: if this destructor runs inside a completion, the weak_ptr held by end expires,
    // and end calls no further completions.
    alive_.reset();
    // From here libcurl tells nothing more: the notifiers and timers go with the context.
    late::curl().multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, nullptr);
    late::curl().multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, nullptr);
    // Each running easy handle leaves the multi handle before multi_cleanup; its Done is dropped
    // unrun when running_ is cleared.
    for (auto& [easy, running] : running_) late::curl().multi_remove_handle(multi_, easy);
    running_.clear();
    waiting_.clear();
    late::curl().multi_cleanup(multi_);
    context_.reset();
}

void HttpStack::start(std::unique_ptr<HttpHop> hop, std::chrono::milliseconds idleLimit, Done done) {
    std::string origin = originOf(hop->url());
    Waiting waiting{std::move(hop), idleLimit, std::move(done)};
    // operator[] starts a new origin at zero busy slots.
    if (perOrigin_[origin] >= kConnectionsPerOrigin) {
        waiting_[origin].push_back(std::move(waiting));
        return;
    }
    launch(std::move(origin), std::move(waiting));
}

void HttpStack::launch(std::string origin, Waiting waiting) {
    CURL* easy = waiting.hop->handle();
    // A hop with no handle, or one libcurl refuses, ends with CURLE_FAILED_INIT from a zero-delay
    // timer, so done never runs inside start, and it takes no origin slot.
    if (!easy || late::curl().multi_add_handle(multi_, easy) != CURLM_OK) {
        // Ends like any transfer: later, from the event loop.
        auto hop = std::shared_ptr<HttpHop>(std::move(waiting.hop));
        QTimer::singleShot(0, context_.get(), [hop, done = std::move(waiting.done)] { done(hop->finish(CURLE_FAILED_INIT)); });
        return;
    }
    // Counted only after a successful add, so each increment is matched by one release in end.
    ++perOrigin_[origin];
    waiting.hop->started();
    auto* watchdog = new QTimer(context_.get());
    watchdog->setSingleShot(true);
    // The watchdog looks the handle up in running_ again, so a tick for a hop that has already
    // ended does nothing.
    QObject::connect(watchdog, &QTimer::timeout, context_.get(), [this, easy] { checkIdle(easy); });
    watchdog->start(waiting.idleLimit);
    running_.emplace(easy, Running{std::move(waiting.hop), waiting.idleLimit, std::move(waiting.done), std::move(origin),
                                   watchdog});
}

void HttpStack::release(const std::string& origin) {
    auto count = perOrigin_.find(origin);
    // An origin's count is erased at zero, so perOrigin_ holds only origins with running hops.
    if (count != perOrigin_.end() && --count->second <= 0) perOrigin_.erase(count);
    auto queue = waiting_.find(origin);
    if (queue == waiting_.end()) return;
    // One freed slot launches exactly one queued hop, taken oldest first.
    Waiting next = std::move(queue->second.front());
    queue->second.pop_front();
    if (queue->second.empty()) waiting_.erase(queue);
    launch(origin, std::move(next));
}

int HttpStack::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    static_cast<HttpStack*>(self)->watchSocket(socket, what);
    return 0;
}

void HttpStack::watchSocket(curl_socket_t socket, int what) {
    if (what == CURL_POLL_REMOVE) {
        auto it = sockets_.find(socket);
        if (it == sockets_.end()) return;
        // The notifier may be the one whose signal is being handled: it goes later.
        for (QSocketNotifier* notifier : {it->second.read, it->second.write}) {
            if (!notifier) continue;
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
        sockets_.erase(it);
        return;
    }
    Socket& watched = sockets_[socket];
    // Notifiers are made once per direction and then only enabled or disabled: CURL_POLL_IN
    // followed by CURL_POLL_OUT leaves the read notifier disabled and the write notifier enabled.
    auto watch = [this, socket](QSocketNotifier*& notifier, QSocketNotifier::Type type, int events, bool wanted) {
        if (!wanted) {
            if (notifier) notifier->setEnabled(false);
            return;
        }
        if (!notifier) {
            notifier = new QSocketNotifier(static_cast<qintptr>(socket), type, context_.get());
            QObject::connect(notifier, &QSocketNotifier::activated, context_.get(),
                             [this, socket, events] { act(socket, events); });
        }
        notifier->setEnabled(true);
    };
    watch(watched.read, QSocketNotifier::Read, CURL_CSELECT_IN, what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    watch(watched.write, QSocketNotifier::Write, CURL_CSELECT_OUT, what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

int HttpStack::onTimer(CURLM*, long milliseconds, void* self) {
    auto* stack = static_cast<HttpStack*>(self);
    // A negative value asks for the timer to be removed; zero fires on the next pass of the event
    // loop.
    if (milliseconds < 0) {
        stack->curlTimer_->stop();
    } else {
        stack->curlTimer_->start(static_cast<int>(milliseconds));
    }
    return 0;
}

void HttpStack::act(curl_socket_t socket, int events) {
    int running = 0;
    // Transfers this action completes are read from libcurl's message queue in collectFinished.
    late::curl().multi_socket_action(multi_, socket, events, &running);
    collectFinished();
}

void HttpStack::collectFinished() {
    std::vector<std::pair<Running, HopAnswer>> ended;
    int left = 0;
    while (CURLMsg* message = late::curl().multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        auto it = running_.find(easy);
        // A message for a handle not in running_ is skipped.
        if (it == running_.end()) continue;
        late::curl().multi_remove_handle(multi_, easy);
        Running running = std::move(it->second);
        running_.erase(it);
        HopAnswer answer = running.hop->finish(result);
        ended.emplace_back(std::move(running), std::move(answer));
    }
    end(std::move(ended));
}

void HttpStack::checkIdle(CURL* easy) {
    auto it = running_.find(easy);
    if (it == running_.end()) return;
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            it->second.hop->lastActivity());
    // Re-armed for the time left: with a 30000 ms limit and the last activity 12000 ms ago, the
    // check runs again in 18000 ms.
    if (idle < it->second.idleLimit) {
        it->second.watchdog->start(it->second.idleLimit - idle);
        return;
    }
    late::curl().multi_remove_handle(multi_, easy);
    Running running = std::move(it->second);
    running_.erase(it);
    HopAnswer answer = running.hop->finish(CURLE_OPERATION_TIMEDOUT);
    // A tooLarge answer keeps its own error, so the size limit is reported and not a time-out.
    if (!answer.tooLarge) {
        answer.error = "no data for " + std::to_string(running.idleLimit.count()) + " ms";
        answer.failure = TransferFailure::timedOut;
    }
    std::vector<std::pair<Running, HopAnswer>> ended;
    ended.emplace_back(std::move(running), std::move(answer));
    end(std::move(ended));
}

void HttpStack::end(std::vector<std::pair<Running, HopAnswer>> ended) {
    // Free every slot first: a completion may start the next hop of its request.
    for (auto& [running, answer] : ended) {
        // Stopped now: a later tick would look up a handle whose address a new hop may reuse.
        running.watchdog->stop();
        running.watchdog->deleteLater();
        running.hop.reset();
        release(running.origin);
    }
    // A weak copy, because a completion may delete the stack and reset alive_.
    std::weak_ptr<bool> alive = alive_;
    for (auto& [running, answer] : ended) {
        if (alive.expired()) return;  // a completion ended the stack
        running.done(std::move(answer));
    }
}

}  // namespace net::detail
