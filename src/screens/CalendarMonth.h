#pragma once

#include "platform/json/Json.h"

#include <QColor>
#include <QTimeZone>

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// What the calendar keeps of one entry under its day key.
struct CalendarEntryRecord {
    std::string color;
    std::string slug;
    std::string title;  // the entry's whole title, as the day's list shows it
    QColor dot;         // `color` as the day's dot draws it
};

// A legend row of the month: the series' name, its colour, and its column (0 or 1).
struct CalendarLegendRow {
    std::string name;
    std::string color;
    int column = 0;
};

// Everything the calendar screen shows of a month's answer, as plain values: read on any
// thread (a busy month is thousands of entries) and handed to the screen whole.
struct CalendarMonth {
    // The entries in the order of the answer: (day key "dd MM yyyy", record).
    std::vector<std::pair<std::string, CalendarEntryRecord>> entries;
    // The places in `entries` of each day's entries, by day key.
    std::unordered_map<std::string, std::vector<std::size_t>> entriesOfDay;
    // The colour of each series of the month, by slug.
    std::map<std::string, std::string> colors;
    // One row per series name, in the order the names first come.
    std::vector<CalendarLegendRow> legendRows;
};

// Reads the site's entries of a month (JSON objects with "title", "url" and "start", in
// milliseconds since 1970) into what the screen shows, each on its day in `zone`. A series'
// colour is the palette's at the index of legend rows so far (at the count of series once
// the palette is spent), so rows alternate between the two columns; an entry without a
// finite "start" is left out with a console line.
CalendarMonth readCalendarMonth(const std::vector<Json>& entries, const QTimeZone& zone = QTimeZone::systemTimeZone());
