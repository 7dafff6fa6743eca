#pragma once

#include "platform/net/downloads/DownloadRequest.h"
#include "platform/net/downloads/RangeVerdict.h"
#include "platform/net/downloads/ResumeData.h"

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace net {

// One HTTP transfer of a download task on a libcurl easy handle: it writes the body straight
// into the task's partial file, appending only when the server answered 206 for exactly the
// range asked for (same entity), and starting the file over on a full answer. The owner adds
// `handle()` to its multi handle and calls `finish` with the handle's result.
class CurlTransfer {
public:
    struct Start {
        DownloadRequest request;
        std::string partialFile;
        std::int64_t offset = 0;  // bytes already in the partial file that the server should skip
        // What the answer that started the partial file said of its entity (used when offset > 0).
        EntityValidators validators;
        std::int64_t knownLength = -1;
    };
    // Called on the transfer's thread once the answer's body has been accepted, before its first
    // byte is written: the owner records the entity (validators, length) at once.
    using Accepted = std::function<void(const CurlTransfer&)>;

    enum class Outcome {
        finished,  // the whole entity is in the partial file
        restart,   // the range answer was refused: start again from byte 0 without validators
        failed,    // see error()
    };

    // Opens the partial file and prepares the request; nothing when the file cannot be opened
    // (`error` then says why).
    static std::unique_ptr<CurlTransfer> create(const Start& start, Accepted accepted, DownloadError& error);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* handle() const { return easy_; }

    Outcome finish(CURLcode result);
    // Writes the body bytes gathered so far to the file (the owner calls it a few times a second,
    // so that a process killed mid-way loses little); false, and a failed outcome at the end,
    // when the file cannot take them.
    bool flush();
    const DownloadError& error() const { return error_; }

    // Bytes of the entity received so far (those not yet in the file are written before `finish`
    // returns or the transfer is destroyed).
    std::int64_t received() const { return received_; }
    // The entity's length as the server announced it, or -1.
    std::int64_t expected() const { return expected_; }
    // The validators of the entity being written (those of the accepted answer).
    const EntityValidators& validators() const { return validators_; }
    // True once the answer's body has been accepted.
    bool accepted() const { return decided_ && action_ != RangeAction::reject && action_ != RangeAction::restart; }

private:
    CurlTransfer(const Start& start, Accepted accepted);

    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    void decide();
    // Drops the file's bytes past `length`; false (errno set) when that fails.
    bool cutTo(std::int64_t length);

    Start start_;
    Accepted onAccepted_;
    CURL* easy_ = nullptr;
    curl_slist* headers_ = nullptr;
    int fd_ = -1;
    ResponseHead head_;
    bool decided_ = false;
    RangeAction action_ = RangeAction::reject;
    std::int64_t received_ = 0;  // written or gathered in pending_
    std::string pending_;         // body bytes not yet written
    std::int64_t expected_ = -1;
    EntityValidators validators_;
    std::optional<DownloadError> writeError_;
    DownloadError error_;
};

}  // namespace net
