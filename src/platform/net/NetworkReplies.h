#pragma once

// Shared plumbing of HttpSession and UrlSession: turning our requests into Qt requests and Qt
// replies into HttpResponse. Not for use outside src/platform/net.

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/SessionConfiguration.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace net::detail {

struct PreparedRequest {
    QNetworkRequest request;  // the first hop
    HttpMethod method = HttpMethod::Get;
    QByteArray body;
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
};

// The Qt request, or nullopt with `error` set when the address cannot be used.
std::optional<PreparedRequest> prepare(const HttpRequest& request, const SessionConfiguration& config,
                                       std::string& error);

// Runs the request on `manager` (call on the manager's thread), following redirects the way
// browsers do: up to 16, also from https to http; 301/302 turn a POST into a GET and 303 turns
// every method but HEAD into a GET. Once a hop leaves the request's origin (scheme, host,
// port) it carries only `crossOriginHeaders` and the cookies stored for where it goes, and a
// 307/308 that would carry the body to another origin ends the request without a response.
// A request that does not follow redirects gets the 3xx as its answer. `done` runs on the
// manager's thread with the last answer.
void perform(QNetworkAccessManager& manager, std::shared_ptr<const PreparedRequest> prepared,
             std::function<void(const HttpResponse&)> done);

// Gives the manager a cookie jar on the shared storage.
void setUpManager(QNetworkAccessManager& manager);

HttpResponse noResponse(std::string requestUrl, std::string error);

}  // namespace net::detail
