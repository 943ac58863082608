/*
 * Computes the rows and heights of all-day pills without keeping any state. The week strip merges
 * the days' lists and packs them first-fit into shared rows, while the day bar just lists each
 * date's events and takes the longest list as its row count. Both sort by start and compare days
 * in the calendar passed in, so a caller should use one calendar throughout.
 */
#include "Features/Calendar/Timeline/AllDayLayout.h"

#include "Features/Calendar/Timeline/TimelineGeometry.h"

#include <QSet>

#include <algorithm>

namespace {

// A stable sort keeps events with equal starts in their incoming order, so the same input gives
// the same rows.
void sortByStart(QList<CalendarEvent> &events)
{
    std::stable_sort(events.begin(), events.end(),
        [](const CalendarEvent &a, const CalendarEvent &b) { return a.startTime < b.startTime; });
}

} // namespace

QList<QList<CalendarEvent>> AllDayLayout::weekRows(const QList<Date> &days,
    const QList<QList<CalendarEvent>> &eventsOfDay, const UserCalendar &calendar)
{
    QList<CalendarEvent> collected;
    QSet<QUuid> seen;
    for (const QList<CalendarEvent> &events : eventsOfDay) {
        for (const CalendarEvent &event : events) {
            if (seen.contains(event.id))
                continue;
            seen.insert(event.id);
            collected.append(event);
        }
    }
    sortByStart(collected);

    // A row conflicts when one of its events starts on a shown day on which the new one
    // starts too; the day of each start among the shown days is looked up once.
    const auto shownDay = [&](Date start) -> qsizetype {
        for (qsizetype i = 0; i < days.size(); ++i) {
            if (TimelineGeometry::isSameDay(days[i], start, calendar))
                return i;
        }
        // Marks a start outside the shown days; such an event goes into the first row and reserves
        // no day there.
        return -1;
    };
    QList<QList<CalendarEvent>> rows;
    // Runs parallel to rows: entry n holds the day indexes taken in row n, so both lists must grow
    // together.
    QList<QSet<qsizetype>> rowDays;
    for (const CalendarEvent &event : collected) {
        const qsizetype day = shownDay(event.startTime);
        qsizetype chosen = -1;
        for (qsizetype row = 0; row < rows.size(); ++row) {
            // Takes the first row whose day is free. With A and B on Monday and C on Tuesday, A
            // gets row 0, B finds Monday taken and opens row 1, and C goes back to row 0.
            if (day < 0 || !rowDays[row].contains(day)) {
                chosen = row;
                break;
            }
        }
        if (chosen < 0) {
            rows.append(QList<CalendarEvent>());
            rowDays.append(QSet<qsizetype>());
            chosen = rows.size() - 1;
        }
        rows[chosen].append(event);
        if (day >= 0)
            rowDays[chosen].insert(day);
    }
    return rows;
}

double AllDayLayout::weekStripHeight(qsizetype rowCount, double rowHeight)
{
    // With a row height of 20, three rows give 22 * 3 + 4 = 70, and no rows give 26, as for one.
    return (rowHeight + 2.0) * double(std::max<qsizetype>(rowCount, 1)) + 4.0;
}

QList<CalendarEvent> AllDayLayout::eventsStartingOn(
    Date date, const QList<CalendarEvent> &events, const UserCalendar &calendar)
{
    QList<CalendarEvent> result;
    for (const CalendarEvent &event : events) {
        if (event.isAllDay && TimelineGeometry::isSameDay(event.startTime, date, calendar))
            result.append(event);
    }
    sortByStart(result);
    return result;
}

qsizetype AllDayLayout::barRowCount(
    const QList<Date> &dates, const QList<CalendarEvent> &events, const UserCalendar &calendar)
{
    qsizetype longest = 1;
    for (Date date : dates)
        longest = std::max(longest, eventsStartingOn(date, events, calendar).size());
    return longest;
}

double AllDayLayout::barHeight(qsizetype rowCount, qsizetype maxVisibleRows)
{
    // A negative limit counts as 0. Five rows with a limit of 3 give 72 + 20 = 92; two rows give
    // 48 with no overflow row.
    const qsizetype visible = std::min(rowCount, std::max<qsizetype>(maxVisibleRows, 0));
    return 24.0 * double(visible) + (maxVisibleRows < rowCount ? 20.0 : 0.0);
}
