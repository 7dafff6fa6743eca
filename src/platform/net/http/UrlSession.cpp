/*
 * Runs the shared session's GET requests on one thread of their own. A Worker holds the thread, a
 * context object moved onto it, the HttpStack made lazily, the configuration and a stopped flag
 * guarded by a mutex. get() queues each request onto the context, so preparation, the stack and
 * completions all run on that thread. shutdown() sets the flag under the same mutex, deletes the
 * stack on the thread, then stops and joins it. Because get() checks the flag while holding the
 * mutex, each request is either queued before shutdown or dropped without completing.
 */
#include "platform/net/http/UrlSession.h"

#include "platform/net/http/HttpStack.h"
#include "platform/net/http/NetworkReplies.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <mutex>

namespace net {

struct UrlSession::Worker {
    QThread thread;
    QObject* context = nullptr;                   // lives on `thread`
    std::unique_ptr<detail::HttpStack> stack;     // created, used and deleted on `thread` only
    SessionConfiguration configuration = SessionConfiguration::standard();
    std::mutex mutex;
    // Set once by shutdown; get() reads it under the mutex.
    bool stopped = false;
};

namespace {

void stopSharedSession() {
    UrlSession::shared().shutdown();
}

}  // namespace

UrlSession::UrlSession() : worker_(std::make_unique<Worker>()) {
    worker_->thread.setObjectName(QStringLiteral("UrlSession"));
    // Made without a parent so that it can move to the thread. It is deleted only after the thread
    // has stopped.
    worker_->context = new QObject;
    worker_->context->moveToThread(&worker_->thread);
    worker_->thread.start();
    // The thread must end before the application object goes away.
    if (QCoreApplication::instance()) qAddPostRoutine(stopSharedSession);
}

UrlSession::~UrlSession() {
    shutdown();
}

UrlSession& UrlSession::shared() {
    // Built on first use. Its destructor calls shutdown again, which returns at once once the post
    // routine has run.
    static UrlSession session;
    return session;
}

QThread* UrlSession::thread() const {
    return &worker_->thread;
}

void UrlSession::shutdown() {
    Worker* worker = worker_.get();
    {
        std::lock_guard lock(worker->mutex);
        // A second call (the post routine, then the destructor) does nothing.
        if (worker->stopped) return;
        worker->stopped = true;
    }
    // On the session's own thread it cannot block on itself, so the thread keeps running and the
    // context is not deleted.
    if (worker->thread.isRunning() && QThread::currentThread() != &worker->thread) {
        // The stack and its transfers belong to the session's thread: delete them there.
        QMetaObject::invokeMethod(worker->context, [worker] { worker->stack.reset(); }, Qt::BlockingQueuedConnection);
        worker->thread.quit();
        worker->thread.wait();
    }
    if (!worker->thread.isRunning()) {
        delete worker->context;
        worker->context = nullptr;
    }
}

void UrlSession::get(std::string url, Completion completion) {
    HttpRequest request = HttpRequest::get(url);
    // The 60 s idle limit and the page deadline are set here, whatever HttpRequest::get chose.
    request.timeout = std::chrono::seconds(60);
    request.deadline = kPageDeadline;
    Worker* worker = worker_.get();
    std::lock_guard lock(worker->mutex);
    if (worker->stopped) return;
    QMetaObject::invokeMethod(
        worker->context,
        [worker, request = std::move(request), completion = std::move(completion)] {
            std::string error;
            auto prepared = detail::prepare(request, worker->configuration, error);
            if (!prepared) {
                if (completion) completion(detail::noResponse(request.url, error));
                return;
            }
            // Made on the first request, so the stack is created on the session's thread.
            if (!worker->stack) worker->stack = std::make_unique<detail::HttpStack>();
            detail::perform(*worker->stack, std::make_shared<detail::PreparedRequest>(std::move(*prepared)),
                            [completion](const HttpResponse& response) {
                                // A request given no completion still runs, and its answer is
                                // dropped.
                                if (completion) completion(response);
                            });
        },
        Qt::QueuedConnection);
}

}  // namespace net
