#include "screens/CalendarMonthRequest.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/json/JsonText.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpSession.h"

#include <memory>
#include <optional>
#include <string>

namespace {

std::optional<std::vector<Json>> entriesOf(const net::HttpResponse& response) {
    if (!response.hasResponse() || response.status != 200) return std::nullopt;
    const std::optional<Json> answer = response.json();
    if (!answer || !answer->dictionary()) return std::nullopt;
    const std::optional<std::vector<Json>> result = (*answer)["result"].array();
    if (!result) return std::nullopt;
    for (const Json& entry : *result)
        if (!entry.dictionary()) return std::nullopt;
    return result;
}

}  // namespace

void fetchCalendarMonth(std::int64_t from, std::function<void(bool failed, CalendarMonth month)> completion) {
    const std::string address = settings::siteUrl.value() + "/series/calendar";
    net::Fields parameters = {{"from", std::to_string(from)}, {"utc_offset_from", "-60"}, {"utc_offset_to", "-60"}};
    std::string line = address;
    for (const auto& [name, value] : parameters) line += " " + name + "=" + value;
    console::debug(line);
    auto request = net::HttpRequest::get(address, std::move(parameters));
    request.deadline = net::kApiDeadline;
    net::HttpSession::defaultSession().requestTaking(
        std::move(request),
        [completion = std::move(completion)](net::HttpResponse response) mutable {
            // A busy month is thousands of entries: read off the main thread, handed back to it
            // as plain values. The answer goes there whole, its body (megabytes) moved, not copied.
            dispatch::global().async([response = std::move(response), completion = std::move(completion)]() mutable {
                const std::optional<std::vector<Json>> entries = entriesOf(response);
                if (entries && console::debugEnabled()) {
                    std::string listed = "[";
                    for (const Json& entry : *entries)
                        listed += (listed.size() > 1 ? ", " : "") + jsonConsoleText(entry.raw());
                    console::debug(listed + "]");
                }
                auto month = std::make_shared<CalendarMonth>(entries ? readCalendarMonth(*entries) : CalendarMonth());
                dispatch::main().async([failed = !entries, month, completion = std::move(completion)] {
                    completion(failed, std::move(*month));
                });
            });
        });
}
