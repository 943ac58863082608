#pragma once

#include "Services/CalendarEventOperations.h"
#include "Models/CalendarEvent.h"

// The undo actions of event changes. Each captures a copy of the event (and the times of a
// move) and a weak reference to the calendar view model; its callbacks wait for that view
// model's operation and do nothing once it is gone. What the operation answers is not looked
// at: the action moves between the stacks either way.
class EventUndoActions
{
public:
    EventUndoActions() = delete;

    static void registerEventCreation(
        const CalendarEvent &event, CalendarEventOperations *viewModel);
    static void registerEventUpdate(const CalendarEvent &oldEvent, const CalendarEvent &newEvent,
        CalendarEventOperations *viewModel);
    static void registerEventDeletion(
        const CalendarEvent &event, CalendarEventOperations *viewModel);
    static void registerEventMove(const CalendarEvent &event, Date oldStart, Date oldEnd,
        Date newStart, Date newEnd, CalendarEventOperations *viewModel);
};
