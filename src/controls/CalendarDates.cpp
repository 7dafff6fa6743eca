/*
 * Computes months in the given QCalendar, so year and month numbers follow that calendar's system.
 * The arithmetic first moves every date to the first of its month, and titles build on the
 * locale's standalone month names.
 */
#include "controls/CalendarDates.h"

namespace controls::dates {

QDate startOfMonth(const QDate& date, const QCalendar& calendar) {
    return QDate(date.year(calendar), date.month(calendar), 1, calendar);
}

QDate addMonths(const QDate& date, int months, const QCalendar& calendar) {
    return startOfMonth(date, calendar).addMonths(months, calendar);
}

int monthsBetween(const QDate& from, const QDate& to, const QCalendar& calendar) {
    // Only year and month count, never the day: from November 2026 to February 2027 gives 1*12 +
    // (2 - 11) = 3. A later `from` gives a negative count.
    return (to.year(calendar) - from.year(calendar)) * 12 + (to.month(calendar) - from.month(calendar));
}

QDateTime monthStartInstant(const QDate& date, const QTimeZone& zone, const QCalendar& calendar) {
    return startOfMonth(date, calendar).startOfDay(zone);
}

QLocale spanishNamesLocale() {
    const QLocale current;
    // Only the language is compared, so any Spanish default locale (es_MX, for example) is kept
    // whole.
    return current.language() == QLocale::Spanish ? current : QLocale(QLocale::Spanish, QLocale::Spain);
}

QString monthName(const QDate& date, const QLocale& locale, const QCalendar& calendar) {
    QString name = calendar.standaloneMonthName(locale, date.month(calendar), date.year(calendar));
    // Only the first character is uppercased, using the locale's rules: "marzo" becomes "Marzo".
    if (!name.isEmpty()) name[0] = locale.toUpper(name.left(1)).at(0);
    return name;
}

QString monthTitle(const QDate& date, const QLocale& locale, const QCalendar& calendar) {
    return monthName(date, locale, calendar) + QLatin1Char(' ') + QString::number(date.year(calendar));
}

}  // namespace controls::dates
