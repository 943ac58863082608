/*
 * Uploads the local events that wait for migration to one Google calendar, one at a time, and
 * publishes status and progress on the way. A start without a target first picks a calendar from
 * the fetched list, then joins the start that holds the running flag. Created events leave local
 * storage at once, while failed ones are written back marked for another try. The service can be
 * destroyed while a coroutine waits, so each keeps a guarded pointer and tests it before using
 * members again.
 */
#include "Services/CalendarMigrationService.h"

#include "Services/CalendarError.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarStorage.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/LogCategories.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <chrono>

QString CalendarMigrationService::MigrationStatus::description() const
{
    switch (kind) {
    case Kind::idle: return QStringLiteral("Ready to migrate");
    case Kind::preparing: return QStringLiteral("Preparing events for migration...");
    case Kind::migrating:
        return QStringLiteral("Migrating event %1 of %2...").arg(current).arg(total);
    case Kind::completed:
        // Two wordings for one kind: 4 successes and no failure give the plain success text, 3 and
        // 1 give "Migrated 3 events, 1 failed".
        if (failureCount == 0)
            return QStringLiteral("✅ Successfully migrated %1 events").arg(successCount);
        return QStringLiteral("⚠️ Migrated %1 events, %2 failed")
            .arg(successCount)
            .arg(failureCount);
    case Kind::failed: return QStringLiteral("❌ Migration failed: ") + error;
    }
    return {};
}

CalendarMigrationService &CalendarMigrationService::shared()
{
    static CalendarMigrationService *instance
        = new CalendarMigrationService(LocalCalendarStorage::shared(), new GoogleCalendarService());
    return *instance;
}

CalendarMigrationService::CalendarMigrationService(
    LocalCalendarStorage &storage, GoogleCalendarService *googleService, QObject *parent)
    : QObject(parent), m_storage(storage), m_googleService(googleService)
{
    // Takes ownership, so the Google service is deleted with this object. The storage is held but
    // not owned.
    m_googleService->setParent(this);
}

void CalendarMigrationService::setStatus(MigrationStatus status)
{
    if (m_status == status)
        return;
    m_status = std::move(status);
    Q_EMIT migrationStatusChanged();
}

void CalendarMigrationService::setProgress(double progress)
{
    // An exact comparison is enough here, as it only keeps a repeated value from being signalled
    // again.
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT migrationProgressChanged();
}

void CalendarMigrationService::cancelMigration()
{
    // Only sets a flag, which the loop reads before each event: a request already under way is
    // finished and its result recorded. Outside a run the call is ignored.
    if (m_running)
        m_cancelRequested = true;
}

std::optional<QString> CalendarMigrationService::migrationTargetCalendarId(
    const QList<Calendar> &calendars)
{
    // The primary calendar wins wherever it stands in the list, and its role is not checked. Only
    // without one does the second pass take the first calendar the user may write to. Both passes
    // skip calendars without a Google id.
    for (const Calendar &calendar : calendars) {
        if (calendar.isPrimary && calendar.googleCalendarId)
            return calendar.googleCalendarId;
    }
    for (const Calendar &calendar : calendars) {
        if (calendar.googleCalendarId
            && (calendar.accessRole == CalendarAccessRole::owner
                || calendar.accessRole == CalendarAccessRole::writer))
            return calendar.googleCalendarId;
    }
    return std::nullopt;
}

CalendarEvent CalendarMigrationService::createGoogleEvent(const CalendarEvent &event)
{
    // Works on a copy, so the pending original keeps its fields and can be stored again if the
    // upload fails.
    CalendarEvent copy = event;
    copy.googleEventId.reset();
    copy.calendarId.reset();
    copy.etag.reset();
    copy.localId.reset();
    copy.updated = Clock::now();
    copy.isLocalOnly = false;
    copy.needsMigration = false;
    return copy;
}

QCoro::Task<void> CalendarMigrationService::startMigration()
{
    QPointer<CalendarMigrationService> self(this);
    // Stays in force when the list cannot be read or holds no suitable calendar.
    QString target = QStringLiteral("primary");
    try {
        const QList<Calendar> calendars = co_await m_googleService->fetchCalendars();
        if (!self)
            co_return;
        target = migrationTargetCalendarId(calendars).value_or(target);
    } catch (const std::exception &error) {
        // The upload itself reports what is wrong; Google's own alias is the best guess.
        Console::print(
            QStringLiteral("⚠️ Could not read the Google calendar list, migrating to "
                           "the primary calendar: ")
            + QString::fromUtf8(error.what()));
    }
    // Tested again for the path through the catch: the fetch may also fail after the service is
    // gone.
    if (!self)
        co_return;
    co_await startMigration(target);
}

QCoro::Task<void> CalendarMigrationService::startMigration(QString targetCalendarId)
{
    QPointer<CalendarMigrationService> self(this);
    // A second caller starts no upload of its own, and its target is not used; it returns when the
    // current run ends.
    if (m_running) {
        Console::print(QStringLiteral("⏳ Migration already running"));
        co_await qCoro(this, &CalendarMigrationService::migrationFinished);
        co_return;
    }
    m_running = true;
    m_cancelRequested = false;
    Q_EMIT isMigratingChanged();
    co_await performMigration(targetCalendarId);
    if (!self)
        co_return;
    // Cleared before the signals, so a slot that starts a new migration in response is not taken
    // for a second caller.
    m_running = false;
    m_cancelRequested = false;
    Q_EMIT isMigratingChanged();
    Q_EMIT migrationFinished();
}

QCoro::Task<void> CalendarMigrationService::performMigration(QString targetCalendarId)
{
    QPointer<CalendarMigrationService> self(this);
    setStatus(MigrationStatus::preparing());
    setProgress(0.0);

    // Read once at the start: events that become pending during the run are left for the next one.
    const QList<CalendarEvent> pending = m_storage.getEventsPendingMigration();
    if (pending.isEmpty()) {
        setStatus(MigrationStatus::completed(0, 0));
        Console::print(QStringLiteral("📭 No events to migrate"));
        co_return;
    }
    const int count = int(pending.size());
    Console::print(QStringLiteral("🚀 Starting migration of %1 events").arg(count));
    int migratedCount = 0;
    QList<CalendarEvent> failed;

    for (int i = 0; i < count; ++i) {
        const CalendarEvent &event = pending[i];
        // Failed and untried events are still in storage at this point, because the loop removes
        // only those that were created.
        if (m_cancelRequested) {
            Console::print(QStringLiteral("⛔ Migration cancelled"));
            setStatus(MigrationStatus::idle());
            co_return;
        }
        // Both count the event about to be sent: the third of 4 shows "Migrating event 3 of 4" and
        // 0.75. Progress thus reaches 1.0 when the last upload begins, not when it ends.
        setStatus(MigrationStatus::migrating(i + 1, count));
        setProgress(double(i + 1) / double(count));

        bool created = false;
        // Together with created this tells three outcomes apart: made, refused without a reason
        // (false and no text), and failed with an exception's text.
        std::optional<QString> failure;
        bool stop = false;
        try {
            created
                = co_await m_googleService->createEvent(createGoogleEvent(event), targetCalendarId);
        } catch (const CalendarError &error) {
            failure = error.errorDescription();
            // Only noted here and acted on below, after the guard has been tested and the failure
            // logged.
            stop = error.isAccessDenied();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!self)
            co_return;

        if (created) {
            // Gone from both files before the next request, so no later failure (or crash)
            // can make a retry send it again.
            m_storage.clearMigratedEvents({event.id});
            ++migratedCount;
            // Ordinary lines name the event by id; its title is detail, off unless enabled.
            Console::print(QStringLiteral("✅ Migrated event: ") + uuidText(event.id));
            qCDebug(lcDetail).noquote()
                << QStringLiteral("✅ Migrated event: ") + logSafeText(event.title);
        } else if (!failure) {
            failed.append(event);
            Console::print(QStringLiteral("⚠️ Failed to migrate event: ") + uuidText(event.id));
            qCDebug(lcDetail).noquote()
                << QStringLiteral("⚠️ Failed to migrate event: ") + logSafeText(event.title);
        } else {
            failed.append(event);
            Console::print(QStringLiteral("❌ Error migrating event '") + uuidText(event.id)
                + QStringLiteral("': ") + *failure);
            qCDebug(lcDetail).noquote()
                << QStringLiteral("❌ Error migrating event '") + logSafeText(event.title) + u'\'';
            // A denied access ends the whole run, so the remaining events are not tried and the
            // status stays at failed instead of completed.
            if (stop) {
                setStatus(MigrationStatus::failed(
                    QStringLiteral("Authentication required. Please sign in to Google.")));
                co_return;
            }
        }
        // Also runs after the last event, so the final status follows one pause after the last
        // upload.
        co_await QCoro::sleepFor(std::chrono::milliseconds(pauseBetweenEventsMilliseconds));
        if (!self)
            co_return;
    }

    // Done before completion is announced, so an observer that then reads the storage finds the
    // failed events marked.
    if (!failed.isEmpty())
        storeFailedMigrations(failed);
    setStatus(MigrationStatus::completed(migratedCount, int(failed.size())));
    setProgress(1.0);
    Console::print(QStringLiteral("📊 Migration completed: %1 successful, %2 failed")
                       .arg(migratedCount)
                       .arg(failed.size()));
}

void CalendarMigrationService::storeFailedMigrations(const QList<CalendarEvent> &events)
{
    for (const CalendarEvent &event : events) {
        CalendarEvent retry = event;
        retry.isLocalOnly = true;
        retry.needsMigration = true;
        // Loaded afresh for each event, so that every save builds on the one before it.
        QList<CalendarEvent> stored = m_storage.loadLocalEvents();
        const auto found = std::find_if(stored.begin(), stored.end(),
            [&retry](const CalendarEvent &candidate) { return candidate.id == retry.id; });
        // Replacing the entry with the same id keeps repeated failures from piling up copies; an
        // event no longer in the list is appended.
        if (found != stored.end())
            *found = retry;
        else
            stored.append(retry);
        m_storage.saveLocalEvents(stored);
    }
}
