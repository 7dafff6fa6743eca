/*
 * Writes the failure text of a request that got no response, and reads it back.
 * transferFailureText puts the unreachable or timed-out prefix before the origin and the bracketed
 * detail. transferFailure and failedAddress recover the kind and the origin by matching those same
 * prefixes, so both directions depend on prefixOf.
 */
#include "platform/net/http/TransferFailure.h"

#include "platform/net/http/HttpResponse.h"

namespace net {

namespace {

std::string_view prefixOf(TransferFailure kind) {
    switch (kind) {
        case TransferFailure::unreachable: return kUnreachableText;
        case TransferFailure::timedOut: return kTimedOutText;
        case TransferFailure::none:
        case TransferFailure::broken: return {};
    }
    return {};
}

}  // namespace

std::string transferFailureText(TransferFailure kind, const std::string& address, const std::string& detail) {
    const std::string_view prefix = prefixOf(kind);
    // none and broken have no prefix, so the detail stands alone and reads back as broken.
    if (prefix.empty()) return detail;
    return std::string(prefix) + address + " (" + detail + ")";
}

TransferFailure transferFailure(const HttpResponse& answer) {
    if (answer.hasResponse()) return TransferFailure::none;
    const std::string_view text = answer.error ? std::string_view(*answer.error) : std::string_view();
    if (text.starts_with(kUnreachableText)) return TransferFailure::unreachable;
    if (text.starts_with(kTimedOutText)) return TransferFailure::timedOut;
    return TransferFailure::broken;
}

std::string failedAddress(const HttpResponse& answer) {
    const TransferFailure kind = transferFailure(answer);
    const std::string_view prefix = prefixOf(kind);
    if (prefix.empty()) return {};
    const std::string& text = *answer.error;
    const std::size_t end = text.find(" (", prefix.size());
    return text.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
}

}  // namespace net
