#include "platform/net/NetworkReplies.h"

#include "platform/net/CookieStorage.h"
#include "platform/net/UrlEncoding.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>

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

// The Qt request of one hop: these headers and the request's options, nothing else.
QNetworkRequest qtRequest(const QUrl& url, const Fields& headers, const PreparedRequest& prepared) {
    QNetworkRequest qt(url);
    for (const auto& [name, value] : headers) {
        qt.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    }
    qt.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    qt.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    qt.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!prepared.sendCookies) qt.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    if (!prepared.saveCookies) qt.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    qt.setTransferTimeout(prepared.timeoutMs);
    return qt;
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
    // Qt writes "Host" from the address of each hop; one set by hand would name another server.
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
        prepared.body = QByteArray::fromStdString(body.dump());
        prepared.hasBody = true;
        if (!hasHeader(prepared.sentHeaders, "Content-Type")) {
            prepared.sentHeaders.emplace_back("Content-Type", "application/json");
        }
    } else if (inQuery) {
        address = appendQuery(address, request.parameters);
    } else if (!request.parameters.empty()) {
        prepared.body = QByteArray::fromStdString(formEncode(request.parameters));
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
    prepared.request = qtRequest(*url, prepared.sentHeaders, prepared);
    return prepared;
}

namespace {

constexpr int maxRedirects = 16;

QNetworkReply* send(QNetworkAccessManager& manager, const QNetworkRequest& request, HttpMethod method,
                    const PreparedRequest& prepared) {
    switch (method) {
        case HttpMethod::Get:
            return prepared.hasBody ? manager.sendCustomRequest(request, "GET", prepared.body) : manager.get(request);
        case HttpMethod::Head:
            return manager.head(request);
        case HttpMethod::Post:
            return manager.post(request, prepared.body);
        case HttpMethod::Put:
            return manager.put(request, prepared.body);
        case HttpMethod::Delete:
            return prepared.hasBody ? manager.sendCustomRequest(request, "DELETE", prepared.body)
                                    : manager.deleteResource(request);
        case HttpMethod::Patch:
            return manager.sendCustomRequest(request, "PATCH", prepared.body);
        case HttpMethod::Options:
            return prepared.hasBody ? manager.sendCustomRequest(request, "OPTIONS", prepared.body)
                                    : manager.sendCustomRequest(request, "OPTIONS");
    }
    return manager.get(request);
}

// The errors Qt derives from an HTTP status of 400 or more: the answer itself came whole.
bool isStatusError(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ContentAccessDenied:
        case QNetworkReply::ContentOperationNotPermittedError:
        case QNetworkReply::ContentNotFoundError:
        case QNetworkReply::AuthenticationRequiredError:
        case QNetworkReply::ContentConflictError:
        case QNetworkReply::ContentGoneError:
        case QNetworkReply::UnknownContentError:
        case QNetworkReply::ProtocolInvalidOperationError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
        case QNetworkReply::InternalServerError:
        case QNetworkReply::OperationNotImplementedError:
        case QNetworkReply::ServiceUnavailableError:
        case QNetworkReply::UnknownServerError:
            return true;
        default:
            return false;
    }
}

// Whether fewer bytes came than the answer's Content-Length announced. Qt does not always report
// a connection that the server closed part-way through the body: when the close comes in the
// same read as the last bytes, it may end the reply as if the body were whole. Only plain
// bodies are measured (a decoded body has another length), and a HEAD answer has none.
bool endedShort(const QNetworkReply& reply, const HttpResponse& response) {
    if (reply.operation() == QNetworkAccessManager::HeadOperation) return false;
    if (response.status == 204 || response.status == 304 || response.status < 200) return false;
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") return false;
    bool known = false;
    const qint64 announced = reply.rawHeader("Content-Length").trimmed().toLongLong(&known);
    return known && announced >= 0 && static_cast<qint64>(response.body.size()) < announced;
}

HttpResponse readReply(QNetworkReply& reply, const PreparedRequest& prepared) {
    HttpResponse response;
    response.requestUrl = prepared.url;
    response.requestHeaders = prepared.sentHeaders;
    QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() <= 0) {
        response.error = reply.errorString().toStdString();
        if (response.error->empty()) response.error = "no response";
        return response;
    }
    // Headers came, but the transfer broke off afterwards (closed early, fewer bytes than
    // announced, time-out, a body that does not decode): what arrived is not the answer, so
    // it counts as no response at all.
    QNetworkReply::NetworkError error = reply.error();
    if (error != QNetworkReply::NoError && !(status.toInt() >= 400 && isStatusError(error))) {
        response.error = "transfer broken after status " + std::to_string(status.toInt()) + ": " +
                         reply.errorString().toStdString();
        return response;
    }
    response.status = status.toInt();
    response.url = reply.url().toString(QUrl::FullyEncoded).toStdString();
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        response.headers.emplace_back(name.toStdString(), value.toStdString());
    }
    response.body = reply.readAll().toStdString();
    if (endedShort(reply, response)) {
        HttpResponse broken;
        broken.requestUrl = prepared.url;
        broken.requestHeaders = prepared.sentHeaders;
        broken.error = "transfer broken after status " + std::to_string(response.status) + ": " +
                       std::to_string(response.body.size()) + " of the announced bytes arrived";
        return broken;
    }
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
    if (!hop.crossedOrigin && !sameOrigin(target, prepared.request.url())) {
        if (next.withBody) return std::string("redirect to another origin would carry the body");
        next.crossedOrigin = true;
        next.headers = prepared.crossOriginHeaders;
    }
    return next;
}

void sendHop(QNetworkAccessManager& manager, std::shared_ptr<const PreparedRequest> prepared, Hop hop,
             std::function<void(const HttpResponse&)> done) {
    PreparedRequest bodyless;
    const PreparedRequest* sendAs = prepared.get();
    if (!hop.withBody) {
        bodyless.hasBody = false;
        sendAs = &bodyless;
    }
    QNetworkReply* reply = send(manager, qtRequest(hop.url, hop.headers, *prepared), hop.method, *sendAs);
    if (const std::size_t limit = prepared->maxBodyBytes; limit > 0) {
        // Cut off an answer that grows past the limit (or says it will) instead of holding it.
        auto cut = [reply, limit](qint64 bytes) {
            if (bytes <= static_cast<qint64>(limit) || reply->property("tooLarge").toBool()) return;
            reply->setProperty("tooLarge", true);
            reply->abort();
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cut] {
            bool known = false;
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known) cut(announced);
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [cut](qint64 received, qint64) { cut(received); });
    }
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [&manager, reply, prepared, hop, done = std::move(done)]() mutable {
        reply->deleteLater();
        if (reply->property("tooLarge").toBool()) {
            done(noResponse(prepared->url, "answer larger than " + std::to_string(prepared->maxBodyBytes) + " bytes"));
            return;
        }
        int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QByteArray location = reply->rawHeader("Location");
        bool redirect = prepared->followRedirects &&
                        (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
                        !location.isEmpty();
        if (redirect) {
            QUrl target = reply->url().resolved(QUrl::fromEncoded(location));
            if (target.isValid() && isWebScheme(target)) {
                auto next = redirectHop(hop, status, target, *prepared);
                if (auto* error = std::get_if<std::string>(&next)) {
                    done(noResponse(prepared->url, *error));
                } else {
                    sendHop(manager, prepared, std::get<Hop>(std::move(next)), std::move(done));
                }
                return;
            }
        }
        done(readReply(*reply, *prepared));
    });
}

}  // namespace

void perform(QNetworkAccessManager& manager, std::shared_ptr<const PreparedRequest> prepared,
             std::function<void(const HttpResponse&)> done) {
    Hop first{prepared->request.url(), prepared->method, prepared->hasBody, prepared->sentHeaders, false, 0};
    sendHop(manager, std::move(prepared), std::move(first), std::move(done));
}

void setUpManager(QNetworkAccessManager& manager) {
    QNetworkCookieJar* jar = CookieStorage::shared().makeJar().release();
    manager.setCookieJar(jar);  // the manager becomes the jar's parent
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpResponse noResponse(std::string requestUrl, std::string error) {
    HttpResponse response;
    response.requestUrl = std::move(requestUrl);
    response.error = std::move(error);
    return response;
}

}  // namespace net::detail
