#pragma once

#include <QCalendar>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// Month arithmetic of the calendar screens, in the calendar, time zone and locale given.
namespace controls::dates {

// The first day of the date's month.
QDate startOfMonth(const QDate& date, const QCalendar& calendar = QCalendar());
// The first day of the month `months` after (or before, when negative) the date's month.
QDate addMonths(const QDate& date, int months, const QCalendar& calendar = QCalendar());
// Months from the month of `from` to the month of `to`.
int monthsBetween(const QDate& from, const QDate& to, const QCalendar& calendar = QCalendar());
// Midnight at the start of the date's month in the time zone.
QDateTime monthStartInstant(const QDate& date, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                            const QCalendar& calendar = QCalendar());
// The locale of the calendar's month and weekday names: the app's texts are Spanish, so the
// default locale when it is a Spanish one (es_MX keeps its own names and first weekday),
// else Spanish of Spain, whatever the system locale.
QLocale spanishNamesLocale();
// The month's name as a title ("Marzo" in a Spanish locale, "March" in an English one).
QString monthName(const QDate& date, const QLocale& locale = QLocale(), const QCalendar& calendar = QCalendar());
// "Marzo 2027": the month's name, a blank and the calendar year.
QString monthTitle(const QDate& date, const QLocale& locale = QLocale(), const QCalendar& calendar = QCalendar());

}  // namespace controls::dates
