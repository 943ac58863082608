#pragma once

#include "Models/CalendarEvent.h"
#include "Utilities/DateFunctions.h"

#include <QList>

// Rows of all-day pills. An all-day event shows once, in the column of the day it starts on,
// however many days it spans.
class AllDayLayout
{
public:
    AllDayLayout() = delete;

    // The week page's strip: events collected day by day (each id once, at its first
    // appearance), sorted stably by start, each placed in the first row where no event starts
    // on the same shown day. eventsOfDay[i] are the all-day events starting on days[i].
    static QList<QList<CalendarEvent>> weekRows(const QList<Date> &days,
        const QList<QList<CalendarEvent>> &eventsOfDay, const UserCalendar &calendar);
    // Height of the strip for rowCount rows (none counts as one).
    static double weekStripHeight(qsizetype rowCount, double rowHeight);

    // The day timeline's bar: the all-day events of `events` starting on the date, sorted
    // stably by start.
    static QList<CalendarEvent> eventsStartingOn(
        Date date, const QList<CalendarEvent> &events, const UserCalendar &calendar);
    // The longest of the dates' lists, at least 1.
    static qsizetype barRowCount(const QList<Date> &dates, const QList<CalendarEvent> &events,
        const UserCalendar &calendar);
    // 24 points per visible row plus a 20-point overflow row when rows are hidden.
    static double barHeight(qsizetype rowCount, qsizetype maxVisibleRows);
};
