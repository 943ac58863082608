/*
 * Builds the undo and redo steps for event changes and registers them with the app-wide undo
 * manager. Each action carries a title and two coroutines, the undo first and the redo second,
 * which call back into the given CalendarEventOperations. A step therefore takes the same path as
 * a user's edit, and CalendarWriteRouter chooses the back end afresh when it runs.
 */
#include "Features/Calendar/Rooms/EventUndoActions.h"

#include "Services/AppUndoManager.h"

#include <QPointer>

namespace {

// Works on its own copy, so the before and after events of a move differ in their times alone.
CalendarEvent withTimes(CalendarEvent event, Date start, Date end)
{
    event.startTime = start;
    event.endTime = end;
    return event;
}

} // namespace

// The router passes the copy its back end answered with, so the undo deletes the event under that
// identity.
void EventUndoActions::registerEventCreation(
    const CalendarEvent &event, CalendarEventOperations *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Create Event: ") + event.title,
        [viewModel = QPointer(viewModel), event]() -> QCoro::Task<void> {
            if (viewModel) {
                // Captures live in the lambda object, not in the coroutine's frame, so they are
                // read before the co_await and not after it.
                auto task = viewModel->deleteEvent(event);
                co_await std::move(task);
            }
        },
        [viewModel = QPointer(viewModel), event]() -> QCoro::Task<void> {
            if (viewModel) {
                auto task = viewModel->createEvent(event);
                co_await std::move(task);
            }
        }));
}

void EventUndoActions::registerEventUpdate(const CalendarEvent &oldEvent,
    const CalendarEvent &newEvent, CalendarEventOperations *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Update Event: ") + newEvent.title,
        // Each way starts from the copy the other way left, so only the user's own change is
        // taken back or made again; what others changed meanwhile stays.
        [viewModel = QPointer(viewModel), oldEvent, newEvent]() -> QCoro::Task<void> {
            if (viewModel) {
                // The last argument is the base the change is measured from. With a title changed
                // from A to B, the undo passes A with base B, so the title is the only difference.
                auto task = viewModel->updateEvent(oldEvent, true, newEvent);
                co_await std::move(task);
            }
        },
        [viewModel = QPointer(viewModel), oldEvent, newEvent]() -> QCoro::Task<void> {
            if (viewModel) {
                auto task = viewModel->updateEvent(newEvent, true, oldEvent);
                co_await std::move(task);
            }
        }));
}

void EventUndoActions::registerEventDeletion(
    const CalendarEvent &event, CalendarEventOperations *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Delete Event: ") + event.title,
        [viewModel = QPointer(viewModel), event]() -> QCoro::Task<void> {
            // Back where it lived, with its metadata, rather than as a new unsynced event.
            if (viewModel) {
                auto task = viewModel->restoreDeletedEvent(event);
                co_await std::move(task);
            }
        },
        [viewModel = QPointer(viewModel), event]() -> QCoro::Task<void> {
            if (viewModel) {
                // The captured event still has its old id. After a restoration under a new id, the
                // router's performDeletion finds the current copy in m_restoredCopies by that old
                // id.
                auto task = viewModel->deleteEvent(event);
                co_await std::move(task);
            }
        }));
}

void EventUndoActions::registerEventMove(const CalendarEvent &event, Date oldStart, Date oldEnd,
    Date newStart, Date newEnd, CalendarEventOperations *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Move Event: ") + event.title,
        [viewModel = QPointer(viewModel), before = withTimes(event, oldStart, oldEnd),
            after = withTimes(event, newStart, newEnd)]() -> QCoro::Task<void> {
            if (viewModel) {
                // For a move from 10:00-11:00 to 14:00-15:00, the undo writes 10:00-11:00 against
                // the base 14:00-15:00, and the redo swaps the two.
                auto task = viewModel->updateEvent(before, true, after);
                co_await std::move(task);
            }
        },
        [viewModel = QPointer(viewModel), before = withTimes(event, oldStart, oldEnd),
            after = withTimes(event, newStart, newEnd)]() -> QCoro::Task<void> {
            if (viewModel) {
                auto task = viewModel->updateEvent(after, true, before);
                co_await std::move(task);
            }
        }));
}
