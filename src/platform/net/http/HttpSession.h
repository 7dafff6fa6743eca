#pragma once

#include "platform/net/http/HttpRequest.h"
#include "platform/net/http/HttpResponse.h"
#include "platform/net/http/SessionConfiguration.h"

#include <functional>
#include <mutex>
#include <string>

namespace net {

// The HTTP client. A session is its configuration (default headers, cookie policy) over one
// shared network stack on the GUI thread and the shared cookie storage; no answer is cached.
// Requests may be started from any thread; every completion runs on the main queue, exactly once,
// never inside the call that started the request. A session may be released while its requests
// run: they still complete.
class HttpSession {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    explicit HttpSession(SessionConfiguration configuration = SessionConfiguration::standard());

    // The client's default session (standard configuration), created on first use.
    static HttpSession& defaultSession();
    // The session of the services that need no cookie (the media API, the notices, the version
    // gate, the metadata services): SessionConfiguration::withoutCookies(), created on first use.
    static HttpSession& cookieless();

    SessionConfiguration configuration() const;
    // Applies to requests started afterwards.
    void setConfiguration(SessionConfiguration configuration);

    void request(HttpRequest request, Completion completion);
    // The same, the completion taking the response itself, moved to it and never copied: for
    // an answer whose body (megabytes) goes on to another thread.
    using TakingCompletion = std::function<void(HttpResponse)>;
    void requestTaking(HttpRequest request, TakingCompletion completion);
    void get(std::string url, Completion completion) { request(HttpRequest::get(std::move(url)), std::move(completion)); }
    void post(std::string url, Fields parameters, Completion completion) {
        request(HttpRequest::post(std::move(url), std::move(parameters)), std::move(completion));
    }

private:
    mutable std::mutex mutex_;
    SessionConfiguration configuration_;
};

}  // namespace net
