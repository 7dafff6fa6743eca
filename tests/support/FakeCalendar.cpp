/*
 * Serves the fake calendar route from entries guarded by a mutex. A fixed answer replaces the
 * listing, and a gate can park the requests for one "from" value until the test opens it.
 */
#include "FakeCalendar.h"

#include <QDateTime>
#include <QTimeZone>

#include <nlohmann/json.hpp>

namespace testkit {

void FakeCalendar::installOn(FakeServer& server) {
    server.route("GET", "/series/calendar", [this](const httplib::Request& req, httplib::Response& res) {
        std::int64_t from = 0;
        try {
            std::size_t used = 0;
            const std::string text = req.get_param_value("from");
            // The used-length check rejects trailing text such as "12x". A missing, empty or
            // out-of-range value also throws and gets 400.
            from = std::stoll(text, &used);
            if (used != text.size()) throw std::invalid_argument("from");
        } catch (const std::exception&) {
            res.status = 400;
            res.set_content("{}", "application/json");
            return;
        }
        // The wait comes before the lock, so a held request blocks neither other months nor the
        // setters.
        if (from == heldFrom_.load()) held_.wait();
        std::lock_guard lock(mutex_);
        if (answer_) {
            res.status = answer_->first;
            res.set_content(answer_->second, "application/json");
            return;
        }
        // From any instant in a month, day 15 say, start is the local midnight of that month's
        // first day and end is the next month's. An entry counts when start <= startMs < end.
        const QDate day = QDateTime::fromSecsSinceEpoch(from, QTimeZone::systemTimeZone()).date();
        const QDateTime start = QDate(day.year(), day.month(), 1).startOfDay(QTimeZone::systemTimeZone());
        const QDateTime end = start.addMonths(1);
        nlohmann::json result = nlohmann::json::array();
        for (const CalendarEntry& entry : entries_) {
            if (entry.startMs < start.toMSecsSinceEpoch() || entry.startMs >= end.toMSecsSinceEpoch()) continue;
            result.push_back({{"title", entry.title}, {"url", entry.url}, {"start", entry.startMs}});
        }
        res.set_content(nlohmann::json{{"result", result}}.dump(), "application/json");
    });
}

void FakeCalendar::setEntries(std::vector<CalendarEntry> entries) {
    std::lock_guard lock(mutex_);
    entries_ = std::move(entries);
}

void FakeCalendar::addEntry(CalendarEntry entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

void FakeCalendar::setAnswer(int status, std::string body) {
    std::lock_guard lock(mutex_);
    answer_ = std::make_pair(status, std::move(body));
}

void FakeCalendar::clearAnswer() {
    std::lock_guard lock(mutex_);
    answer_.reset();
}

void FakeCalendar::holdMonth(std::int64_t from) {
    // The gate is closed before the value is set, so any request that sees the matching "from"
    // finds the gate already shut.
    held_.close();
    heldFrom_ = from;
}

void FakeCalendar::reset() {
    // The value is cleared before the gate opens, so new requests stop matching while the waiting
    // ones are released.
    heldFrom_ = -1;
    held_.open();
    std::lock_guard lock(mutex_);
    entries_.clear();
    answer_.reset();
}

std::int64_t FakeCalendar::localMs(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
}

}  // namespace testkit
