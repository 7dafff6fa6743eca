#pragma once

#include "platform/net/http/HttpResponse.h"

#include <functional>
#include <memory>
#include <string>

class QThread;

namespace net {

// The shared URL session: plain GET requests run on a thread of its own with a network stack of
// its own, sharing the cookie storage with the HTTP client. Redirects are followed (https to http
// too, with the HTTP client's rules for other origins) and the answer's `url` is the final
// address, whatever its status; a transfer broken after the headers is no answer, and so is a
// body larger than kDefaultMaxBodyBytes. No extra headers beyond the standard ones, 60 s
// time-out, and a request ends at the page deadline (kPageDeadline) whatever it receives.
// Completions run on the session's thread, not on the main queue: hop to the main queue before
// touching the UI or a main-thread database handle.
class UrlSession {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    static UrlSession& shared();

    // Starts a GET of `url` at once; the completion runs once on the session's thread.
    // An address that cannot be formed completes (on that thread) without a response.
    void get(std::string url, Completion completion);

    // The session's thread (for checks and tests).
    QThread* thread() const;

    // Ends the thread; requests started later never complete. Runs by itself when the
    // application object goes away.
    void shutdown();

    ~UrlSession();
    UrlSession(const UrlSession&) = delete;
    UrlSession& operator=(const UrlSession&) = delete;

private:
    UrlSession();

    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace net
