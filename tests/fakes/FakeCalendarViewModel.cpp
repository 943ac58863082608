/*
 * Carries out calendar operations on the events list and registers the matching undo actions with
 * EventUndoActions. Each operation notes its call first, then suspends, and only afterwards looks
 * at or changes the list, so a test can alter the state in between. Moves and resizes round their
 * times to quarter hours and go through updateEvent(), which they tell not to register undo
 * because they register a move of their own.
 */
#include "tests/fakes/FakeCalendarViewModel.h"

#include "Features/Calendar/Rooms/EventUndoActions.h"
#include "Features/Calendar/Rooms/PendingLocalEvents.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <cmath>

namespace {

constexpr double quarterHour = 15 * 60;

// Even a zero timer resumes through the event loop, so callers never get their result
// synchronously.
QCoro::Task<void> suspend()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// Rounds towards the past, also before the reference date: 1000 s becomes 900 s, and -100 s
// becomes -900 s.
Date floorToQuarterHour(Date date)
{
    const double seconds = date.timeIntervalSinceReferenceDate();
    return Date::fromTimeIntervalSinceReferenceDate(
        std::floor(seconds / quarterHour) * quarterHour);
}

// A time already on a quarter hour stays: 900 s remains 900 s, while 1000 s becomes 1800 s.
Date ceilToQuarterHour(Date date)
{
    const double seconds = date.timeIntervalSinceReferenceDate();
    return Date::fromTimeIntervalSinceReferenceDate(std::ceil(seconds / quarterHour) * quarterHour);
}

} // namespace

// The pointer leads into events, so it holds only until that list changes; null if the id is
// unknown.
const CalendarEvent *FakeCalendarViewModel::find(const QUuid &id) const
{
    for (const CalendarEvent &event : events) {
        if (event.id == id)
            return &event;
    }
    return nullptr;
}

QCoro::Task<bool> FakeCalendarViewModel::createEvent(CalendarEvent event)
{
    calls << QStringLiteral("create ") + event.title;
    co_await suspend();
    // The list and the undo action get the same event, so undo finds it by its id.
    const CalendarEvent local = PendingLocalEvents::madeHere(event);
    events << local;
    EventUndoActions::registerEventCreation(local, this);
    co_return true;
}

QCoro::Task<bool> FakeCalendarViewModel::deleteEvent(CalendarEvent event)
{
    calls << QStringLiteral("delete ") + event.title;
    co_await suspend();
    if (failWrites || !find(event.id))
        co_return false;
    events.removeIf([&](const CalendarEvent &each) { return each.id == event.id; });
    EventUndoActions::registerEventDeletion(event, this);
    co_return true;
}

QCoro::Task<bool> FakeCalendarViewModel::restoreDeletedEvent(CalendarEvent event)
{
    calls << QStringLiteral("restore ") + event.title;
    co_await suspend();
    // An id still in the list is refused, so restoring twice can't leave a duplicate.
    if (failWrites || find(event.id))
        co_return false;
    events << event;
    co_return true;
}

QCoro::Task<bool> FakeCalendarViewModel::updateEvent(
    CalendarEvent event, bool registerUndo, std::optional<CalendarEvent>)
{
    calls << QStringLiteral("update ") + event.title;
    co_await suspend();
    const CalendarEvent *stored = find(event.id);
    if (failWrites || !stored)
        co_return false;
    // Copied before the loop, which overwrites the event that stored points to; undo needs the old
    // values.
    const CalendarEvent old = *stored;
    for (CalendarEvent &each : events) {
        if (each.id == event.id)
            each = event;
    }
    if (registerUndo)
        EventUndoActions::registerEventUpdate(old, event, this);
    co_return true;
}

// Keeps the duration: a 45-minute event dropped at 14:20 runs from 14:15 to 15:00.
QCoro::Task<bool> FakeCalendarViewModel::moveEvent(CalendarEvent event, Date newStart)
{
    const Date start = floorToQuarterHour(newStart);
    CalendarEvent moved = event;
    moved.startTime = start;
    moved.endTime = start.addingTimeInterval(event.endTime.timeIntervalSince(event.startTime));
    const bool ok = co_await updateEvent(moved, false);
    if (ok) {
        EventUndoActions::registerEventMove(
            event, event.startTime, event.endTime, moved.startTime, moved.endTime, this);
    }
    co_return ok;
}

// Rounds outwards and keeps at least a quarter hour: 10:07 to 10:20 becomes 10:00 to 10:30, and an
// end before the start becomes the start plus 15 minutes.
QCoro::Task<bool> FakeCalendarViewModel::resizeEvent(
    CalendarEvent event, Date newStartTime, Date newEndTime)
{
    CalendarEvent resized = event;
    resized.startTime = floorToQuarterHour(newStartTime);
    resized.endTime = std::max(
        ceilToQuarterHour(newEndTime), resized.startTime.addingTimeInterval(quarterHour));
    const bool ok = co_await updateEvent(resized, false);
    if (ok) {
        EventUndoActions::registerEventMove(
            event, event.startTime, event.endTime, resized.startTime, resized.endTime, this);
    }
    co_return ok;
}
