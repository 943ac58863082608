/*
 * Carries out the router's writes on the user's Google calendars. The selection tells which
 * calendar a write goes to, the service makes the request, and the context's reload brings the
 * shown events up to date. A restoration creates a new Google event and then looks it up in the
 * reloaded index.
 */
#include "Features/Calendar/Rooms/GoogleCalendarBackend.h"

#include "Features/Calendar/Rooms/CalendarEventIndex.h"
#include "Features/Calendar/Rooms/CalendarRangeCache.h"
#include "Features/Calendar/Rooms/CalendarSelection.h"
#include "Services/GoogleCalendarService.h"

#include <QPointer>

GoogleCalendarBackend::GoogleCalendarBackend(Context context, QObject *parent)
    : CalendarBackend(parent), m_context(std::move(context))
{ }

// Falls back to the loaded primary calendar when the event's calendar is unknown or has no Google
// id.
QString GoogleCalendarBackend::target(const CalendarEvent &event) const
{
    const std::optional<Calendar> calendar = m_context.selection->calendarWithId(event.calendarId);
    return calendar && calendar->googleCalendarId
        ? *calendar->googleCalendarId
        : m_context.selection->loadedPrimaryGoogleCalendar();
}

QCoro::Task<std::optional<CalendarEvent>> GoogleCalendarBackend::create(CalendarEvent event)
{
    auto creation = m_context.google->createEvent(event, target(event));
    const bool created = co_await std::move(creation);
    // Answers the event as it was passed in and does not reload; createEventAndSync reloads once
    // after trying both stores.
    co_return created ? std::optional(event) : std::nullopt;
}

QCoro::Task<CalendarBackend::Update> GoogleCalendarBackend::update(
    CalendarEvent &event, std::optional<CalendarEvent> base)
{
    // There is no fallback to the primary calendar here: an unknown calendar fails before any
    // request is made.
    if (!m_context.selection->calendarWithId(event.calendarId))
        co_return Update::failed;
    // Stays in this coroutine's frame across the await, so the pointer given to the service
    // remains valid.
    EventUpdateReport report;
    auto update = finishUpdate(
        m_context.google->updateEvent(event, *event.calendarId, std::move(base), &report), report,
        m_context.reload);
    const Update result = co_await std::move(update);
    co_return result;
}

QCoro::Task<bool> GoogleCalendarBackend::remove(CalendarEvent event)
{
    m_context.cache->remove(event.id);
    auto deletion = finishRemoval(m_context.google->deleteEvent(event, target(event)),
        QStringLiteral("✅ Successfully deleted event from Google Calendar"), m_context.reload);
    const bool deleted = co_await std::move(deletion);
    co_return deleted;
}

QCoro::Task<std::optional<CalendarEvent>> GoogleCalendarBackend::restore(CalendarEvent event)
{
    QPointer<GoogleCalendarBackend> self(this);
    CalendarEvent copy = event;
    // The same id and count give the same UUID, so a retry after a failure reuses it. The first
    // restoration hashes "restore 0"; once that succeeded, the next hashes "restore 1".
    copy.id = QUuid::createUuidV5(
        event.id, QStringLiteral("restore %1").arg(m_restores.value(event.id)));
    copy.googleEventId.reset();
    copy.etag.reset();
    // Worked out after the resets above, so it belongs to the new copy and can identify it after
    // the reload.
    const QString restoredId = GoogleCalendarService::googleEventIdFor(copy);
    auto creation = m_context.google->createEvent(copy, target(event));
    const bool created = co_await std::move(creation);
    if (!self || !created)
        co_return created ? std::optional(event) : std::nullopt;
    m_restores[event.id] += 1;
    auto reload = m_context.reload();
    co_await std::move(reload);
    if (!self)
        co_return event;
    // Matched by Google id, because a reload gives events new local ids.
    for (const CalendarEvent &loaded : m_context.index->loaded()) {
        if (loaded.googleEventId == restoredId)
            co_return loaded;
    }
    // The copy is not among the loaded events; the answer still counts as a successful
    // restoration.
    co_return event;
}
