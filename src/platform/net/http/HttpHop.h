#pragma once

// One hop of an HTTP request on a libcurl easy handle: the request as given (no redirect is
// followed here), the stored cookies for its address, and an answer that says whether the body
// came whole. Not for use outside src/platform/net.

#include "platform/net/http/ContentDecoder.h"
#include "platform/net/http/HttpRequest.h"
#include "platform/net/http/TransferFailure.h"

#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace net::detail {

// The most field lines one head may have. Real answers carry a few dozen; a head with more is
// refused as libcurl refuses an oversized one, so no peer can make reading heads costly.
inline constexpr std::size_t kMaxHeadFields = 1000;
// The most of a body's announced length taken in one piece before the body comes.
inline constexpr std::size_t kReservedBodyBytes = std::size_t{16} * 1024 * 1024;

struct HopRequest {
    QUrl url;
    HttpMethod method = HttpMethod::Get;
    std::optional<std::string> body;  // sent when set (a POST, PUT and PATCH always send one)
    Fields headers;
    bool sendCookies = true;        // the stored cookies for the address go along (unless `headers` has its own)
    bool saveCookies = true;        // cookies the answer sets are stored
    bool followRedirects = true;    // a redirect answer's body is then dropped unread
    std::size_t maxBodyBytes = 0;   // 0: no limit
    // The hop ends, as timed out, this long after it starts (it waits for nothing else).
    std::chrono::milliseconds timeLimit = std::chrono::seconds(60);
};

struct HopAnswer {
    int status = 0;                    // 0: no whole head came
    Fields headers;                    // as received, repeated fields joined
    std::string body;                  // decoded from the answer's Content-Encoding
    std::optional<std::string> error;  // set when the answer did not come whole
    TransferFailure failure = TransferFailure::none;  // which way, when `error` is set
    bool tooLarge = false;             // the body grew (or was announced) past the limit
    std::chrono::milliseconds elapsed{0};  // from the hop's start to its end
    // CookieStorage::siteSession() when the hop was sent.
    std::uint64_t siteSession = 0;
};

// Which way a transfer that libcurl ended with `result` failed.
TransferFailure transferFailure(CURLcode result);

class HttpHop {
public:
    // The hop's transfer, ready to be added to a multi handle.
    explicit HttpHop(HopRequest request);
    ~HttpHop();
    HttpHop(const HttpHop&) = delete;
    HttpHop& operator=(const HttpHop&) = delete;

    CURL* handle() const { return easy_; }
    const QUrl& url() const { return request_.url; }
    // When bytes last went either way (or the hop started).
    std::chrono::steady_clock::time_point lastActivity() const { return lastActivity_; }
    // The transfer starts now: its time-out counts from here.
    void started() { started_ = lastActivity_ = std::chrono::steady_clock::now(); }

    // The answer, once libcurl ended the transfer with `result`.
    HopAnswer finish(CURLcode result);

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);
    bool headEnded();
    bool addHeaderLine(std::string_view line);
    std::string header(std::string_view name) const;
    bool bodyExpected() const;

    HopRequest request_;
    CURL* easy_ = nullptr;
    curl_slist* wireHeaders_ = nullptr;
    char errorText_[CURL_ERROR_SIZE] = {};
    std::chrono::steady_clock::time_point lastActivity_;
    std::chrono::steady_clock::time_point started_;
    curl_off_t transferred_ = 0;
    std::uint64_t siteSession_ = 0;  // when the hop was made

    int status_ = 0;
    Fields headers_;
    // Where each field name (in lower case) is in headers_, so a repeated field is joined to its
    // first line without a search: a head is read in time linear in its size.
    std::unordered_map<std::string, std::size_t> fieldIndex_;
    std::size_t fieldLines_ = 0;
    bool headDone_ = false;
    bool dropBody_ = false;  // a redirect to follow, or an answer without a body
    std::size_t rawBytes_ = 0;
    std::unique_ptr<ContentDecoder> decoder_;
    std::optional<ContentCoding> coding_;
    std::string body_;
    std::string failure_;    // why the transfer was stopped from here
    std::string framingError_;  // the head does not say where the body ends
    bool tooLarge_ = false;
};

}  // namespace net::detail
