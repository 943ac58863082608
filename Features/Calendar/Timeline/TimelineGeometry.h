#pragma once

#include "Models/CalendarEvent.h"
#include "Utilities/DateFunctions.h"

#include <QList>
#include <QString>

#include <optional>

// The arithmetic of the day and week timelines, kept out of the views so it is tested without
// a window: points to minutes at a view's own hour height, the quarter-hour grid of the
// drag-to-create layers, where an event's block stands in a day, the current-time line and the
// scroll anchors. Every function takes the user's calendar explicitly; UserCalendar::current()
// is what the views pass.
class TimelineGeometry
{
public:
    TimelineGeometry() = delete;

    // The week grid's drag: the press truncated to whole minutes and rounded down to a quarter
    // hour, the pointer rounded up (both with truncating integer division, so values above the
    // top stay negative and ask for no time).
    struct DragMinutes
    {
        int start = 0;
        int end = 0;
    };
    static DragMinutes weekGridDragMinutes(double startY, double currentY, double hourHeight);

    // The day timeline's position to the nearest quarter hour (7 minutes or less round down).
    // Not clamped: above the top is zero or negative, below the bottom past 1440.
    static int dayTimelineMinutes(double y, double hourHeight);

    // hours:minutes on the given day, or nothing when that is no time of the day (a negative
    // minute or an hour outside 0 to 23, e.g. 24:00 at the bottom edge). A wall-clock time
    // skipped by a clock change moves to the next existing time.
    static std::optional<Date> timeOnDay(Date day, int minutes, const UserCalendar &calendar);
    // The day's start plus minutes of elapsed time (the day timeline's preview and drags).
    static Date dayStartPlusMinutes(Date day, int minutes, const UserCalendar &calendar);

    static Date startOfDay(Date date, const UserCalendar &calendar);
    static Date startOfNextDay(Date date, const UserCalendar &calendar);
    static bool isSameDay(Date a, Date b, const UserCalendar &calendar);
    // Wall-clock hour x 60 + minute; seconds dropped.
    static int clockMinutes(Date date, const UserCalendar &calendar);

    // Where an event's block stands in one day, in minutes from the top of that day. An event
    // that runs past midnight is clipped to the day, so no block has a negative height; one
    // that starts before the day starts at the top.
    struct Span
    {
        double top = 0.0;
        double height = 0.0;
    };
    // The week's day columns: whole minutes (09:00:59 to 09:01:00 is one minute high).
    static Span dayColumnSpan(const CalendarEvent &event, Date day, const UserCalendar &calendar);
    // The day timeline's event grid: exact minutes, for any hour height.
    static Span eventGridSpan(const CalendarEvent &event, Date day, const UserCalendar &calendar);

    // The current-time line: its offset from the top of a grid at hourHeight points per hour.
    static double currentTimeOffset(Date now, double hourHeight, const UserCalendar &calendar);

    // The week grid opens with 13:00 at 13/24 of the visible height.
    static double weekGridInitialOffset(double contentHeight, double viewHeight);
    // The day timeline opens with the current hour's label centred when the day is today, and
    // with 09:00 at the top otherwise; without hour labels there is no anchor and it stays at
    // the top. Clamped to the scroll range.
    static double dayTimelineInitialOffset(bool isToday, int currentHour, double hourHeight,
        double viewHeight, bool hasAnchors);

    // The hour on the clock in the locale's short time format ("3:00 PM", "15:00"): every
    // timeline labels its hours with it.
    static QString hourLabel(int hour);
    // Start and end in the locale's short time format, joined by " - ".
    static QString timeRange(Date start, Date end, const QTimeZone &zone);

    // The preview block of a creation drag in the week grid.
    struct PreviewPlacement
    {
        bool visible = false;
        double x = 0.0;
        double y = 0.0;
        double width = 0.0;
        // Unclamped: the time range shows only above 30 points.
        double height = 0.0;
        double drawnHeight = 0.0;
    };
    static PreviewPlacement weekPreviewPlacement(const CalendarEvent &preview,
        const QList<Date> &days, double dayWidth, double hourHeight, double hourLabelWidth,
        const UserCalendar &calendar);
};
