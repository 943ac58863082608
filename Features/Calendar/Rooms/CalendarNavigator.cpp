/*
 * Turns moments into calendar days and back, by the time zone and first weekday of the user's
 * calendar. Days and months are counted on QDate or on a zoned QDateTime and turned into a Date
 * last, so a day of 23 or 25 hours still counts as one. The week, month and title methods all
 * start from m_currentDate; the selected date plays no part in them.
 */
#include "Features/Calendar/Rooms/CalendarNavigator.h"

#include <QLocale>

#include <algorithm>

CalendarNavigator::CalendarNavigator(UserCalendar calendar, Date now)
    : m_calendar(std::move(calendar)), m_currentDate(now), m_selectedDate(now)
{ }

QDate CalendarNavigator::dayOf(Date date) const
{
    return inZone(date).date();
}

QDateTime CalendarNavigator::inZone(Date date) const
{
    return date.toDateTime().toTimeZone(m_calendar.timeZone);
}

Date CalendarNavigator::dayStart(const QDate &day, Date fallback) const
{
    const QDateTime start = day.startOfDay(m_calendar.timeZone);
    return start.isValid() ? Date::fromDateTime(start) : fallback;
}

void CalendarNavigator::moveDays(int days)
{
    const QDateTime moved = inZone(m_currentDate).addDays(days);
    if (moved.isValid())
        m_currentDate = Date::fromDateTime(moved);
}

void CalendarNavigator::moveMonths(int months)
{
    // Qt shortens the day to fit the month: 31 January plus one month is the last day of February,
    // and moving back from there gives 28 or 29 January, not the 31st.
    const QDateTime moved = inZone(m_currentDate).addMonths(months);
    if (moved.isValid())
        m_currentDate = Date::fromDateTime(moved);
}

CalendarRange CalendarNavigator::weekRange() const
{
    const Date start = startOfWeek(m_currentDate, m_calendar);
    // The end is counted in days, not as 7 times 24 hours, so a week in which the clocks go
    // forward an hour is 167 hours long.
    return {start, dayStart(dayOf(start).addDays(7), start)};
}

QList<Date> CalendarNavigator::daysInWeek() const
{
    const QDate firstDay = dayOf(startOfWeek(m_currentDate, m_calendar));
    QList<Date> days;
    for (int offset = 0; offset < 7; ++offset) {
        const QDateTime start = firstDay.addDays(offset).startOfDay(m_calendar.timeZone);
        if (start.isValid())
            days.append(Date::fromDateTime(start));
    }
    return days;
}

QList<Date> CalendarNavigator::daysInMonth() const
{
    const QDate first = dayOf(startOfMonth(m_currentDate, m_calendar));
    QList<Date> days;
    if (!first.isValid())
        return days;
    for (QDate day = first; day.month() == first.month(); day = day.addDays(1)) {
        const QDateTime start = day.startOfDay(m_calendar.timeZone);
        if (!start.isValid())
            break;
        days.append(Date::fromDateTime(start));
    }
    return days;
}

QList<Date> CalendarNavigator::monthGridDays() const
{
    const QDate first = dayOf(startOfMonth(m_currentDate, m_calendar));
    QList<Date> days;
    if (!first.isValid())
        return days;
    const int firstWeekday = int(m_calendar.firstDayOfWeek);
    // The weekdays must be numbered as QDate does, 1 for Monday to 7 for Sunday. March 2025 with
    // Sunday first: the 1st is a Saturday, so lead is (6 - 7 + 7) % 7 = 6; lastWeekday is 6, the
    // 31st is a Monday, so trail is (6 - 1 + 7) % 7 = 5, and the grid has 6 + 31 + 5 = 42 days.
    const int lead = (first.dayOfWeek() - firstWeekday + 7) % 7;
    const QDate last = first.addDays(first.daysInMonth() - 1);
    const int lastWeekday = (firstWeekday + 5) % 7 + 1;
    const int trail = (lastWeekday - last.dayOfWeek() + 7) % 7;
    for (QDate day = first.addDays(-lead); day <= last.addDays(trail); day = day.addDays(1)) {
        const QDateTime start = day.startOfDay(m_calendar.timeZone);
        if (start.isValid())
            days.append(Date::fromDateTime(start));
    }
    return days;
}

CalendarRange CalendarNavigator::shownSpan() const
{
    const QList<Date> grid = monthGridDays();
    const CalendarRange week = weekRange();
    if (grid.isEmpty())
        return week;
    // The grid's last entry is the start of its last day, so a day is added for the range to hold
    // that day whole.
    const Date end = dayStart(dayOf(grid.last()).addDays(1), grid.last());
    return {std::min(grid.first(), week.start), std::max(end, week.end)};
}

QString CalendarNavigator::currentMonthYear() const
{
    return QLocale().toString(inZone(m_currentDate).date(), QStringLiteral("MMMM yyyy"));
}

QString CalendarNavigator::weekTitle() const
{
    const QDate first = dayOf(startOfWeek(m_currentDate, m_calendar));
    const QLocale locale;
    return QStringLiteral("Week of ") + locale.toString(first, QStringLiteral("MMM d"))
        + QStringLiteral("-") + locale.toString(first.addDays(6), QStringLiteral("MMM d"));
}
