/*
 * Passes the response's non-empty final URL to the completion as success; otherwise it reports
 * failure with no address. A null completion is skipped.
 */
#include "support/net/FinalURLCompletion.h"

void finalURLCompletion(const net::HttpResponse& answer,
                        const std::function<void(bool failed, std::optional<std::string> address)>& completion) {
    if (!completion) return;
    if (answer.hasResponse() && !answer.url.empty()) {
        completion(false, answer.url);
        return;
    }
    completion(true, std::nullopt);
}
