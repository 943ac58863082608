/*
 * Hands each change to the system calendar service and turns its answer into the result the
 * callers expect. Updates and removals go through shared finishing steps that receive the reload
 * function, restoring reloads by itself, and creating leaves the shown range as it is.
 */
#include "Features/Calendar/Rooms/SystemStoreBackend.h"

#include "Features/Calendar/Rooms/CalendarRangeCache.h"
#include "Features/Calendar/Rooms/CalendarSelection.h"
#include "Services/CalendarService.h"

#include <QPointer>

SystemStoreBackend::SystemStoreBackend(Context context, QObject *parent)
    : CalendarBackend(parent), m_context(std::move(context))
{ }

QCoro::Task<std::optional<CalendarEvent>> SystemStoreBackend::create(CalendarEvent event)
{
    auto creation = m_context.system->createEvent(event);
    const bool created = co_await std::move(creation);
    co_return created ? std::optional(event) : std::nullopt;
}

QCoro::Task<CalendarBackend::Update> SystemStoreBackend::update(
    CalendarEvent &event, std::optional<CalendarEvent> base)
{
    // An event whose calendar the selection does not know is turned away before the service is
    // asked.
    if (!m_context.selection->calendarWithId(event.calendarId))
        co_return Update::failed;
    // Lives in this coroutine's frame, so the pointer given to the service stays valid until the
    // wait below is over.
    EventUpdateReport report;
    auto update = finishUpdate(m_context.system->updateEvent(event, std::move(base), &report),
        report, m_context.reload);
    const Update result = co_await std::move(update);
    co_return result;
}

QCoro::Task<bool> SystemStoreBackend::remove(CalendarEvent event)
{
    // Comes before the calendar check, so the cached copy goes even when the removal then returns
    // false.
    m_context.cache->remove(event.id);
    if (!event.calendarId)
        co_return false;
    auto deletion = finishRemoval(m_context.system->deleteEvent(event),
        QStringLiteral("✅ Successfully deleted event from Apple Calendar"), m_context.reload);
    const bool deleted = co_await std::move(deletion);
    co_return deleted;
}

QCoro::Task<std::optional<CalendarEvent>> SystemStoreBackend::restore(CalendarEvent event)
{
    QPointer<SystemStoreBackend> self(this);
    auto restoring = m_context.system->restoreEvent(event);
    const bool created = co_await std::move(restoring);
    // If the object went away during the wait, the outcome is still reported, but without a
    // reload.
    if (!self || !created)
        co_return created ? std::optional(event) : std::nullopt;
    auto reload = m_context.reload();
    co_await std::move(reload);
    co_return event;
}
