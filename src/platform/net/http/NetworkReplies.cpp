#include "platform/net/http/NetworkReplies.h"

#include "platform/json/JsonText.h"
#include "platform/net/http/HttpHop.h"
#include "platform/net/http/HttpStack.h"
#include "platform/net/http/UrlEncoding.h"

#include <variant>

namespace net::detail {
namespace {

bool sameName(const std::string& a, const char* b) {
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Request headers: the session's defaults, then the request's own, a later field replacing an
// earlier one of the same name.
Fields mergeHeaders(const Fields& defaults, const Fields& own) {
    Fields out;
    auto put = [&](const std::string& name, const std::string& value) {
        for (auto& field : out) {
            if (QString::fromStdString(field.first).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
                field.second = value;
                return;
            }
        }
        out.emplace_back(name, value);
    };
    for (const auto& [name, value] : defaults) put(name, value);
    for (const auto& [name, value] : own) put(name, value);
    return out;
}

bool hasHeader(const Fields& fields, const char* name) {
    for (const auto& field : fields) {
        if (sameName(field.first, name)) return true;
    }
    return false;
}

Fields withoutHeader(Fields fields, const char* name) {
    std::erase_if(fields, [name](const auto& field) { return sameName(field.first, name); });
    return fields;
}

bool isWebScheme(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

int effectivePort(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(a) == effectivePort(b);
}

}  // namespace

std::optional<PreparedRequest> prepare(const HttpRequest& request, const SessionConfiguration& config,
                                       std::string& error) {
    PreparedRequest prepared;
    prepared.method = request.method;
    prepared.url = request.url;
    prepared.validateStatus = request.validateStatus;
    prepared.followRedirects = request.followRedirects;
    prepared.maxBodyBytes = request.maxBodyBytes;
    prepared.sendCookies = config.sendCookies;
    prepared.saveCookies = config.cookieAcceptPolicy != CookieAcceptPolicy::Never;
    prepared.timeoutMs = static_cast<int>(request.timeout.count());
    prepared.deadline = request.deadline;
    // The client writes "Host" from the address of each hop; one set by hand would name another server.
    prepared.sentHeaders = withoutHeader(mergeHeaders(config.defaultHeaders, request.headers), "Host");
    for (const char* name : {"User-Agent", "Accept", "Accept-Language"}) {
        for (const auto& field : config.defaultHeaders) {
            if (sameName(field.first, name)) prepared.crossOriginHeaders.push_back(field);
        }
    }

    std::string address = request.url;
    bool inQuery = request.method == HttpMethod::Get || request.method == HttpMethod::Head ||
                   request.method == HttpMethod::Delete;
    if (request.encoding == ParameterEncoding::Json) {
        nlohmann::json body = request.json.value_or(nlohmann::json());
        if (!request.json) {
            body = nlohmann::json::object();
            for (const auto& [name, value] : request.parameters) body[name] = value;
        }
        // JSON holds Unicode text only: a body with other bytes is not sent.
        std::optional<std::string> text = jsonText(body);
        if (!text) {
            error = "the JSON body holds text that is not UTF-8";
            return std::nullopt;
        }
        prepared.body = std::move(*text);
        prepared.hasBody = true;
        if (!hasHeader(prepared.sentHeaders, "Content-Type")) {
            prepared.sentHeaders.emplace_back("Content-Type", "application/json");
        }
    } else if (inQuery) {
        address = appendQuery(address, request.parameters);
    } else if (!request.parameters.empty()) {
        prepared.body = formEncode(request.parameters);
        prepared.hasBody = true;
        if (!hasHeader(prepared.sentHeaders, "Content-Type")) {
            prepared.sentHeaders.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
        }
    }

    auto url = parseUrl(address);
    if (!url) {
        error = "invalid address";
        return std::nullopt;
    }
    if (!isWebScheme(*url)) {
        error = "unsupported address";
        return std::nullopt;
    }
    prepared.address = *url;
    return prepared;
}

namespace {

constexpr int maxRedirects = 16;

// Where a failed hop went, as its failure text names it: scheme, host and port only. The path and
// query of a stream or an API call may carry tokens and keys, and failure texts reach the console.
std::string originOf(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

HttpResponse failure(const PreparedRequest& prepared, std::string error) {
    HttpResponse response = noResponse(prepared.url, std::move(error));
    response.requestHeaders = prepared.sentHeaders;
    return response;
}

HttpResponse readAnswer(HopAnswer answer, const QUrl& url, const PreparedRequest& prepared) {
    if (answer.tooLarge) {
        return noResponse(prepared.url, "answer larger than " + std::to_string(prepared.maxBodyBytes) + " bytes");
    }
    // A hop that could not connect or ran out of time says so, and names where it went.
    const std::string where = originOf(url);
    if (answer.status <= 0) {
        return failure(prepared, transferFailureText(answer.failure, where, answer.error.value_or("no response")));
    }
    // Headers came, but the transfer broke off afterwards (closed early, fewer bytes than
    // announced, a chunked or encoded body without its end, time-out, a body that does not
    // decode): what arrived is not the answer, so it counts as no response at all.
    if (answer.error) {
        return failure(prepared, transferFailureText(answer.failure == TransferFailure::timedOut
                                                         ? TransferFailure::timedOut
                                                         : TransferFailure::broken,
                                                     where, "transfer broken after status " +
                                                                std::to_string(answer.status) + ": " + *answer.error));
    }
    HttpResponse response;
    response.requestUrl = prepared.url;
    response.requestHeaders = prepared.sentHeaders;
    response.status = answer.status;
    response.url = url.toString(QUrl::FullyEncoded).toStdString();
    response.headers = std::move(answer.headers);
    response.siteSession = answer.siteSession;
    response.body = std::move(answer.body);
    if (prepared.validateStatus && (response.status < 200 || response.status > 299)) {
        response.error = "status " + std::to_string(response.status);
    }
    return response;
}

// One hop of a request: where it goes now, with which method, headers and body, and how many
// redirects led here.
struct Hop {
    QUrl url;
    HttpMethod method;
    bool withBody;
    Fields headers;
    bool crossedOrigin;  // some hop left the request's origin: its own headers stay behind for good
    int redirects;
    std::chrono::milliseconds timeLeft;  // of the request's deadline, for this hop and the next ones
};

// The next hop of a redirect answer, or an error text when the chain must end here.
std::variant<Hop, std::string> redirectHop(const Hop& hop, int status, const QUrl& target,
                                           const PreparedRequest& prepared) {
    if (hop.redirects >= maxRedirects) return std::string("too many redirects");
    Hop next = hop;
    next.redirects = hop.redirects + 1;
    next.url = target;
    bool toGet = (status == 303 && hop.method != HttpMethod::Head) ||
                 ((status == 301 || status == 302) && hop.method == HttpMethod::Post);
    if (toGet) {
        next.method = HttpMethod::Get;
        next.withBody = false;
        next.headers = withoutHeader(std::move(next.headers), "Content-Type");
    }
    if (!hop.crossedOrigin && !sameOrigin(target, prepared.address)) {
        if (next.withBody) return std::string("redirect to another origin would carry the body");
        next.crossedOrigin = true;
        next.headers = prepared.crossOriginHeaders;
    }
    return next;
}

std::string fieldValue(const Fields& fields, const char* name) {
    for (const auto& field : fields) {
        if (sameName(field.first, name)) return field.second;
    }
    return {};
}

void sendHop(HttpStack& stack, std::shared_ptr<const PreparedRequest> prepared, Hop hop,
             std::function<void(HttpResponse)> done) {
    HopRequest request;
    request.url = hop.url;
    request.method = hop.method;
    if (hop.withBody) request.body = prepared->body;
    request.headers = hop.headers;
    request.sendCookies = prepared->sendCookies;
    request.saveCookies = prepared->saveCookies;
    request.followRedirects = prepared->followRedirects;
    request.maxBodyBytes = prepared->maxBodyBytes;
    request.timeLimit = hop.timeLeft;
    const std::chrono::milliseconds idleLimit(prepared->timeoutMs);
    stack.start(std::make_unique<HttpHop>(std::move(request)), idleLimit,
                [&stack, prepared, hop, done = std::move(done)](HopAnswer answer) mutable {
        const int status = answer.status;
        const std::string location = fieldValue(answer.headers, "Location");
        const bool redirect = prepared->followRedirects && !answer.tooLarge &&
                              (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
                              !location.empty();
        if (redirect) {
            QUrl target = hop.url.resolved(QUrl::fromEncoded(QByteArray::fromStdString(location)));
            if (target.isValid() && isWebScheme(target)) {
                auto next = redirectHop(hop, status, target, *prepared);
                if (auto* following = std::get_if<Hop>(&next)) {
                    following->timeLeft = hop.timeLeft - answer.elapsed;
                    if (following->timeLeft <= std::chrono::milliseconds::zero()) {
                        next = transferFailureText(TransferFailure::timedOut, originOf(target),
                                                   "deadline of " + std::to_string(prepared->deadline.count()) +
                                                       " ms passed");
                    }
                }
                if (auto* error = std::get_if<std::string>(&next)) {
                    done(noResponse(prepared->url, *error));
                } else {
                    sendHop(stack, prepared, std::get<Hop>(std::move(next)), std::move(done));
                }
                return;
            }
        }
        done(readAnswer(std::move(answer), hop.url, *prepared));
    });
}

}  // namespace

void perform(HttpStack& stack, std::shared_ptr<const PreparedRequest> prepared,
             std::function<void(HttpResponse)> done) {
    Hop first{prepared->address, prepared->method, prepared->hasBody, prepared->sentHeaders, false, 0, prepared->deadline};
    sendHop(stack, std::move(prepared), std::move(first), std::move(done));
}

HttpResponse noResponse(std::string requestUrl, std::string error) {
    HttpResponse response;
    response.requestUrl = std::move(requestUrl);
    response.error = std::move(error);
    return response;
}

}  // namespace net::detail
