#pragma once

#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"
#include "Models/TaskList.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// What an event block shows, decided without a window: whether it is a task block and of
// which list, its time text, its spoken label, its colour when it has none, and which lines
// fit its height (the blocks draw what these say).
class EventBlockContent
{
public:
    EventBlockContent() = delete;

    // The user's own events: made here ("local"), in the offline store, or in a calendar the
    // user can write and not organised by someone else. Only these may be task blocks: an
    // invitation or a subscribed calendar could otherwise dress itself up as one.
    static bool isOwnEvent(const CalendarEvent &event, const QList<Calendar> &calendars);

    // The tag, or a title equal to a list's name; only on own events.
    static bool isTaskBlock(
        const CalendarEvent &event, const QList<TaskList> &lists, bool ownEvent);
    // The list of a task block: the tag's parsed UUID, else the list named like the title.
    static std::optional<QUuid> taskListId(
        const CalendarEvent &event, const QList<TaskList> &lists, bool ownEvent);

    static QString timeRange(const CalendarEvent &event, const QTimeZone &zone);
    static QString accessibilityLabel(const CalendarEvent &event, Date now, const QTimeZone &zone);
    // The palette entry (of the ten event colours) for an event without a colour: the same
    // for every event of one calendar, stable for the whole run.
    static qsizetype defaultColorIndex(const CalendarEvent &event);
    static QString colorHex(const CalendarEvent &event);

    static bool showsTimeRange(const CalendarEvent &event, double height)
    {
        return !event.isAllDay && height > 30.0;
    }
    static bool showsLocation(const CalendarEvent &event, double height)
    {
        return event.location && !event.location->isEmpty() && height > 50.0;
    }
    static bool showsStatusRow(double height) { return height > 40.0; }
    // A task block's rows: 20 points of them below its 20-point header, inside its insets.
    static bool showsTaskRows(double height) { return height >= 48.0; }
    static bool showsLocalMark(const CalendarEvent &event)
    {
        return event.calendarId == QStringLiteral("local");
    }
};
