/*
 * Carries out event changes through the Google service and reloads the calendar data after a
 * successful update, removal or restore. The methods are coroutines, and the backend may be
 * destroyed while one of them waits, so those that need it afterwards hold a QPointer to it and
 * test that before using a member. update and remove turn exceptions into the failed signal and a
 * failure result; create and restore let them reach the awaiting caller.
 */
#include "Features/Calendar/GoogleCalendarBackend.h"

#include "Features/Calendar/CalendarEventIndex.h"
#include "Features/Calendar/CalendarMessages.h"
#include "Features/Calendar/CalendarRangeCache.h"
#include "Features/Calendar/CalendarSelection.h"
#include "Services/GoogleCalendarService.h"
#include "Utilities/Console.h"

#include <QPointer>

using CalendarMessages::describe;

GoogleCalendarBackend::GoogleCalendarBackend(Context context, QObject *parent)
    : CalendarBackend(parent), m_context(std::move(context))
{ }

QString GoogleCalendarBackend::target(const CalendarEvent &event) const
{
    // The event's own calendar if it is known and has a Google id, otherwise the loaded primary
    // one.
    const std::optional<Calendar> calendar = m_context.selection->calendarWithId(event.calendarId);
    return calendar && calendar->googleCalendarId
        ? *calendar->googleCalendarId
        : m_context.selection->loadedPrimaryGoogleCalendar();
}

QCoro::Task<std::optional<CalendarEvent>> GoogleCalendarBackend::create(CalendarEvent event)
{
    auto creation = m_context.google->createEvent(event, target(event));
    const bool created = co_await std::move(creation);
    co_return created ? std::optional(event) : std::nullopt;
}

QCoro::Task<CalendarBackend::Update> GoogleCalendarBackend::update(
    CalendarEvent &event, std::optional<CalendarEvent> base)
{
    QPointer<GoogleCalendarBackend> self(this);
    // There is no fallback to the primary calendar here, unlike in target. This lookup must also
    // fail for an event without a calendar id, because the id is dereferenced below.
    if (!m_context.selection->calendarWithId(event.calendarId))
        co_return Update::failed;
    bool updated = false;
    // Declared outside the try block because the service gets a pointer to it and it is read after
    // the await.
    EventUpdateReport report;
    try {
        const QString calendarId = *event.calendarId;
        auto update = m_context.google->updateEvent(event, calendarId, base, &report);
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

QCoro::Task<bool> GoogleCalendarBackend::remove(CalendarEvent event)
{
    QPointer<GoogleCalendarBackend> self(this);
    // The cached copy goes before the request is sent, whatever the outcome.
    m_context.cache->remove(event.id);
    bool deleted = false;
    try {
        auto deletion = m_context.google->deleteEvent(event, target(event));
        deleted = co_await std::move(deletion);
    } catch (const std::exception &error) {
        if (self) {
            Q_EMIT failed(QStringLiteral("Failed to delete event: ") + describe(error));
            Console::print(QStringLiteral("❌ Delete event error: ") + describe(error));
        }
        co_return false;
    }
    // False can also mean that the backend was gone when the answer came.
    if (!self || !deleted)
        co_return false;
    Console::print(QStringLiteral("✅ Successfully deleted event from Google Calendar"));
    auto reload = m_context.reload();
    co_await std::move(reload);
    co_return true;
}

QCoro::Task<std::optional<CalendarEvent>> GoogleCalendarBackend::restore(CalendarEvent event)
{
    QPointer<GoogleCalendarBackend> self(this);
    CalendarEvent copy = event;
    // The new id is derived from the old one and the number of restores so far. A retry after a
    // failure repeats the same id, since the count rises only on success; a second successful
    // restore gets a different one.
    copy.id = QUuid::createUuidV5(
        event.id, QStringLiteral("restore %1").arg(m_restores.value(event.id)));
    // These belong to the deleted event, so the copy goes without them.
    copy.googleEventId.reset();
    copy.etag.reset();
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
    // Prefers the event as the reload brought it in, found by its Google id. If it is not among
    // the loaded events, the caller gets back the one it passed.
    for (const CalendarEvent &loaded : m_context.index->loaded()) {
        if (loaded.googleEventId == restoredId)
            co_return loaded;
    }
    co_return event;
}
