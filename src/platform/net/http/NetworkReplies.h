#pragma once

// Shared plumbing of HttpSession and UrlSession: turning our requests into hops on the network
// stack, following redirects hop by hop, and the last hop's answer into HttpResponse. Not for
// use outside src/platform/net.

#include "platform/net/http/HttpRequest.h"
#include "platform/net/http/HttpResponse.h"
#include "platform/net/http/SessionConfiguration.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net::detail {

class HttpStack;

struct PreparedRequest {
    QUrl address;  // where the first hop goes
    HttpMethod method = HttpMethod::Get;
    std::string body;
    bool hasBody = false;
    Fields sentHeaders;
    // What a hop to another origin carries instead: the session's own User-Agent, Accept and
    // Accept-Language, nothing the request added.
    Fields crossOriginHeaders;
    std::string url;  // as asked for
    bool validateStatus = false;
    bool followRedirects = true;
    std::size_t maxBodyBytes = 0;  // 0: no limit
    bool sendCookies = true;
    bool saveCookies = true;
    int timeoutMs = 60000;
    std::chrono::milliseconds deadline = kPageDeadline;  // the whole request, all hops together
};

// The request ready to send, or nullopt with `error` set when the address cannot be used.
std::optional<PreparedRequest> prepare(const HttpRequest& request, const SessionConfiguration& config,
                                       std::string& error);

// Runs the request on `stack` (call on the stack's thread), following redirects the way
// browsers do: up to 16, also from https to http; 301/302 turn a POST into a GET and 303 turns
// every method but HEAD into a GET. Once a hop leaves the request's origin (scheme, host,
// port) it carries only `crossOriginHeaders` and the cookies stored for where it goes, and a
// 307/308 that would carry the body to another origin ends the request without a response.
// A request that does not follow redirects gets the 3xx as its answer. A body that did not come
// whole (short of its Content-Length, a chunked body without its last chunk, a gzip or deflate
// stream without its end) is no answer. `done` runs on the stack's thread with the last answer,
// never inside this call, and is handed the answer itself (its body is never copied).
void perform(HttpStack& stack, std::shared_ptr<const PreparedRequest> prepared,
             std::function<void(HttpResponse)> done);

HttpResponse noResponse(std::string requestUrl, std::string error);

}  // namespace net::detail
