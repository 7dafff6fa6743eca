#include "platform/net/http/HttpSession.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/net/http/FirstFrameHold.h"
#include "platform/net/http/HttpStack.h"
#include "platform/net/http/NetworkReplies.h"

#include <QCoreApplication>

#include <memory>

namespace net {
namespace {

std::unique_ptr<detail::HttpStack>& mainStackHolder() {
    static std::unique_ptr<detail::HttpStack> stack;
    return stack;
}

// Runs as the application object goes away, while its event machinery still works: requests
// still running end without an answer (nothing could run their completions any more) and
// everything they held is freed.
void releaseMainStack() {
    mainStackHolder().reset();
}

// The network stack of every HttpSession. It lives on the GUI thread and goes with the
// application object; call only on the GUI thread.
detail::HttpStack* mainStack() {
    std::unique_ptr<detail::HttpStack>& stack = mainStackHolder();
    if (!stack) {
        if (!QCoreApplication::instance()) return nullptr;
        stack = std::make_unique<detail::HttpStack>();
        qAddPostRoutine(releaseMainStack);
    }
    return stack.get();
}

void start(std::shared_ptr<detail::PreparedRequest> prepared, HttpSession::TakingCompletion completion) {
    // Before the app's first frame the request waits (FirstFrameHold.h).
    if (requestsHeld()) {
        detail::startAfterHold([prepared = std::move(prepared), completion = std::move(completion)]() mutable {
            start(std::move(prepared), std::move(completion));
        });
        return;
    }
    detail::HttpStack* stack = mainStack();
    if (!stack) return;  // no application: nothing can run the completion either
    detail::perform(*stack, std::move(prepared), [completion = std::move(completion)](HttpResponse response) {
        if (completion) completion(std::move(response));
    });
}

}  // namespace

HttpSession::HttpSession(SessionConfiguration configuration) : configuration_(std::move(configuration)) {}

HttpSession& HttpSession::defaultSession() {
    static HttpSession session;
    return session;
}

HttpSession& HttpSession::cookieless() {
    static HttpSession session(SessionConfiguration::withoutCookies());
    return session;
}

SessionConfiguration HttpSession::configuration() const {
    std::lock_guard lock(mutex_);
    return configuration_;
}

void HttpSession::setConfiguration(SessionConfiguration configuration) {
    std::lock_guard lock(mutex_);
    configuration_ = std::move(configuration);
}

void HttpSession::request(HttpRequest request, Completion completion) {
    requestTaking(std::move(request), [completion = std::move(completion)](HttpResponse response) {
        if (completion) completion(response);
    });
}

void HttpSession::requestTaking(HttpRequest request, TakingCompletion completion) {
    std::string error;
    auto prepared = detail::prepare(request, configuration(), error);
    if (!prepared) {
        dispatch::main().async([response = detail::noResponse(request.url, error), completion = std::move(completion)]() mutable {
            if (completion) completion(std::move(response));
        });
        return;
    }
    auto shared = std::make_shared<detail::PreparedRequest>(std::move(*prepared));
    if (dispatch::isMainThread()) {
        start(std::move(shared), std::move(completion));
    } else {
        dispatch::main().async([shared, completion = std::move(completion)]() mutable {
            start(std::move(shared), std::move(completion));
        });
    }
}

}  // namespace net
