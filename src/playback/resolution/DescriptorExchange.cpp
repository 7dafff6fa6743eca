/*
 * Runs the client side of the descriptor step loop for one host page. Each exchange posts a step
 * to the service endpoint and reads the reply with the protocol helpers. It then either ends with
 * a result or performs the instructed request against the video host, follows its redirects hop by
 * hop under the address policy, and posts the cut answer as the next step. The exchange object
 * lives on the main queue and is kept alive only by the callbacks of its pending checks and
 * requests. Every check or request takes a fresh ticket from arm(), so only the latest one, or its
 * timer, can move the exchange on, and finish() ends it once.
 */
#include "playback/resolution/DescriptorExchange.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/net/cookies/CookieStorage.h"
#include "platform/net/http/UrlEncoding.h"
#include "playback/resolution/AddressPolicy.h"
#include "playback/resolution/DescriptorProtocol.h"
#include "playback/resolution/StreamResult.h"

#include <QNetworkCookie>

namespace resolution {
namespace {

// Header names compare case-insensitively, so a "cookie" or "COOKIE" header set by the service
// also counts.
bool sameName(const std::string& a, const char* b) {
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Only a completed, non-failed response with status exactly 200 counts; a 204, or a redirect that
// was not followed, is treated as no answer.
bool answered(const net::HttpResponse& response) {
    return response.hasResponse() && !response.failed() && response.status == 200;
}

// One exchange; lives on the main queue, kept alive by the requests it has in flight.
class DescriptorExchange : public std::enable_shared_from_this<DescriptorExchange> {
public:
    // Each exchange gets a fresh cookie storage, which holds only what keepCookies stores from
    // this exchange's instructed responses.
    DescriptorExchange(std::string host, SessionKeeper keep, DescriptorCompletion completion)
        : host_(std::move(host)), keep_(std::move(keep)), completion_(std::move(completion)),
          cookies_(std::make_shared<net::CookieStorage>()) {}

    // Call once, right after construction through make_shared, since postStep uses
    // shared_from_this. An unusable service address ends the exchange at once with a failure.
    // Without a policy from the caller, addresses are judged by the policy made for the service
    // address itself.
    void start(const std::string& url, const std::optional<AddressPolicy>& policy) {
        const std::string service = settings::descriptorUrl.value();
        auto endpoint = descriptorEndpoint(service, host_);
        if (!endpoint) return fail("no usable service address for this host");
        endpoint_ = *endpoint;
        policy_ = policy.value_or(AddressPolicy::forService(service));
        postStep(1, stepBody(url, 1, ""));
    }

private:
    // Every step goes to the same endpoint on the default session. The step number rides along in
    // the callback so the reply handler can count steps. The ticket is armed before sending, so a
    // reply arriving after a time-out or after finish is dropped.
    void postStep(int step, nlohmann::json body) {
        auto request = net::HttpRequest::postJson(endpoint_, std::move(body));
        request.timeout = kDescriptorRequestTimeout;
        request.deadline = kDescriptorRequestTimeout;
        request.maxBodyBytes = kMaxDescriptorAnswerBytes;
        const int ticket = arm();
        net::HttpSession::defaultSession().request(
            std::move(request), [self = shared_from_this(), step, ticket](const net::HttpResponse& response) {
                if (!self->current(ticket)) return;
                self->handleDescriptorResponse(step, response);
            });
    }

    // Result and Failure replies end the exchange here; only an instruction continues to the step
    // check and perform().
    void handleDescriptorResponse(int step, const net::HttpResponse& response) {
        if (!answered(response)) return fail("step " + std::to_string(step) + " not answered");
        DescriptorReply reply = readDescriptorReply(response.json());
        switch (reply.kind) {
            case DescriptorReply::Kind::Result:
                return acceptResult(std::move(reply.result));
            case DescriptorReply::Kind::Failure:
                return fail(reply.failure);
            case DescriptorReply::Kind::Instruction:
                break;
        }
        // With kMaxDescriptorSteps at 50, an instruction in the reply to step 50 fails here, so at
        // most 50 steps are posted and at most 49 instructed requests are performed.
        if (step >= kMaxDescriptorSteps) return fail("too many steps");
        // The instruction is shared so each redirect hop and the final continuation can refer to
        // it without copying it.
        auto instruction = std::make_shared<const DescriptorInstruction>(std::move(reply.instruction));
        perform(step, instruction);
    }

    // The stream's address is requested later (played, probed, downloaded), so it obeys the
    // rule of the instructed requests.
    void acceptResult(Json result) {
        // The policy check is asynchronous, so it takes its own ticket: a time-out during the
        // check fails the exchange, and a late verdict is then ignored.
        const int ticket = arm();
        policy_.check(streamAddress(result), [self = shared_from_this(), ticket, result](bool allowed) {
            if (!self->current(ticket)) return;
            if (!allowed) return self->fail("stream address refused");
            self->finish(false, result);
        });
    }

    void perform(int step, const std::shared_ptr<const DescriptorInstruction>& instruction) {
        // Each instruction gets its own session, handed to the keeper before any request is made
        // on it.
        auto configuration = net::SessionConfiguration::standard();
        if (!instruction->userAgent.empty()) configuration.setHeader("User-Agent", instruction->userAgent);
        // The exchange keeps its own cookies (below), apart from the site session's.
        configuration.sendCookies = false;
        configuration.cookieAcceptPolicy = net::CookieAcceptPolicy::Never;
        auto session = std::make_shared<net::HttpSession>(std::move(configuration));
        // The keeper is optional; with none, the session lives only as long as the hop callbacks
        // capture it.
        if (keep_) keep_(session);

        net::HttpRequest request;
        request.method = instruction->method;
        request.url = instruction->httpURL;
        request.parameters = instruction->parameters;
        // Only an "encoding" of exactly "JSON" yields a JSON body; any other text sends the
        // parameters URL-encoded.
        request.encoding = instruction->jsonEncoding ? net::ParameterEncoding::Json : net::ParameterEncoding::Url;
        request.headers = instruction->headers;
        request.timeout = kDescriptorRequestTimeout;
        request.deadline = kDescriptorRequestTimeout;
        request.maxBodyBytes = kMaxDescriptorAnswerBytes;
        // Redirects are followed here, hop by hop, so that every address is checked and every
        // hop carries this exchange's cookies.
        request.followRedirects = false;
        // The hop count starts at 0 and is compared by redirected() against
        // kMaxInstructedRedirects.
        sendHop(step, instruction, session, std::move(request), 0);
    }

    void sendHop(int step, const std::shared_ptr<const DescriptorInstruction>& instruction,
                 const std::shared_ptr<net::HttpSession>& session, net::HttpRequest request, int redirects) {
        // Each hop takes two tickets: this one covers the address check, and a second, taken just
        // before sending, covers the request and makes this one's timer stale.
        const int ticket = arm();
        const std::string url = request.url;
        policy_.check(url, [self = shared_from_this(), step, instruction, session, request = std::move(request),
                            redirects, ticket](bool allowed) mutable {
            if (!self->current(ticket)) return;
            if (!allowed) return self->fail("instructed address refused");
            // Cookies go on a copy, so the next hop is built from the request without them and
            // gets cookies looked up afresh for its own address.
            net::HttpRequest sent = request;
            self->addCookies(sent);
            const int sending = self->arm();
            session->request(std::move(sent), [self, step, instruction, session, request = std::move(request),
                                               redirects, sending](const net::HttpResponse& response) mutable {
                if (!self->current(sending)) return;
                // Cookies from every hop, redirects included, are stored before the next hop is
                // built, so a cookie set by a redirect is sent on the following hop.
                self->keepCookies(response);
                if (auto next = self->redirected(request, response, redirects)) {
                    // An empty address is redirected()'s signal that the redirect may not be
                    // followed, either past the hop limit or to another origin with a body.
                    if (next->url.empty()) return self->fail("instructed request redirected too far");
                    return self->sendHop(step, instruction, session, std::move(*next), redirects + 1);
                }
                self->continueDescriptor(step, *instruction, response);
            });
        });
    }

    // The request of the next hop when `response` redirects `request`; an empty address when
    // the redirect must not be followed; nothing when the response is the answer.
    std::optional<net::HttpRequest> redirected(const net::HttpRequest& request, const net::HttpResponse& response,
                                               int redirects) const {
        const int status = response.status;
        // A failed or absent response is not a redirect; continueDescriptor then reports it as
        // unanswered.
        if (!response.hasResponse() || response.failed()) return std::nullopt;
        if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return std::nullopt;
        const std::string location = response.header("Location");
        // A relative Location resolves against the response's final address, or against the
        // requested one when the response carries none.
        auto from = net::parseUrl(response.url.empty() ? request.url : response.url);
        if (location.empty() || !from) return std::nullopt;
        const QUrl target = from->resolved(QUrl::fromEncoded(QByteArray::fromStdString(location)));
        // A target that is invalid or not http/https is not followed; the 3xx response then
        // reaches continueDescriptor, which fails it as not 200.
        if (!target.isValid() || (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))) {
            return std::nullopt;
        }
        net::HttpRequest next = request;
        next.url = target.toString(QUrl::FullyEncoded).toStdString();
        // With the limit at 16, the redirect seen with redirects at 16 (the seventeenth) empties
        // the address, so at most 16 redirects are followed.
        if (redirects >= kMaxInstructedRedirects) {
            next.url.clear();
            return next;
        }
        const bool inQuery = request.method == net::HttpMethod::Get || request.method == net::HttpMethod::Head ||
                             request.method == net::HttpMethod::Delete;
        // A 303 turns any method but HEAD into GET, and a 301 or 302 turns only POST into GET; 307
        // and 308 keep method and body. For example, a POST answered with 302 goes on as a GET
        // without parameters.
        const bool toGet = (status == 303 && request.method != net::HttpMethod::Head) ||
                           ((status == 301 || status == 302) && request.method == net::HttpMethod::Post);
        // A body exists only for methods that do not put parameters in the query, and only when
        // there are parameters or JSON encoding is asked for.
        bool withBody = !inQuery && (!request.parameters.empty() || request.encoding == net::ParameterEncoding::Json);
        if (toGet) {
            next.method = net::HttpMethod::Get;
            withBody = false;
        }
        // The address the server gives is the whole address: query parameters are not added
        // again, and a body goes on only with a 307 or 308.
        if (inQuery || toGet) {
            next.parameters.clear();
            next.encoding = net::ParameterEncoding::Url;
            next.json.reset();
        }
        auto origin = net::parseUrl(request.url);
        const bool sameOrigin = origin && origin->scheme() == target.scheme() && origin->host() == target.host() &&
                                origin->port() == target.port();
        if (!sameOrigin) {
            // As the HTTP client does: another origin gets the session's defaults only.
            if (withBody) {
                next.url.clear();
                return next;
            }
            // The instruction's headers, including any Cookie header it set, are dropped on
            // another origin; this exchange's stored cookies are still added per hop for the new
            // address.
            next.headers.clear();
        }
        return next;
    }

    void continueDescriptor(int step, const DescriptorInstruction& instruction, const net::HttpResponse& response) {
        if (!answered(response)) return fail("instructed request of step " + std::to_string(step) + " not answered");
        // The next step's "url" is the instruction's address, not the address the redirects
        // reached.
        const std::string data = cutAnswer(response.text(), instruction);
        postStep(step + 1, stepBody(instruction.httpURL, step + 1, data));
    }

    void addCookies(net::HttpRequest& request) const {
        // A Cookie header set by the instruction suppresses the stored cookies entirely, so the
        // two are never merged.
        for (const auto& [name, value] : request.headers) {
            if (sameName(name, "Cookie")) return;  // the service set them itself
        }
        auto url = net::parseUrl(request.url);
        if (!url) return;
        QList<QNetworkCookie> cookies = cookies_->cookiesForUrl(*url);
        if (cookies.isEmpty()) return;
        std::string header;
        for (const QNetworkCookie& cookie : cookies) {
            if (!header.empty()) header += "; ";
            // Only name=value pairs are sent, joined by "; ", for example "a=1; b=2".
            header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly).toStdString();
        }
        request.headers.emplace_back("Cookie", header);
    }

    void keepCookies(const net::HttpResponse& response) {
        if (!response.hasResponse()) return;
        // Cookies are filed under the address that gave this response, which after a redirect
        // differs from the instruction's address.
        auto url = net::parseUrl(response.url);
        if (!url) return;
        cookies_->setCookies(net::CookieStorage::cookiesFromHeaders(response.headers, *url), *url);
    }

    // A new request is in flight: only its answer (or its time-out) may move the exchange on.
    int arm() {
        // Incrementing invalidates every earlier ticket, so callbacks and timers of superseded
        // checks or requests return without effect.
        const int ticket = ++ticket_;
        std::weak_ptr<DescriptorExchange> weak = weak_from_this();
        // The HTTP client bounds the request itself; this also bounds the address checks around it.
        dispatch::asyncAfter(kDescriptorRequestTimeout + std::chrono::seconds(5), [weak, ticket] {
            auto self = weak.lock();
            if (self && self->current(ticket)) self->fail("request timed out");
        });
        return ticket;
    }

    // A ticket is live only while the exchange is unfinished and no later ticket has been armed.
    bool current(int ticket) const { return !finished_ && ticket == ticket_; }

    void fail(const std::string& why) {
        console::line("descriptor exchange for " + host_ + " failed: " + why);
        finish(true, std::nullopt);
    }

    void finish(bool failed, std::optional<Json> result) {
        // Guards the single completion against a time-out racing a reply, or any second call.
        if (finished_) return;
        finished_ = true;
        // The completion is moved out before it is called, so it runs at most once and the member
        // no longer holds its captures.
        auto completion = std::move(completion_);
        if (completion) completion(failed, std::move(result));
    }

    std::string host_;
    std::string endpoint_;
    AddressPolicy policy_;
    SessionKeeper keep_;
    DescriptorCompletion completion_;
    std::shared_ptr<net::CookieStorage> cookies_;
    int ticket_ = 0;
    bool finished_ = false;
};

}  // namespace

namespace {

void startExchange(const std::string& host, const std::string& url, std::optional<AddressPolicy> policy,
                   SessionKeeper keepSession, DescriptorCompletion completion) {
    dispatch::main().async([host, url, policy, keepSession = std::move(keepSession),
                            completion = std::move(completion)] {
        // The exchange is created on the main queue. After start() the temporary pointer is
        // dropped, leaving only pending callbacks to hold the exchange; start() can also fail it
        // synchronously.
        std::make_shared<DescriptorExchange>(host, keepSession, completion)->start(url, policy);
    });
}

}  // namespace

void requestDescriptor(const std::string& host, const std::string& url, SessionKeeper keepSession,
                       DescriptorCompletion completion) {
    // With no policy given, start() derives one from the service address.
    startExchange(host, url, std::nullopt, std::move(keepSession), std::move(completion));
}

void requestDescriptor(const std::string& host, const std::string& url, const AddressPolicy& policy,
                       SessionKeeper keepSession, DescriptorCompletion completion) {
    startExchange(host, url, policy, std::move(keepSession), std::move(completion));
}

}  // namespace resolution
