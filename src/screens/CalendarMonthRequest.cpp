/*
 * Fetches one month from the site's calendar, checks and reads the answer on a global queue, and
 * hands it to the caller on the main queue. Good reads are remembered per `from` in a main-thread
 * list of the last three months, newest last; a later unreadable answer for the same `from` gets a
 * copy of that month instead of an empty one. The HTTP callback, the global-queue reading and the
 * main-queue completion run in that order, with the response and the completion moved from one
 * step to the next.
 */
#include "screens/CalendarMonthRequest.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/json/JsonText.h"
#include "platform/foundation/Settings.h"
#include "platform/net/http/HttpSession.h"
#include "site/SiteReach.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace {

std::optional<std::vector<Json>> entriesOf(const net::HttpResponse& response) {
    // Anything but an answer with status 200 is unreadable here; the reason given to the caller
    // comes from site::answerFailure instead.
    if (!response.hasResponse() || response.status != 200) return std::nullopt;
    const std::optional<Json> answer = response.json();
    if (!answer || !answer->dictionary()) return std::nullopt;
    const std::optional<std::vector<Json>> result = (*answer)["result"].array();
    if (!result) return std::nullopt;
    // One entry that is not an object rejects the whole list, so readCalendarMonth only sees
    // objects.
    for (const Json& entry : *result)
        if (!entry.dictionary()) return std::nullopt;
    return result;
}

}  // namespace

namespace {

// The months read last, by their `from`, oldest first. Main thread.
std::deque<std::pair<std::int64_t, std::shared_ptr<const CalendarMonth>>>& keptMonths() {
    static std::deque<std::pair<std::int64_t, std::shared_ptr<const CalendarMonth>>> kept;
    return kept;
}

void keepMonth(std::int64_t from, std::shared_ptr<const CalendarMonth> month) {
    auto& kept = keptMonths();
    // A month read again replaces its older copy, so one `from` is never kept twice.
    std::erase_if(kept, [from](const auto& entry) { return entry.first == from; });
    // Newest at the back; the loop after drops from the front, the oldest, until at most
    // kKeptCalendarMonths remain.
    kept.emplace_back(from, std::move(month));
    while (kept.size() > kKeptCalendarMonths) kept.pop_front();
}

std::shared_ptr<const CalendarMonth> keptMonth(std::int64_t from) {
    // A linear search, as the list holds at most kKeptCalendarMonths entries.
    for (const auto& [kept, month] : keptMonths())
        if (kept == from) return month;
    return nullptr;
}

}  // namespace

void forgetKeptCalendarMonths() { keptMonths().clear(); }

void fetchCalendarMonth(std::int64_t from, CalendarMonthCompletion completion) {
    const std::string address = settings::siteUrl.value() + "/series/calendar";
    // The two offsets are sent unchanged with every request.
    net::Fields parameters = {{"from", std::to_string(from)}, {"utc_offset_from", "-60"}, {"utc_offset_to", "-60"}};
    std::string line = address;
    // The address and each parameter go to the debug console as one line.
    for (const auto& [name, value] : parameters) line += " " + name + "=" + value;
    console::debug(line);
    auto request = net::HttpRequest::get(address, std::move(parameters));
    request.deadline = net::kApiDeadline;
    net::HttpSession::defaultSession().requestTaking(
        std::move(request),
        [from, completion = std::move(completion)](net::HttpResponse response) mutable {
            // Every answer, failed or not, is noted before anything is read from it.
            site::noteSiteAnswer(response);
            // Taken before the body is read: a 200 answer with an unreadable body leaves it empty,
            // and it is filled in below.
            std::optional<site::RequestFailure> why = site::answerFailure(response);
            // The month read last stands in for one that cannot be read now; it is copied off
            // the main thread, as a busy month is thousands of entries.
            auto stored = keptMonth(from);
            // A busy month is thousands of entries: read off the main thread, handed back to it
            // as plain values. The answer goes there whole, its body (megabytes) moved, not copied.
            dispatch::global().async([from, why, stored = std::move(stored), response = std::move(response),
                                      completion = std::move(completion)]() mutable {
                const std::optional<std::vector<Json>> entries = entriesOf(response);
                // The list text is built only when debug output is on, as it is as large as the
                // body.
                if (entries && console::debugEnabled()) {
                    std::string listed = "[";
                    for (const Json& entry : *entries)
                        listed += (listed.size() > 1 ? ", " : "") + jsonConsoleText(entry.raw());
                    console::debug(listed + "]");
                }
                if (!entries) {
                    // A failure the site gave no reason for still reports one to the completion.
                    if (!why) why = site::RequestFailure{site::FailureKind::unreadablePage, 0};
                    // The kept month is copied, or an empty one made, here on the global queue;
                    // failed is true only when nothing was kept for `from`.
                    auto month = std::make_shared<CalendarMonth>(stored ? *stored : CalendarMonth());
                    dispatch::main().async([failed = !stored, month, why, completion = std::move(completion)] {
                        completion(failed, std::move(*month), why);
                    });
                    return;
                }
                auto month = std::make_shared<CalendarMonth>(readCalendarMonth(*entries));
                // A second, const copy goes to the kept list, because `month` itself is moved into
                // the completion.
                auto kept = std::make_shared<const CalendarMonth>(*month);
                dispatch::main().async([from, month, kept, completion = std::move(completion)] {
                    // The keeping happens on the main queue, as keptMonths requires, and before
                    // the completion runs.
                    keepMonth(from, kept);
                    completion(false, std::move(*month), std::nullopt);
                });
            });
        });
}
