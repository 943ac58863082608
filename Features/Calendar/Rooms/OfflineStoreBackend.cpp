/*
 * Passes each change to the offline service, waits for its answer and then has the shown range
 * loaded again. Creating skips that reload and hands the stored event back. Restoring first splits
 * by calendar: only events of the offline calendar return to this store, the others go on to the
 * back end for calendars out of reach. A coroutine here can outlive the object, so the context is
 * read after a wait only once a guard pointer has shown the object still exists.
 */
#include "Features/Calendar/Rooms/OfflineStoreBackend.h"

#include "Features/Calendar/Rooms/PendingLocalBackend.h"
#include "Services/GoogleAuthManager.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"

#include <stdexcept>

OfflineStoreBackend::OfflineStoreBackend(Context context, QObject *parent)
    : CalendarBackend(parent), m_context(std::move(context))
{ }

QCoro::Task<std::optional<CalendarEvent>> OfflineStoreBackend::create(CalendarEvent event)
{
    auto creation = m_context.offline->createLocalEvent(std::move(event));
    CalendarEvent stored = co_await std::move(creation);
    co_return stored;
}

QCoro::Task<CalendarBackend::Update> OfflineStoreBackend::update(
    CalendarEvent &event, std::optional<CalendarEvent>)
{
    QPointer<OfflineStoreBackend> self(this);
    auto update = m_context.offline->updateLocalEvent(event);
    const bool updated = co_await std::move(update);
    // A refused write leaves the shown events as they are, since the reload is reached only after
    // success.
    if (!self || !updated)
        co_return Update::failed;
    auto reload = m_context.reload();
    co_await std::move(reload);
    co_return Update::written;
}

QCoro::Task<bool> OfflineStoreBackend::remove(CalendarEvent event)
{
    QPointer<OfflineStoreBackend> self(this);
    auto deletion = m_context.offline->deleteLocalEvent(std::move(event));
    const bool deleted = co_await std::move(deletion);
    if (!self || !deleted)
        co_return false;
    auto reload = m_context.reload();
    co_await std::move(reload);
    co_return true;
}

QCoro::Task<std::optional<CalendarEvent>> OfflineStoreBackend::restore(CalendarEvent event)
{
    if (event.calendarId != LocalCalendarServiceOffline::calendarIdentifier()) {
        auto restoring = m_context.outOfReach->restore(std::move(event));
        std::optional<CalendarEvent> restored = co_await std::move(restoring);
        co_return restored;
    }
    QPointer<OfflineStoreBackend> self(this);
    // The record comes back whole: same id, same markers. Offline events are not shown while
    // signed in; then it waits in the store.
    const bool hidden = m_context.auth && m_context.auth->isSignedIn();
    // Passed without a move, because the same event is returned below.
    auto restoring = m_context.offline->restoreLocalEvent(event);
    const bool stored = co_await std::move(restoring);
    // With the object gone there is no context left to reload through, so the answer only tells
    // whether the record was stored.
    if (!self)
        co_return stored ? std::optional(event) : std::nullopt;
    if (!stored)
        throw std::runtime_error("The offline events could not be saved.");
    if (!hidden) {
        auto reload = m_context.reload();
        co_await std::move(reload);
    }
    co_return event;
}

std::optional<CalendarEvent> OfflineStoreBackend::seriesOf(const CalendarEvent &occurrence) const
{
    // Searches what the storage loads at this moment, so a series outside the shown range can be
    // found too.
    return seriesAmong(m_context.offline->storage().loadLocalEvents(), occurrence);
}
