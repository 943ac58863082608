#pragma once

#include "Models/CalendarEvent.h"
#include "Utilities/Date.h"

#include <QCoro/QCoroTask>
#include <QObject>

// The event operations of the calendar that the assistant's calendar tool and the undo actions
// call into. It lives in the core library, below both the tools and the app library; the
// calendar view model (and its write router) implement it, tests use a small fake. Each one
// answers whether the change was made; a failure is reported by the implementation itself
// (errorMessage).
//
// Implementations register their own undo actions through EventUndoActions, and only after
// the change succeeded: an undo of a deletion that did not happen would bring back a copy of
// an event that is still there.
class CalendarEventOperations : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A new local event, not yet synced, with the given event's id, title and times.
    virtual QCoro::Task<bool> createEvent(CalendarEvent event) = 0;
    virtual QCoro::Task<bool> deleteEvent(CalendarEvent event) = 0;
    // registerUndo false for callers that register a move of their own. base: the copy the
    // change starts from, when it is not the copy read under the event's etag (an undo starts
    // from the changed copy): only what differs from it is written.
    virtual QCoro::Task<bool> updateEvent(
        CalendarEvent event, bool registerUndo, std::optional<CalendarEvent> base)
        = 0;
    QCoro::Task<bool> updateEvent(CalendarEvent event, bool registerUndo)
    {
        return updateEvent(std::move(event), registerUndo, std::nullopt);
    }
    // Keeps the duration; the start is placed on the 15-minute grid.
    virtual QCoro::Task<bool> moveEvent(CalendarEvent event, Date newStart) = 0;
    virtual QCoro::Task<bool> resizeEvent(CalendarEvent event, Date newStartTime, Date newEndTime)
        = 0;
    // Brings a deleted event back where it lived (its back end and calendar, its metadata).
    // Answers whether it is back. By default it comes back as a new local event.
    virtual QCoro::Task<bool> restoreDeletedEvent(CalendarEvent event);
};
