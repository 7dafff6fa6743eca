#pragma once

#include "screens/CalendarMonth.h"

#include <cstdint>
#include <functional>
#include <vector>

// Asks the site's calendar ("/series/calendar") for the entries of the month that starts at
// `from` (seconds since 1970). The answer is read off the main thread, entries and all
// (`readCalendarMonth`, days in the system's time zone), and the completion runs on the main
// queue: failed false with the month when the answer came with status 200 and a JSON object
// whose "result" is a list of objects; failed true and an empty month for anything else (no
// answer, another status, a body that is not such an object, a "result" missing or holding
// something other than objects).
void fetchCalendarMonth(std::int64_t from, std::function<void(bool failed, CalendarMonth month)> completion);
