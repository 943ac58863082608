/*
 * Edits the pending events by copying the held list, changing the copy and committing it, which
 * merges it with the file and announces the result. Nothing here awaits, so each method runs to
 * its end without suspending. Events are matched by id, and an unknown id ends a change or removal
 * before anything is committed.
 */
#include "Features/Calendar/Rooms/PendingLocalBackend.h"

#include "Features/Calendar/Model/CalendarMessages.h"
#include "Features/Calendar/Rooms/CalendarEventIndex.h"
#include "Features/Calendar/Rooms/CalendarRangeCache.h"
#include "Features/Calendar/Rooms/PendingLocalEvents.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"

#include <algorithm>

PendingLocalBackend::PendingLocalBackend(PendingLocalEvents *events,
    const CalendarEventIndex *index, CalendarRangeCache *cache, QObject *parent)
    : CalendarBackend(parent), m_events(events), m_index(index), m_cache(cache)
{ }

QCoro::Task<std::optional<CalendarEvent>> PendingLocalBackend::create(CalendarEvent event)
{
    // The id stays as the caller set it; the calendar, the times and whatever belongs to a remote
    // copy are replaced.
    const CalendarEvent local = PendingLocalEvents::madeHere(std::move(event));
    QList<CalendarEvent> list = m_events->events();
    list.append(local);
    m_events->commit(list);
    Console::print(QStringLiteral("📝 Created local event (not yet synced)"));
    CalendarMessages::detail(QStringLiteral("Created local event: ") + local.title);
    co_return local;
}

QCoro::Task<CalendarBackend::Update> PendingLocalBackend::update(
    CalendarEvent &event, std::optional<CalendarEvent>)
{
    QList<CalendarEvent> list = m_events->events();
    const auto found = std::find_if(list.begin(), list.end(),
        [&event](const CalendarEvent &local) { return local.id == event.id; });
    if (found == list.end())
        co_return Update::failed;
    // The caller's event is held by reference, so it receives the new change time as well.
    event.updated = Clock::now();
    *found = event;
    m_events->commit(list);
    co_return Update::written;
}

QCoro::Task<bool> PendingLocalBackend::remove(CalendarEvent event)
{
    // Another window may have stored the event since the last look; without this its id could be
    // missing from the list.
    m_events->pickUp();
    QList<CalendarEvent> list = m_events->events();
    const qsizetype removed
        = list.removeIf([&event](const CalendarEvent &local) { return local.id == event.id; });
    if (removed == 0)
        co_return false;
    // Reached only when an entry was really removed, so a failed removal leaves the cached copy
    // and the system store mark alone.
    m_cache->remove(event.id);
    m_events->forgetWrittenToSystemStore(event.id);
    m_events->commit(list);
    co_return true;
}

QCoro::Task<std::optional<CalendarEvent>> PendingLocalBackend::restore(CalendarEvent event)
{
    CalendarEvent local = event;
    if (event.calendarId == PendingLocalEvents::calendarIdentifier()) {
        // An event that is still present is not added a second time under the same id.
        if (m_index->find(event.id))
            co_return std::nullopt;
    } else {
        // Its Google or system calendar is out of reach now: it is kept as a local event,
        // with its markers, until the next sync.
        local.googleEventId.reset();
        local.etag.reset();
        local.calendarId = PendingLocalEvents::calendarIdentifier();
    }
    QList<CalendarEvent> list = m_events->events();
    list.append(local);
    m_events->commit(list);
    co_return local;
}

std::optional<CalendarEvent> PendingLocalBackend::seriesOf(const CalendarEvent &occurrence) const
{
    return seriesAmong(m_events->events(), occurrence);
}

void PendingLocalBackend::pickUp()
{
    m_events->pickUp();
}
