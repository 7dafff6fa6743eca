#include "platform/net/http/HttpHop.h"

#include "platform/foundation/AsciiText.h"
#include "platform/foundation/LibCurl.h"

#include "platform/net/cookies/CookieStorage.h"

#include <QNetworkCookie>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace net::detail {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// A field that would break the request's framing (line breaks, NUL, a name that is no token)
// cannot be sent as it is; it stays behind.
bool sendable(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == ':') return false;
    }
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// Fields the client writes itself: the host of each hop, the framing of the body, the codings
// it can decode, and the cookies when they come from the store.
bool writtenByTheClient(const std::string& name) {
    return foundation::equalsIgnoringAsciiCase(name, "Host") || foundation::equalsIgnoringAsciiCase(name, "Content-Length") || foundation::equalsIgnoringAsciiCase(name, "Transfer-Encoding") ||
           foundation::equalsIgnoringAsciiCase(name, "Accept-Encoding") || foundation::equalsIgnoringAsciiCase(name, "Expect");
}

bool hasField(const Fields& fields, std::string_view name) {
    return std::any_of(fields.begin(), fields.end(), [name](const auto& field) { return foundation::equalsIgnoringAsciiCase(field.first, name); });
}

std::string cookieHeader(const QUrl& url) {
    std::string header;
    for (const QNetworkCookie& cookie : CookieStorage::shared().cookiesForUrl(url)) {
        if (!header.empty()) header += "; ";
        header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly).toStdString();
    }
    return header;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The length a head's Content-Length fields announce ("" when there is none), or nullopt when
// they announce differing lengths. Repeated fields arrive joined by ", ", so one value list
// holds them all; a value repeated alike (as a proxy may do) is one length.
std::optional<std::string> contentLength(std::string_view joined) {
    std::string length;
    while (!joined.empty()) {
        const std::size_t comma = std::min(joined.find(','), joined.size());
        std::string_view value = trimmed(joined.substr(0, comma));
        joined.remove_prefix(std::min(comma + 1, joined.size()));
        while (value.size() > 1 && value.front() == '0') value.remove_prefix(1);
        if (value.empty()) continue;
        if (length.empty()) length = value;
        else if (length != value) return std::nullopt;
    }
    return length;
}

const char* codingName(ContentCoding coding) {
    switch (coding) {
        case ContentCoding::gzip: return "gzip";
        case ContentCoding::deflate: return "deflate";
        case ContentCoding::identity: break;
    }
    return "identity";
}

}  // namespace

HttpHop::HttpHop(HopRequest request) : request_(std::move(request)), lastActivity_(std::chrono::steady_clock::now()), started_(lastActivity_) {
    if (request_.saveCookies || request_.sendCookies) siteSession_ = CookieStorage::shared().siteSession();
    easy_ = late::curl().easy_init();
    if (!easy_) return;
    const std::string address = request_.url.toString(QUrl::FullyEncoded).toStdString();
    late::curl().easy_setopt(easy_, CURLOPT_URL, address.c_str());
    late::curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    late::curl().easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);  // every hop is checked by the caller
    late::curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    late::curl().easy_setopt(easy_, CURLOPT_PROXY, "");  // straight to the server, whatever the environment says
    late::curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    late::curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    // The body arrives as served; ContentDecoder decodes it and tells a cut stream.
    late::curl().easy_setopt(easy_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    late::curl().easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorText_);
    late::curl().easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpHop::onHeader);
    late::curl().easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    late::curl().easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpHop::onBody);
    late::curl().easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    late::curl().easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &HttpHop::onProgress);
    late::curl().easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    late::curl().easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    // Counted by libcurl from when the stack starts the transfer; at least a millisecond (0 is
    // none).
    late::curl().easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, request_.timeLimit.count())));

    const char* name = methodName(request_.method);
    switch (request_.method) {
        case HttpMethod::Get:
            if (!request_.body) late::curl().easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Head:
            late::curl().easy_setopt(easy_, CURLOPT_NOBODY, 1L);
            break;
        case HttpMethod::Post:
        case HttpMethod::Put:
        case HttpMethod::Patch:
            if (!request_.body) request_.body.emplace();  // "Content-Length: 0"
            break;
        case HttpMethod::Delete:
        case HttpMethod::Options:
            break;
    }
    if (request_.body) {
        late::curl().easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body->size()));
        late::curl().easy_setopt(easy_, CURLOPT_POSTFIELDS, request_.body->data());
    }
    if (request_.method != HttpMethod::Head && (request_.method != HttpMethod::Get || request_.body) &&
        request_.method != HttpMethod::Post) {
        late::curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, name);
    }

    for (const auto& [field, value] : request_.headers) {
        if (writtenByTheClient(field) || !sendable(field, value)) continue;
        // "Name;" is libcurl's way to send a field with an empty value.
        const std::string line = value.empty() ? field + ";" : field + ": " + value;
        wireHeaders_ = late::curl().slist_append(wireHeaders_, line.c_str());
    }
    wireHeaders_ = late::curl().slist_append(wireHeaders_, "Accept-Encoding: gzip, deflate");
    wireHeaders_ = late::curl().slist_append(wireHeaders_, "Expect:");  // the body goes at once
    if (request_.body && !hasField(request_.headers, "Content-Type")) {
        wireHeaders_ = late::curl().slist_append(wireHeaders_, "Content-Type:");  // none rather than libcurl's form type
    }
    if (request_.sendCookies && !hasField(request_.headers, "Cookie")) {
        if (std::string cookies = cookieHeader(request_.url); !cookies.empty()) {
            wireHeaders_ = late::curl().slist_append(wireHeaders_, ("Cookie: " + cookies).c_str());
        }
    }
    late::curl().easy_setopt(easy_, CURLOPT_HTTPHEADER, wireHeaders_);
}

HttpHop::~HttpHop() {
    if (easy_) late::curl().easy_cleanup(easy_);
    late::curl().slist_free_all(wireHeaders_);
}

size_t HttpHop::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* hop = static_cast<HttpHop*>(self);
    const size_t length = size * count;
    hop->lastActivity_ = std::chrono::steady_clock::now();
    return hop->addHeaderLine(std::string_view(data, length)) ? length : 0;
}

bool HttpHop::addHeaderLine(std::string_view line) {
    if (headDone_) return true;  // trailer fields of a chunked body
    if (line.substr(0, 5) == "HTTP/") {
        // A new head: the first, or the final one after an interim 1xx.
        headers_.clear();
        fieldIndex_.clear();
        fieldLines_ = 0;
        status_ = 0;
        const auto space = line.find(' ');
        if (space != std::string_view::npos) status_ = std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        return true;
    }
    const std::string_view text = trimmed(line);
    if (text.empty()) {
        if (status_ >= 100 && status_ < 200) return true;  // an interim answer; the real one follows
        return headEnded();
    }
    if (++fieldLines_ > kMaxHeadFields) {
        failure_ = "the head has more than " + std::to_string(kMaxHeadFields) + " fields";
        return false;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !headers_.empty()) {
        headers_.back().second += ' ';
        headers_.back().second += text;  // a folded continuation line
        return true;
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return true;
    const std::string name(trimmed(text.substr(0, colon)));
    const std::string_view value = trimmed(text.substr(colon + 1));
    std::string key = name;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto [known, added] = fieldIndex_.try_emplace(std::move(key), headers_.size());
    if (!added) {
        // Repeated fields join as one; cookies each on a line of their own.
        std::string& joined = headers_[known->second].second;
        joined += known->first == "set-cookie" ? "\n" : ", ";
        joined += value;
        return true;
    }
    headers_.emplace_back(name, std::string(value));
    return true;
}

std::string HttpHop::header(std::string_view name) const {
    for (const auto& [field, value] : headers_) {
        if (foundation::equalsIgnoringAsciiCase(field, name)) return value;
    }
    return {};
}

bool HttpHop::headEnded() {
    headDone_ = true;
    const std::optional<std::string> length = contentLength(header("Content-Length"));
    if (!length) {
        // Several lengths: where the body ends depends on which one a reader believes.
        framingError_ = "differing Content-Length values: " + header("Content-Length");
        return false;
    }
    const bool noBody = request_.method == HttpMethod::Head || status_ == 204 || status_ == 304;
    const std::size_t limit = request_.maxBodyBytes;
    if (limit > 0 && !noBody && !length->empty()) {
        char* end = nullptr;
        const unsigned long long announced = std::strtoull(length->c_str(), &end, 10);
        if (end && *end == '\0' && announced > limit) {
            tooLarge_ = true;
            return false;
        }
    }
    dropBody_ = noBody || (request_.followRedirects && isRedirect(status_) && !header("Location").empty());
    if (dropBody_) return true;
    coding_ = contentCodingFor(header("Content-Encoding"));
    if (coding_) decoder_ = std::make_unique<ContentDecoder>(*coding_);
    if (coding_ == ContentCoding::identity && !length->empty()) {
        // The body's room at once: grown by doubling, a body of megabytes was copied over and
        // over on the thread that reads it. Up to kReservedBodyBytes (a length above the limit
        // ended the answer above), as nothing of it has come yet.
        char* end = nullptr;
        const unsigned long long announced = std::strtoull(length->c_str(), &end, 10);
        if (end && *end == '\0' && announced <= kReservedBodyBytes) body_.reserve(static_cast<std::size_t>(announced));
    }
    return true;
}

size_t HttpHop::onBody(char* data, size_t size, size_t count, void* self) {
    auto* hop = static_cast<HttpHop*>(self);
    const size_t length = size * count;
    hop->lastActivity_ = std::chrono::steady_clock::now();
    const std::size_t limit = hop->request_.maxBodyBytes;
    hop->rawBytes_ += length;
    if (limit > 0 && hop->rawBytes_ > limit) {
        hop->tooLarge_ = true;
        return 0;
    }
    if (hop->dropBody_) return length;
    if (!hop->decoder_) {
        hop->failure_ = "the body is in a coding the client does not read: " + hop->header("Content-Encoding");
        return 0;
    }
    switch (hop->decoder_->feed(std::string_view(data, length), hop->body_, limit)) {
        case ContentDecoder::Result::ok:
            return length;
        case ContentDecoder::Result::tooLarge:
            hop->tooLarge_ = true;
            return 0;
        case ContentDecoder::Result::invalid:
            hop->failure_ = std::string("the ") + codingName(*hop->coding_) +
                            " body does not decode: " + hop->decoder_->error();
            return 0;
    }
    return 0;
}

int HttpHop::onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* hop = static_cast<HttpHop*>(self);
    if (downloaded + uploaded != hop->transferred_) {
        hop->transferred_ = downloaded + uploaded;
        hop->lastActivity_ = std::chrono::steady_clock::now();
    }
    return 0;
}

bool HttpHop::bodyExpected() const {
    return headDone_ && !dropBody_;
}

TransferFailure transferFailure(CURLcode result) {
    switch (result) {
        case CURLE_OK: return TransferFailure::none;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
            return TransferFailure::unreachable;
        case CURLE_OPERATION_TIMEDOUT: return TransferFailure::timedOut;
        default: return TransferFailure::broken;
    }
}

HopAnswer HttpHop::finish(CURLcode result) {
    HopAnswer answer;
    answer.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
    answer.siteSession = siteSession_;
    if (!framingError_.empty()) {
        // A head that does not say where its body ends is no answer: its status, fields and
        // cookies are not taken either.
        answer.error = framingError_;
        return answer;
    }
    if (headDone_) {
        answer.status = status_;
        answer.headers = headers_;
        if (request_.saveCookies) {
            CookieStorage::shared().setCookies(CookieStorage::cookiesFromHeaders(headers_, request_.url), request_.url,
                                               siteSession_);
        }
    }
    if (tooLarge_) {
        answer.tooLarge = true;
        return answer;
    }
    if (!easy_) {
        answer.error = "cannot start a transfer";
        answer.failure = TransferFailure::broken;
    } else if (!failure_.empty()) {
        answer.error = failure_;
        answer.failure = TransferFailure::broken;
    } else if (result != CURLE_OK) {
        answer.error = errorText_[0] ? std::string(errorText_) : std::string(late::curl().easy_strerror(result));
        answer.failure = transferFailure(result);
    } else if (!headDone_) {
        answer.error = "no response";
        answer.failure = TransferFailure::broken;
    } else if (bodyExpected() && coding_ && *coding_ != ContentCoding::identity) {
        QString framing = QString::fromStdString(header("Transfer-Encoding"));
        const bool framed = !header("Content-Length").empty() || framing.contains("chunked", Qt::CaseInsensitive);
        if (!decoder_->started() ? !framed : !decoder_->complete()) {
            answer.error = std::string("the ") + codingName(*coding_) + " body ends before its encoded end";
            answer.failure = TransferFailure::broken;
        }
    }
    answer.body = std::move(body_);
    return answer;
}

}  // namespace net::detail
