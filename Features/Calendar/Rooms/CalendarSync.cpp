/*
 * Uploads waiting events in one coroutine run: first the offline store's events through the
 * migration service, then the local events one by one, to Google and to the system store.
 * Successes and leftovers from both halves are added up, and that tally decides whether the
 * session reloads and which final status goes out. The code suspends at its co_await points, so
 * the local events' file, the sign-in and this object itself can change in between. State is
 * therefore read afresh after a wait rather than carried across it.
 */
#include "Features/Calendar/Rooms/CalendarSync.h"

#include "Features/Calendar/Model/CalendarMessages.h"
#include "Features/Calendar/Rooms/CalendarSelection.h"
#include "Features/Calendar/Rooms/CalendarSession.h"
#include "Features/Calendar/Rooms/PendingLocalEvents.h"
#include "Services/CalendarMigrationService.h"
#include "Services/CalendarService.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Utilities/Console.h"

#include <algorithm>

using namespace CalendarMessages;

CalendarSync::CalendarSync(Context context, QObject *parent)
    : QObject(parent), m_context(std::move(context))
{ }

// The signal goes out on a real change only, so a repeated call with the same value does not wake
// the listeners.
void CalendarSync::setSyncing(bool syncing)
{
    if (m_isSyncing == syncing)
        return;
    m_isSyncing = syncing;
    Q_EMIT isSyncingChanged();
}

QCoro::Task<void> CalendarSync::syncToAllCalendars()
{
    // The coroutine can outlive this object. After a co_await, self is checked before a member is
    // touched; if the object is gone, the run just ends.
    QPointer<CalendarSync> self(this);
    if (m_isSyncing) {
        // A sync is running: a second one would upload the same events again.
        Console::print(QStringLiteral("⏳ Sync already running"));
        co_return;
    }
    PendingLocalEvents *local = m_context.localEvents;
    setSyncing(true);
    Q_EMIT statusChanged(CalendarSyncStatus::syncing());
    // Events the other window made count too: they wait in the same file.
    local->pickUp();

    const QList<CalendarEvent> awaitingMigration = m_context.offline->getEventsForMigration();
    // Both halves count: 2 offline and 3 local events make 5. With 0 the run ends as completed,
    // without a reload.
    const qsizetype total = awaitingMigration.size() + local->events().size();
    if (total == 0) {
        Q_EMIT statusChanged(CalendarSyncStatus::completed());
        Console::print(QStringLiteral("📭 No events to sync"));
        setSyncing(false);
        co_return;
    }
    Console::print(QStringLiteral("🔄 Starting sync of %1 events to Google Calendar...").arg(total));

    int googleSuccesses = 0;
    int pending = 0;
    if (!awaitingMigration.isEmpty()) {
        Console::print(
            QStringLiteral("📤 Migrating %1 offline events...").arg(awaitingMigration.size()));
        m_context.offline->storage().markEventsForMigration();
        auto migration = m_context.migration->startMigration(m_context.selection->migrationTarget());
        co_await std::move(migration);
        if (!self)
            co_return;
        const CalendarMigrationService::MigrationStatus &status
            = m_context.migration->migrationStatus();
        // Only a completed migration hands over its counts: 4 successes and 1 failure set
        // googleSuccesses to 4 and pending to 1. After another outcome googleSuccesses stays 0.
        if (status.kind == CalendarMigrationService::MigrationStatus::Kind::completed) {
            googleSuccesses = status.successCount;
            pending = status.failureCount;
        } else {
            // Whatever did not reach Google is still waiting in the offline store.
            pending = int(m_context.offline->getEventsForMigration().size());
        }
    }

    local->pickUp();
    // A copy, because the loop below changes the list through pickUp and commit. Events added
    // after this point wait for the next run.
    const QList<CalendarEvent> run = local->events();
    for (const CalendarEvent &listed : run) {
        // Another window may have sent it (or the user deleted it) while this run waited, and
        // one that another window is sending right now is left to that window.
        local->pickUp();
        // The iterator points into the live list, so the event is copied further down, before the
        // first co_await lets that list change.
        const auto current = std::find_if(local->events().cbegin(), local->events().cend(),
            [&listed](const CalendarEvent &event) { return event.id == listed.id; });
        if (current == local->events().cend())
            continue;
        // The claim is held until this pass of the loop ends, whichever way it ends, and so spans
        // both writes and the commit.
        const std::shared_ptr<void> upload = local->claimUpload(listed.id);
        if (!upload)
            continue;
        const CalendarEvent event = *current;
        bool googleWritten = false;
        // Without a sign-in or a target calendar googleWritten stays false. The event still goes
        // to the system store and is then counted as pending.
        if (!m_context.session->isSignedIn()) {
            Console::print(QStringLiteral(
                "ℹ️ Not authenticated with Google – skipping Google sync for one event"));
        } else if (const std::optional<QString> target
                   = m_context.selection->googleTargetForLocalEvents();
                   !target) {
            Console::print(QStringLiteral("⚠️ No Google calendar available to sync an event"));
        } else {
            // Caught per event, so that one failed upload does not keep the others from being
            // tried.
            try {
                auto creation = m_context.google->createEvent(event, *target);
                googleWritten = co_await std::move(creation);
            } catch (const std::exception &error) {
                Console::print(QStringLiteral("⚠️ Failed to sync an event to Google: ")
                    + describe(error));
            }
            if (!self)
                co_return;
        }
        // An earlier run may have reached the system store but not Google. Starting from that mark
        // keeps a retry from creating a second copy there.
        bool systemWritten = local->isWrittenToSystemStore(event.id);
        if (!systemWritten) {
            try {
                auto creation = m_context.system->createEvent(event);
                systemWritten = co_await std::move(creation);
            } catch (const std::exception &error) {
                Console::print(QStringLiteral("⚠️ Failed to sync an event to Apple Calendar: ")
                    + describe(error));
            }
            if (!self)
                co_return;
            // The mark matters only while the event stays for a retry; once Google has it, it
            // leaves the list below.
            if (systemWritten && !googleWritten)
                local->markWrittenToSystemStore(event.id);
        }
        detail(QStringLiteral("Synced event: ") + event.title);
        if (googleWritten) {
            ++googleSuccesses;
            Console::print(systemWritten ? QStringLiteral("✅ Synced an event to Google and Apple")
                                         : QStringLiteral("✅ Synced an event to Google"));
            // It leaves the local events at once, so nothing later can send it again.
            QList<CalendarEvent> remaining = local->events();
            remaining.removeIf([&event](const CalendarEvent &other) { return other.id == event.id; });
            local->forgetWrittenToSystemStore(event.id);
            local->commit(remaining);
        } else {
            ++pending;
            Console::print(QStringLiteral(
                "❌ Google sync failed for an event. Keeping local copy for retry."));
        }
    }

    // With nothing new at Google there is nothing to fetch, so the reload is skipped.
    if (googleSuccesses > 0) {
        auto reload = m_context.session->reloadAfterChange();
        co_await std::move(reload);
        if (!self)
            co_return;
    }
    Console::print(QStringLiteral("🔄 Sync completed: %1 Google successes, %2 pending")
            .arg(googleSuccesses)
            .arg(pending));
    // If 3 local events were tried and 2 reached Google, pending is 1, and the notice serves both
    // as error message and as failed status.
    if (pending > 0) {
        const QString notice = QStringLiteral(
            "%1 event(s) still need Google sync – press Sync again after fixing issues.")
                                   .arg(pending);
        Q_EMIT failed(notice);
        Q_EMIT statusChanged(CalendarSyncStatus::failed(notice));
    } else if (m_context.session->syncStatus().kind != CalendarSyncStatus::Kind::failed) {
        // A failed reload stands.
        Q_EMIT statusChanged(CalendarSyncStatus::completed());
    }
    // Cleared last: a slot called directly by the final status still sees isSyncing() as true.
    setSyncing(false);
}

// Uploads nothing and leaves isSyncing alone; only the status tells of its progress.
QCoro::Task<void> CalendarSync::performFullSync()
{
    QPointer<CalendarSync> self(this);
    Q_EMIT statusChanged(CalendarSyncStatus::syncing());
    auto reload = m_context.session->reloadShownAfresh();
    co_await std::move(reload);
    if (!self)
        co_return;
    // A failed load keeps its failure.
    if (m_context.session->syncStatus().kind != CalendarSyncStatus::Kind::failed)
        Q_EMIT statusChanged(CalendarSyncStatus::completed());
}
