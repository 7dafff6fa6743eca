#pragma once

#include "screens/CalendarMonth.h"
#include "site/RequestFailure.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Asks the site's calendar ("/series/calendar") for the entries of the month that starts at
// `from` (seconds since 1970). The answer is read off the main thread, entries and all
// (`readCalendarMonth`, days in the system's time zone), and the completion runs on the main
// queue: failed false with the month when the answer came with status 200 and a JSON object
// whose "result" is a list of objects. For anything else (no answer, another status, a body
// that is not such an object, a "result" missing or holding something other than objects) the
// month last read for `from` in this process stands in, with `why` saying why it was not read
// again; without one, failed true, an empty month and `why`. Every answer notes the site's reach
// (site/SiteReach.h).
using CalendarMonthCompletion =
    std::function<void(bool failed, CalendarMonth month, std::optional<site::RequestFailure> why)>;
void fetchCalendarMonth(std::int64_t from, CalendarMonthCompletion completion);

// How many months read are kept to stand in for a month that cannot be read again.
inline constexpr std::size_t kKeptCalendarMonths = 3;
// Forgets the months kept. Main thread.
void forgetKeptCalendarMonths();
