#pragma once

#include "platform/net/downloads/DownloadRequest.h"

#include <cstdint>
#include <optional>
#include <string>

namespace net {

// The validator of the first answer: a resumed transfer appends only while the server still
// serves the same entity.
struct EntityValidators {
    std::string etag;
    std::string lastModified;
    bool empty() const { return etag.empty() && lastModified.empty(); }
};

// What a task needs to continue where it stopped: its request, the partial file, how much the
// server announced and the validators. Opaque to the app: a JSON text.
struct ResumeData {
    DownloadRequest request;
    std::string partialFile;
    std::int64_t bytesExpected = -1;
    EntityValidators validators;

    // Every text is kept byte for byte, also bytes that are not UTF-8; never fails.
    std::string encode() const;
    // Nothing when the text is not resume data of this session.
    static std::optional<ResumeData> decode(const std::string& text);
};

}  // namespace net
