/*
 * Turns a month's JSON entries into plain values in one pass: each entry gets a day key, a palette
 * colour by its slug and a QColor, and is filed under its day; each new series name adds a legend
 * row. Each distinct colour text is turned into a QColor only once.
 */
#include "screens/CalendarMonth.h"

#include "platform/foundation/Log.h"
#include "screens/CalendarEntries.h"

#include <cmath>
#include <optional>
#include <unordered_set>

CalendarMonth readCalendarMonth(const std::vector<Json>& entries, const QTimeZone& zone) {
    CalendarMonth month;
    month.entries.reserve(entries.size());
    std::unordered_set<std::string> legendNames;
    int legendCount = 0;
    std::map<std::string, QColor> dots;  // each colour text read once
    for (const Json& entry : entries) {
        std::string title = entry["title"].stringValue();
        std::string name = calendar::seriesNameFromTitle(title);
        std::string slug = calendar::slugFromUrl(entry["url"].stringValue());
        const std::optional<double> start = entry["start"].number();
        // A missing or non-finite start gives no day, so the entry is logged and skipped before it
        // takes a colour or a legend row.
        if (!start || !std::isfinite(*start)) {
            console::line("calendar entry without a start: " + title);
            continue;
        }
        // The start is rounded to whole milliseconds before its day is found in `zone`.
        std::string key = calendar::dayKey(calendar::dayOfStart(std::llround(*start), zone));

        auto color = month.colors.find(slug);
        if (color == month.colors.end()) {
            // While fewer slugs than palette colours are known, a new slug takes the count of
            // legend rows so far: the third distinct series name gets index 2, the colour its
            // legend row then shows. Past that, the slug count is used and paletteColor wraps it.
            const std::size_t index = month.colors.size() < calendar::palette().size()
                                          ? static_cast<std::size_t>(legendCount)
                                          : month.colors.size();
            color = month.colors.emplace(slug, calendar::paletteColor(index)).first;
        }
        auto dot = dots.find(color->second);
        if (dot == dots.end()) dot = dots.emplace(color->second, calendar::dotColor(color->second)).first;
        // The index is taken before the push, so it is the place the entry is about to have.
        month.entriesOfDay[key].push_back(month.entries.size());
        month.entries.push_back(
            {std::move(key), CalendarEntryRecord{color->second, std::move(slug), std::move(title), dot->second}});

        // A name seen before, even under another slug, adds no row; its entry is still filed
        // above.
        if (!legendNames.insert(name).second) continue;
        // Rows alternate columns in the order names first come: 0, 1, 0, 1.
        month.legendRows.push_back({std::move(name), color->second, legendCount % 2});
        ++legendCount;
    }
    return month;
}
