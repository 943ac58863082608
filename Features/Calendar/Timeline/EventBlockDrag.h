#pragma once

#include "Utilities/Date.h"
#include "Utilities/DateFunctions.h"

#include <QPointF>

// The arithmetic of moving and resizing an event block. Vertical travel becomes whole quarter
// hours at the host's hour height (60 points per hour in the week grid, the day timeline's own
// scale there). Horizontal travel beyond 50 points becomes whole days, one day being the day
// column's width, but only where the host shows more than one day: in the one-day timeline a
// sideways drag never moves the event to a day that is not on screen.
class EventBlockDrag
{
public:
    EventBlockDrag() = delete;

    static constexpr double minimumTravel = 10.0;
    static constexpr double sameDayTravel = 50.0;
    static constexpr double resizeEdgeHeight = 5.0;
    static constexpr double minimumPreviewHeight = 20.0;

    // Travel in quarter hours, truncated toward zero: 14 points give 0, 15 to 29 give 15.
    static int snappedMinutes(double dy, double hourHeight);
    // Travel in whole minutes, truncated toward zero (the resize edges).
    static int wholeMinutes(double dy, double hourHeight);

    struct DayShift
    {
        double fraction = 0.0;
        int days = 0;
    };
    static DayShift dayShift(double dx, double dayWidth, bool multiDay);

    // Where the block is drawn during a move: quarter-hour steps down, on the target day's
    // column and leaning up to 10 points toward the pointer.
    static QPointF displacement(double dx, double dy, double dayWidth, double hourHeight,
        bool multiDay);
    // Where the block lands if released now: the same quarter-hour steps on the target day's
    // column, without the lean.
    static QPointF landing(double dx, double dy, double dayWidth, double hourHeight, bool multiDay);
    // The start the event would get: the travel's quarter hours added to the start (its minutes
    // past the quarter kept), then whole days with the same wall-clock time.
    static Date targetStart(Date start, double dx, double dy, double dayWidth, double hourHeight,
        bool multiDay, const UserCalendar &calendar);

    // The top edge moved to the nearest quarter hour, stopping 15 minutes before the end.
    static Date resizedStart(Date start, Date end, double dy, double hourHeight,
        const UserCalendar &calendar);
    // The bottom edge moved to the nearest quarter hour, at least 15 minutes after the start.
    static Date resizedEnd(Date start, Date end, double dy, double hourHeight,
        const UserCalendar &calendar);
    static double resizePreviewHeight(double height, double topTravel, double bottomTravel);
};
