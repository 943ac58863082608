/*
 * Passes creates, updates, deletions and restores to the system calendar service as coroutines and
 * turns each outcome into the caller's result. Update, remove and restore run the context's reload
 * once the service reports success; create leaves that out. The backend may be destroyed while one
 * of them is suspended, so those three keep a QPointer to it and test it after the wait before
 * they use a member.
 */
#include "Features/Calendar/SystemStoreBackend.h"

#include "Features/Calendar/CalendarMessages.h"
#include "Features/Calendar/CalendarRangeCache.h"
#include "Features/Calendar/CalendarSelection.h"
#include "Services/CalendarService.h"
#include "Utilities/Console.h"

#include <QPointer>

using CalendarMessages::describe;

SystemStoreBackend::SystemStoreBackend(Context context, QObject *parent)
    : CalendarBackend(parent), m_context(std::move(context))
{ }

QCoro::Task<std::optional<CalendarEvent>> SystemStoreBackend::create(CalendarEvent event)
{
    // After the wait only the coroutine's own copy of the event is read, no member, so no QPointer
    // is needed here.
    auto creation = m_context.system->createEvent(event);
    const bool created = co_await std::move(creation);
    co_return created ? std::optional(event) : std::nullopt;
}

// The event is taken by reference, so the caller must keep it alive until the task has finished.
QCoro::Task<CalendarBackend::Update> SystemStoreBackend::update(
    CalendarEvent &event, std::optional<CalendarEvent> base)
{
    QPointer<SystemStoreBackend> self(this);
    // An event whose calendar the selection doesn't know fails here without the failed signal,
    // which is kept for exceptions.
    if (!m_context.selection->calendarWithId(event.calendarId))
        co_return Update::failed;
    bool updated = false;
    EventUpdateReport report;
    try {
        auto update = m_context.system->updateEvent(event, base, &report);
        updated = co_await std::move(update);
    } catch (const std::exception &error) {
        if (self)
            Q_EMIT failed(QStringLiteral("Failed to update event: ") + describe(error));
        co_return Update::failed;
    }
    if (!self)
        co_return Update::failed;
    const Update result = reported(updated, report);
    if (result == Update::written) {
        auto reload = m_context.reload();
        co_await std::move(reload);
    }
    co_return result;
}

QCoro::Task<bool> SystemStoreBackend::remove(CalendarEvent event)
{
    QPointer<SystemStoreBackend> self(this);
    // The cached entry goes first, so it is dropped even when the event has no calendar or the
    // deletion then fails.
    m_context.cache->remove(event.id);
    if (!event.calendarId)
        co_return false;
    bool deleted = false;
    try {
        auto deletion = m_context.system->deleteEvent(event);
        deleted = co_await std::move(deletion);
    } catch (const std::exception &error) {
        if (self) {
            Q_EMIT failed(QStringLiteral("Failed to delete event: ") + describe(error));
            Console::print(QStringLiteral("❌ Delete event error: ") + describe(error));
        }
        co_return false;
    }
    if (!self || !deleted)
        co_return false;
    Console::print(QStringLiteral("✅ Successfully deleted event from Apple Calendar"));
    auto reload = m_context.reload();
    co_await std::move(reload);
    co_return true;
}

QCoro::Task<std::optional<CalendarEvent>> SystemStoreBackend::restore(CalendarEvent event)
{
    QPointer<SystemStoreBackend> self(this);
    auto restoring = m_context.system->restoreEvent(event);
    const bool created = co_await std::move(restoring);
    // If the backend is gone but the event was created, the caller still gets the event; just the
    // reload is skipped.
    if (!self || !created)
        co_return created ? std::optional(event) : std::nullopt;
    auto reload = m_context.reload();
    co_await std::move(reload);
    co_return event;
}
