#pragma once

#include "FakeMediaApi.h"
#include "FakeServer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

// One air date of the site's calendar, as "/series/calendar" lists it.
struct CalendarEntry {
    std::string title;            // "Reino de Ceniza 7x01"
    std::string url;              // the series' address; its last piece is the slug
    std::int64_t startMs = 0;     // milliseconds since 1970 (UTC)
};

// The site's calendar of air dates on a FakeServer (the fake site's, or any other):
//
//   GET /series/calendar?from=<seconds>&utc_offset_from=..&utc_offset_to=..
//       200 {"result": [the entries whose start lies in the month (in the system time zone)
//       that holds the instant `from`]}; 400 {} when "from" is missing or not a number.
//
// A test can replace the answer (any status and body), and hold back the answer to one
// month's request until it opens the gate, to bring answers back out of order.
class FakeCalendar {
public:
    // Adds the calendar's route to the server (again after the server's routes were reset).
    void installOn(FakeServer& server);

    void setEntries(std::vector<CalendarEntry> entries);
    void addEntry(CalendarEntry entry);
    // Answers every request with this status and body instead of the entries.
    void setAnswer(int status, std::string body);
    void clearAnswer();
    // Requests whose "from" is `from` wait at the gate before they are answered.
    void holdMonth(std::int64_t from);
    Gate& held() { return held_; }
    // Back to no entries, no fixed answer, no held month.
    void reset();

    // Milliseconds of a local date and time (system time zone), for building entries.
    static std::int64_t localMs(int year, int month, int day, int hour = 20, int minute = 0);

private:
    mutable std::mutex mutex_;
    std::vector<CalendarEntry> entries_;
    std::optional<std::pair<int, std::string>> answer_;
    std::atomic<std::int64_t> heldFrom_ = -1;
    Gate held_;
};

}  // namespace testkit
