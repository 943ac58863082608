#include "Utilities/DateFunctions.h"

#include <cmath>
#include <optional>

namespace {

// Beyond this many milliseconds a Date no longer converts exactly, and no calendar date of
// interest lies there.
constexpr double maximumMilliseconds = 9007199254740992.0; // 2^53

std::optional<QDateTime> inZone(Date date, const QTimeZone &zone)
{
    const double ms = std::round(date.timeIntervalSince1970() * 1000.0);
    if (!std::isfinite(ms) || std::fabs(ms) > maximumMilliseconds)
        return std::nullopt;
    const QDateTime dateTime = QDateTime::fromMSecsSinceEpoch(qint64(ms), zone);
    if (!dateTime.isValid())
        return std::nullopt;
    return dateTime;
}

Date orInput(const QDateTime &dateTime, Date input)
{
    return dateTime.isValid() ? Date::fromDateTime(dateTime) : input;
}

double roundedQuotient(double quotient, RoundingRule rule)
{
    switch (rule) {
    case RoundingRule::up: return std::ceil(quotient);
    case RoundingRule::down: return std::floor(quotient);
    default: return std::round(quotient); // halves away from zero
    }
}

} // namespace

UserCalendar UserCalendar::current()
{
    return UserCalendar {QLocale().firstDayOfWeek(), QTimeZone::systemTimeZone()};
}

Date startOfWeek(Date date)
{
    return startOfWeek(date, UserCalendar::current());
}

Date startOfWeek(Date date, const UserCalendar &calendar)
{
    const auto dateTime = inZone(date, calendar.timeZone);
    if (!dateTime)
        return date;
    const QDate day = dateTime->date();
    const int daysBack = (day.dayOfWeek() - int(calendar.firstDayOfWeek) + 7) % 7;
    return orInput(day.addDays(-daysBack).startOfDay(calendar.timeZone), date);
}

Date startOfMonth(Date date)
{
    return startOfMonth(date, UserCalendar::current());
}

Date startOfMonth(Date date, const UserCalendar &calendar)
{
    const auto dateTime = inZone(date, calendar.timeZone);
    if (!dateTime)
        return date;
    const QDate day = dateTime->date();
    return orInput(QDate(day.year(), day.month(), 1).startOfDay(calendar.timeZone), date);
}

Date endOfMonth(Date date)
{
    return endOfMonth(date, UserCalendar::current());
}

Date endOfMonth(Date date, const UserCalendar &calendar)
{
    const Date start = startOfMonth(date, calendar);
    const auto startInZone = inZone(start, calendar.timeZone);
    if (!startInZone)
        return date;
    return orInput(startInZone->addMonths(1).addSecs(-1), date);
}

Date roundedToNearest(Date date, int minutes, RoundingRule rule)
{
    return roundedToNearest(date, minutes, rule, UserCalendar::current());
}

Date roundedToNearest(Date date, int minutes, RoundingRule rule, const UserCalendar &calendar)
{
    if (minutes <= 0)
        return date;
    const auto dateTime = inZone(date, calendar.timeZone);
    if (!dateTime)
        return date;
    const QTime time = dateTime->time();
    const int rounded
        = int(roundedQuotient(double(time.minute()) / double(minutes), rule)) * minutes;
    // Hours past 23 resolve into the following days, as a lenient calendar would.
    const int hour = time.hour() + rounded / 60;
    const QDate day = dateTime->date().addDays(hour / 24);
    const QTime wallTime(hour % 24, rounded % 60);
    const QDateTime result(day, wallTime, calendar.timeZone);
    if (result.isValid())
        return Date::fromDateTime(result);
    // The wall time fell into a skipped hour (rounding 01:52 up on a spring-forward day). Read
    // it with the offset in force before the jump, which lands as far past the jump as the
    // wall time was past its start: 02:00 becomes 03:00, not the unrounded input.
    const QDateTime shifted
        = QDateTime(day, wallTime, QTimeZone::utc()).addSecs(-dateTime->offsetFromUtc());
    return orInput(shifted, date);
}

int minutesSinceStartOfDay(Date date)
{
    return minutesSinceStartOfDay(date, UserCalendar::current());
}

int minutesSinceStartOfDay(Date date, const UserCalendar &calendar)
{
    const auto dateTime = inZone(date, calendar.timeZone);
    if (!dateTime)
        return 0;
    const QDateTime start = dateTime->date().startOfDay(calendar.timeZone);
    if (!start.isValid())
        return 0;
    const double elapsed = date.timeIntervalSince(Date::fromDateTime(start));
    return int(std::trunc(elapsed / 60.0));
}
