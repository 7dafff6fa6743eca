#include "platform/net/downloads/CurlTransfer.h"

#include "platform/foundation/LibCurl.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace net {

namespace {

constexpr long kReceiveBuffer = 512 * 1024;
// libcurl hands the body over in pieces of at most 16 KiB, whatever it received at once; they are
// gathered and written in blocks of this size: of 16, 64, 256 and 512 KiB blocks, 64 KiB measured
// fastest for a 1 GiB local download into ext4 (figures in docs/ARCHITECTURE.md).
constexpr std::size_t kWriteBlock = 64 * 1024;

std::string trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return std::string(text);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

DownloadError makeError(long code, std::string description) {
    DownloadError error;
    error.code = code;
    error.description = std::move(description);
    return error;
}

long codeFor(CURLcode result) {
    switch (result) {
        case CURLE_URL_MALFORMAT: return download_error::badUrl;
        case CURLE_UNSUPPORTED_PROTOCOL: return download_error::unsupportedUrl;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return download_error::cannotFindHost;
        case CURLE_COULDNT_CONNECT: return download_error::cannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT: return download_error::timedOut;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: return download_error::networkConnectionLost;
        case CURLE_TOO_MANY_REDIRECTS: return download_error::httpTooManyRedirects;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE: return download_error::secureConnectionFailed;
        default: return download_error::unknown;
    }
}

}  // namespace

std::unique_ptr<CurlTransfer> CurlTransfer::create(const Start& start, Accepted accepted, DownloadError& error) {
    std::unique_ptr<CurlTransfer> transfer(new CurlTransfer(start, std::move(accepted)));
    transfer->fd_ = ::open(start.partialFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (transfer->fd_ < 0) {
        error = makeError(download_error::cannotCreateFile, std::strerror(errno));
        return nullptr;
    }
    transfer->easy_ = late::curl().easy_init();
    if (!transfer->easy_) {
        error = makeError(download_error::unknown, "cannot create a transfer");
        return nullptr;
    }
    CURL* easy = transfer->easy_;
    late::curl().easy_setopt(easy, CURLOPT_URL, start.request.url.c_str());
    late::curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    late::curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    late::curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    late::curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    late::curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    late::curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 60L);
    // A transfer that brings nothing for a minute has stalled.
    late::curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    late::curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
    late::curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    late::curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, nullptr);  // bytes as served: ranges count them
    late::curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    late::curl().easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    late::curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    late::curl().easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    for (const auto& [name, value] : start.request.headers) {
        // A caller's Range or If-Range would fight the session's own.
        if (equalsNoCase(name, "Range") || equalsNoCase(name, "If-Range")) continue;
        std::string line = name + ": " + value;
        transfer->headers_ = late::curl().slist_append(transfer->headers_, line.c_str());
    }
    if (start.offset > 0) {
        std::string range = std::to_string(start.offset) + "-";
        late::curl().easy_setopt(easy, CURLOPT_RANGE, range.c_str());  // copied by libcurl
        if (std::string ifRange = ifRangeValue(start.validators); !ifRange.empty()) {
            transfer->headers_ = late::curl().slist_append(transfer->headers_, ("If-Range: " + ifRange).c_str());
        }
    }
    late::curl().easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers_);
    return transfer;
}

CurlTransfer::CurlTransfer(const Start& start, Accepted accepted)
    : start_(start), onAccepted_(std::move(accepted)), received_(start.offset), validators_(start.validators) {}

CurlTransfer::~CurlTransfer() {
    // A stopped transfer keeps what it received; a write failing here leaves a shorter file, and
    // the owner counts what the file holds.
    flush();
    if (easy_) late::curl().easy_cleanup(easy_);
    late::curl().slist_free_all(headers_);
    if (fd_ >= 0) ::close(fd_);
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    std::string_view line(data, size * count);
    if (line.substr(0, 5) == "HTTP/") {
        // A new answer (after a redirect or an interim 1xx): forget the previous head.
        transfer->head_ = ResponseHead{};
        auto space = line.find(' ');
        if (space != std::string_view::npos) transfer->head_.status = std::atol(std::string(line.substr(space + 1, 3)).c_str());
        return size * count;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return size * count;
    std::string_view name = line.substr(0, colon);
    std::string value = trim(line.substr(colon + 1));
    if (equalsNoCase(name, "Content-Length")) {
        std::int64_t length = 0;
        try {
            length = std::stoll(value);
            if (length >= 0) transfer->head_.contentLength = length;
        } catch (const std::exception&) {
        }
    } else if (equalsNoCase(name, "Content-Range")) {
        transfer->head_.contentRange = value;
    } else if (equalsNoCase(name, "ETag")) {
        transfer->head_.validators.etag = value;
    } else if (equalsNoCase(name, "Last-Modified")) {
        transfer->head_.validators.lastModified = value;
    }
    return size * count;
}

void CurlTransfer::decide() {
    decided_ = true;
    RangeVerdict verdict = judgeResponse(start_.offset, start_.validators, start_.knownLength, head_);
    action_ = verdict.action;
    if (action_ != RangeAction::append && action_ != RangeAction::overwrite) return;
    // Appending keeps the bytes before the offset; a full answer starts the file over. Either way
    // bytes past that point (a write cut short, another entity) are not part of this one, and the
    // file is cut before the owner records the entity, so no moment pairs the new entity's
    // validators with the old entity's bytes.
    const std::int64_t keep = action_ == RangeAction::append ? start_.offset : 0;
    expected_ = verdict.expected;
    validators_ = action_ == RangeAction::append && !start_.validators.empty() ? start_.validators : head_.validators;
    received_ = keep;
    if (!cutTo(keep) || ::lseek(fd_, keep, SEEK_SET) < 0) {
        writeError_ = makeError(download_error::cannotWriteToFile, std::strerror(errno));
        return;
    }
    if (onAccepted_) onAccepted_(*this);
}

bool CurlTransfer::cutTo(std::int64_t length) {
    // Only a file that holds bytes past `length` is cut: on ext4 a file cut to nothing (even one
    // already empty) has everything written to it since flushed to disk when it is closed, in the
    // closing thread, which made closing a fresh download cost about half a second per GiB.
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return false;
    return status.st_size <= length || ::ftruncate(fd_, length) == 0;
}

bool CurlTransfer::flush() {
    if (writeError_) return false;  // nothing more goes into a file that refused a write
    const char* data = pending_.data();
    size_t length = pending_.size();
    while (length > 0) {
        ssize_t written = ::write(fd_, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            writeError_ = makeError(download_error::cannotWriteToFile, std::strerror(errno));
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    pending_.clear();
    return true;
}

size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    if (!transfer->decided_) transfer->decide();
    if (!transfer->accepted() || transfer->writeError_) return 0;  // stops the transfer
    size_t length = size * count;
    std::string& pending = transfer->pending_;
    if (pending.size() + length > kWriteBlock && !transfer->flush()) return 0;
    if (pending.capacity() < kWriteBlock) pending.reserve(kWriteBlock);
    pending.append(data, length);
    transfer->received_ += static_cast<std::int64_t>(length);
    return length;
}

CurlTransfer::Outcome CurlTransfer::finish(CURLcode result) {
    if (result == CURLE_OK && !decided_) decide();  // an answer without a body
    flush();
    if (writeError_) {
        error_ = *writeError_;
        return Outcome::failed;
    }
    if (decided_ && action_ == RangeAction::restart) return Outcome::restart;
    if (decided_ && action_ == RangeAction::reject) {
        error_ = makeError(download_error::badServerResponse, "HTTP status " + std::to_string(head_.status));
        return Outcome::failed;
    }
    if (result != CURLE_OK) {
        error_ = makeError(codeFor(result), late::curl().easy_strerror(result));
        return Outcome::failed;
    }
    if (expected_ >= 0 && received_ != expected_) {
        error_ = makeError(download_error::networkConnectionLost, "the answer ended early");
        return Outcome::failed;
    }
    return Outcome::finished;
}

}  // namespace net
