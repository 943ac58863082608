/*
 * Registers calendar changes with the shared undo manager, each as a title, an undo and a redo.
 * The closures hold their own copies of the events, so later changes to the caller's objects do
 * not alter what is undone. The view model is held through a QPointer, because a registered action
 * may outlive it; in that case the action does nothing.
 */
#include "Features/Calendar/EventUndoActions.h"

#include "Services/AppUndoManager.h"

#include <QPointer>

namespace {

// Takes the event by value, so the caller's event keeps its times.
CalendarEvent withTimes(CalendarEvent event, Date start, Date end)
{
    event.startTime = start;
    event.endTime = end;
    return event;
}

} // namespace

void EventUndoActions::registerEventCreation(
    const CalendarEvent &event, CalendarEventOperations *viewModel)
{
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Create Event: ") + event.title,
        [viewModel = QPointer(viewModel), event]() -> QCoro::Task<void> {
            // Checked when the action runs, not when it is registered. No second check is needed
            // after the await, as nothing is used from then on. The captures live in the closure
            // and not in the coroutine, so the closure must stay alive until the task has
            // finished.
            if (viewModel) {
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
    // Undo and redo each hand over a whole event, not a list of changed fields. The title shown is
    // the new one.
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Update Event: ") + newEvent.title,
        [viewModel = QPointer(viewModel), oldEvent]() -> QCoro::Task<void> {
            if (viewModel) {
                auto task = viewModel->updateEvent(oldEvent, true);
                co_await std::move(task);
            }
        },
        [viewModel = QPointer(viewModel), newEvent]() -> QCoro::Task<void> {
            if (viewModel) {
                auto task = viewModel->updateEvent(newEvent, true);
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
                auto task = viewModel->deleteEvent(event);
                co_await std::move(task);
            }
        }));
}

void EventUndoActions::registerEventMove(const CalendarEvent &event, Date oldStart, Date oldEnd,
    Date newStart, Date newEnd, CalendarEventOperations *viewModel)
{
    // Both versions are made from the same event and differ only in their times, so it does not
    // matter whether the event passed in carries the old or the new ones. For a move from 9:00 to
    // 11:00, undo sends the 9:00 version and redo the 11:00 one.
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Move Event: ") + event.title,
        [viewModel = QPointer(viewModel),
            before = withTimes(event, oldStart, oldEnd)]() -> QCoro::Task<void> {
            if (viewModel) {
                auto task = viewModel->updateEvent(before, true);
                co_await std::move(task);
            }
        },
        [viewModel = QPointer(viewModel),
            after = withTimes(event, newStart, newEnd)]() -> QCoro::Task<void> {
            if (viewModel) {
                auto task = viewModel->updateEvent(after, true);
                co_await std::move(task);
            }
        }));
}
