#pragma once

#include "Services/CalendarEventOperations.h"

#include <QList>
#include <QStringList>

// A calendar view model reduced to a list of events in memory, for testing what calls back
// into the calendar. It behaves like the real one where undo can tell: it suspends on every
// operation, registers its own undo actions (deletions, moves and resizes only after they
// succeeded), and fails every write while failWrites is set.
class FakeCalendarViewModel : public CalendarEventOperations
{
    Q_OBJECT

public:
    using CalendarEventOperations::CalendarEventOperations;

    QCoro::Task<bool> createEvent(CalendarEvent event) override;
    QCoro::Task<bool> deleteEvent(CalendarEvent event) override;
    QCoro::Task<bool> updateEvent(CalendarEvent event, bool registerUndo) override;
    QCoro::Task<bool> moveEvent(CalendarEvent event, Date newStart) override;
    QCoro::Task<bool> resizeEvent(CalendarEvent event, Date newStartTime, Date newEndTime) override;
    // Puts the event back as it was, in its own calendar with its back end's id and metadata,
    // as the calendar view model does.
    QCoro::Task<bool> restoreDeletedEvent(CalendarEvent event) override;

    const CalendarEvent *find(const QUuid &id) const;

    QList<CalendarEvent> events;
    // One line per call: "create Title", "delete Title", "update Title", "restore Title".
    QStringList calls;
    bool failWrites = false;
};
