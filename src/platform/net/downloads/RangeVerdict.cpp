/*
 * Decides what a download does with an answer's body, given the bytes already in the partial file.
 * It parses a 206 answer's Content-Range and compares its total and validators with those of the
 * answer that started the file. For example, offset 500, known length 1000 and ETag "x", with the
 * answer "bytes 500-999/1000" carrying "x", appends with 1000 expected. "bytes 500-799/1000"
 * restarts instead.
 */
#include "platform/net/downloads/RangeVerdict.h"

#include <charconv>

namespace net {

namespace {

struct ContentRange {
    std::int64_t first = -1;
    std::int64_t last = -1;
    std::int64_t length = -1;  // "*" gives -1
};

// The whole text must be a non-negative number: "12a", "" and "-3" all fail.
bool parseNumber(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// "bytes first-last/length"
std::optional<ContentRange> parseContentRange(std::string_view text) {
    // "bytes 0-499/1000" gives first 0, last 499, length 1000. A last at or past the length, as in
    // "0-1000/1000", is refused.
    constexpr std::string_view unit = "bytes ";
    if (text.substr(0, unit.size()) != unit) return std::nullopt;
    text.remove_prefix(unit.size());
    auto dash = text.find('-');
    auto slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
    ContentRange range;
    if (!parseNumber(text.substr(0, dash), range.first)) return std::nullopt;
    if (!parseNumber(text.substr(dash + 1, slash - dash - 1), range.last)) return std::nullopt;
    if (range.last < range.first) return std::nullopt;
    std::string_view length = text.substr(slash + 1);
    if (length != "*" && !parseNumber(length, range.length)) return std::nullopt;
    if (range.length >= 0 && range.last >= range.length) return std::nullopt;
    return range;
}

// An unknown length on either side, "*" included, never counts as the same entity.
bool sameEntity(const EntityValidators& known, std::int64_t knownLength, const EntityValidators& answer,
                std::int64_t answerLength) {
    if (knownLength < 0 || answerLength != knownLength) return false;
    if (!known.etag.empty()) return answer.etag == known.etag;
    if (!known.lastModified.empty()) return answer.lastModified == known.lastModified;
    return true;
}

}  // namespace

RangeVerdict judgeResponse(std::int64_t offset, const EntityValidators& known, std::int64_t knownLength,
                           const ResponseHead& head) {
    const bool success = head.status >= 200 && head.status < 300;
    if (head.status == 206) {
        auto range = parseContentRange(head.contentRange);
        // When resuming, a range that cannot be used falls back to the whole entity. At offset 0
        // it fails the task instead.
        if (!range) return {offset > 0 ? RangeAction::restart : RangeAction::reject, -1};
        if (range->first != offset) return {offset > 0 ? RangeAction::restart : RangeAction::reject, -1};
        // A range that ends before the entity does would leave a hole: not what was asked for.
        if (range->length >= 0 && range->last != range->length - 1) return {RangeAction::restart, -1};
        if (offset > 0 && !sameEntity(known, knownLength, head.validators, range->length)) return {RangeAction::restart, -1};
        // At offset 0 a full-range 206 is taken like a 200. Its expected length is -1 for a "*"
        // total.
        return {offset > 0 ? RangeAction::append : RangeAction::overwrite, range->length};
    }
    // A 2xx other than 206 is the whole entity even when a range was asked for, so the file starts
    // over.
    if (success) return {RangeAction::overwrite, head.contentLength.value_or(-1)};
    // The partial file no longer fits the entity (it shrank or changed): fetch it whole.
    if (head.status == 416 && offset > 0) return {RangeAction::restart, -1};
    return {RangeAction::reject, -1};
}

std::string ifRangeValue(const EntityValidators& known) {
    // A prefix test: a weak ETag ("W/...") is skipped. An empty result means no If-Range.
    if (!known.etag.empty() && known.etag.rfind("W/", 0) != 0) return known.etag;
    return known.lastModified;
}

}  // namespace net
