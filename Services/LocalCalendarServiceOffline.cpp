/*
 * Serves the single offline calendar and turns event changes into writes of LocalCalendarStorage.
 * Create and update stamp a copy with the local calendar id and the local-only and needs-migration
 * flags before storing it, so getEventsForMigration() can find it later; restore changes nothing
 * but the calendar id. The methods that return a task contain no co_await, so their work on the
 * store is over by the time the call returns.
 */
#include "Services/LocalCalendarServiceOffline.h"

#include "Services/LocalCalendarStorage.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/Console.h"
#include "Utilities/LogCategories.h"

#include <QTimeZone>

LocalCalendarServiceOffline &LocalCalendarServiceOffline::shared()
{
    // Built on first use and never deleted, so it stays valid while other statics are destroyed at
    // exit.
    static LocalCalendarServiceOffline *instance
        = new LocalCalendarServiceOffline(LocalCalendarStorage::shared());
    return *instance;
}

// Keeps only a reference, so the storage must outlive the service.
LocalCalendarServiceOffline::LocalCalendarServiceOffline(
    LocalCalendarStorage &storage, QObject *parent)
    : QObject(parent), m_storage(storage)
{ }

Calendar LocalCalendarServiceOffline::getLocalCalendar() const
{
    Calendar calendar;
    calendar.id = calendarIdentifier();
    calendar.name = QStringLiteral("Local Calendar");
    calendar.description = QStringLiteral("Events stored locally on your device");
    calendar.accessRole = CalendarAccessRole::owner;
    calendar.isSelected = true;
    calendar.isPrimary = true;
    calendar.isOwner = true;
    calendar.backgroundColor = ColorTheme::defaultCategoryColorHex();
    calendar.foregroundColor = QStringLiteral("#ffffff");
    calendar.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    calendar.updated = Clock::now();
    return calendar;
}

QCoro::Task<CalendarEvent> LocalCalendarServiceOffline::createLocalEvent(CalendarEvent event)
{
    CalendarEvent local = event;
    // The copy has no counterpart at Google yet, so a Google id and etag carried in by the caller
    // are dropped; the event's own id stays.
    local.googleEventId.reset();
    local.calendarId = calendarIdentifier();
    if (!local.timeZone)
        local.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    local.created = Clock::now();
    local.updated = local.created;
    local.etag.reset();
    local.isLocalOnly = true;
    local.needsMigration = true;
    local.localId = uuidText(event.id);
    m_storage.addLocalEvent(local);
    // Ordinary lines name the event by id; its title is detail, off unless enabled.
    Console::print(QStringLiteral("📝 Created local event: ") + uuidText(local.id));
    qCDebug(lcDetail).noquote() << QStringLiteral("📝 Created local event: ")
            + logSafeText(local.title);
    co_return local;
}

QCoro::Task<bool> LocalCalendarServiceOffline::restoreLocalEvent(CalendarEvent event)
{
    // Stored through addLocalEvent() because a deleted event is no longer in the store, where
    // updateLocalEvent() would refuse it.
    event.calendarId = calendarIdentifier();
    const bool stored = m_storage.addLocalEvent(event);
    if (stored)
        Console::print(QStringLiteral("↩️ Restored local event: ") + uuidText(event.id));
    co_return stored;
}

QCoro::Task<bool> LocalCalendarServiceOffline::updateLocalEvent(CalendarEvent event)
{
    CalendarEvent local = event;
    local.calendarId = calendarIdentifier();
    local.updated = Clock::now();
    local.isLocalOnly = true;
    local.needsMigration = true;
    // Filled in only when missing, so a localId given earlier survives edits; createLocalEvent()
    // sets it each time.
    if (!local.localId)
        local.localId = uuidText(event.id);
    const bool stored = m_storage.updateLocalEvent(local);
    if (stored) {
        Console::print(QStringLiteral("✏️ Updated local event: ") + uuidText(local.id));
        qCDebug(lcDetail).noquote()
            << QStringLiteral("✏️ Updated local event: ") + logSafeText(local.title);
    }
    co_return stored;
}

QCoro::Task<bool> LocalCalendarServiceOffline::deleteLocalEvent(CalendarEvent event)
{
    const bool removed = m_storage.removeLocalEvent(event.id);
    if (removed) {
        Console::print(QStringLiteral("🗑️ Deleted local event: ") + uuidText(event.id));
        qCDebug(lcDetail).noquote()
            << QStringLiteral("🗑️ Deleted local event: ") + logSafeText(event.title);
    }
    co_return removed;
}

QList<CalendarEvent> LocalCalendarServiceOffline::getEventsForMigration() const
{
    // Reads the stored events, not the pending file that markEventsForMigration() writes, and
    // yields an empty list when the store cannot be read.
    const QList<CalendarEvent> events = m_storage.loadLocalEvents();
    QList<CalendarEvent> pending;
    for (const CalendarEvent &event : events) {
        if (event.needsMigration)
            pending.append(event);
    }
    return pending;
}
