#pragma once

#include "platform/net/downloads/ResumeData.h"

#include <cstdint>
#include <optional>
#include <string>

namespace net {

// The head of the final answer to a download request, as far as resuming cares.
struct ResponseHead {
    long status = 0;
    std::optional<std::int64_t> contentLength;
    std::string contentRange;
    EntityValidators validators;
};

// What to do with the body of an answer.
enum class RangeAction {
    append,     // 206 for exactly the requested range of the same entity: continue the partial file
    overwrite,  // a full answer: the partial file starts again with this body
    restart,    // a range answer that cannot be trusted: ask again for the whole entity
    reject,     // not a download: the task fails
};

struct RangeVerdict {
    RangeAction action = RangeAction::reject;
    // The entity's whole length when the answer tells it, else -1.
    std::int64_t expected = -1;
};

// Judges an answer to a request that asked for the bytes from `offset` on (0: the whole entity),
// knowing the validators of the answer that started the partial file (empty when it had none)
// and the whole length it announced (`knownLength`, -1 when it announced none).
// A range answer continues the partial file only when it is exactly the range asked for and its
// Content-Range total is the known length, and the entity is the same: the known ETag, else the
// known Last-Modified, must come back unchanged; without any validator the equal total is all
// there is to go by, so an unknown length never continues a file.
RangeVerdict judgeResponse(std::int64_t offset, const EntityValidators& known, std::int64_t knownLength,
                           const ResponseHead& head);

// The value for an If-Range field: a strong ETag, else Last-Modified, else nothing.
std::string ifRangeValue(const EntityValidators& known);

}  // namespace net
