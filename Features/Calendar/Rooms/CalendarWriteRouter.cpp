#include "Features/Calendar/Rooms/CalendarWriteRouter.h"

#include "Features/Calendar/Model/CalendarMessages.h"
#include "Features/Calendar/Rooms/CalendarEventIndex.h"
#include "Features/Calendar/Rooms/CalendarSelection.h"
#include "Features/Calendar/Rooms/EventUndoActions.h"
#include "Features/Calendar/Rooms/GoogleCalendarBackend.h"
#include "Features/Calendar/Rooms/OfflineStoreBackend.h"
#include "Features/Calendar/Rooms/PendingLocalBackend.h"
#include "Features/Calendar/Rooms/PendingLocalEvents.h"
#include "Features/Calendar/Rooms/SystemStoreBackend.h"
#include "Models/CalendarEventField.h"
#include "Services/AppUndoManager.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleAuthManager.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/RecurringEventOccurrences.h"
#include "Utilities/Console.h"

#include <algorithm>
#include <memory>

using namespace CalendarMessages;

CalendarWriteRouter::CalendarWriteRouter(Context context, QObject *parent)
    : CalendarEventOperations(parent),
      m_context(std::move(context)),
      m_pendingLocal(new PendingLocalBackend(
          m_context.localEvents, m_context.index, m_context.cache, this)),
      m_offline(new OfflineStoreBackend({.offline = m_context.offline,
                                            .auth = m_context.auth,
                                            .outOfReach = m_pendingLocal,
                                            .reload = m_context.reloadOffline},
          this)),
      m_google(new GoogleCalendarBackend({.google = m_context.google,
                                             .selection = m_context.selection,
                                             .index = m_context.index,
                                             .cache = m_context.cache,
                                             .reload = m_context.reloadOnline},
          this)),
      m_system(new SystemStoreBackend({.system = m_context.system,
                                          .selection = m_context.selection,
                                          .cache = m_context.cache,
                                          .reload = m_context.reloadOnline},
          this))
{
    for (CalendarBackend *backend : std::initializer_list<CalendarBackend *> {
             m_pendingLocal, m_offline, m_google, m_system})
        connect(backend, &CalendarBackend::failed, this, &CalendarWriteRouter::failed);
}

bool CalendarWriteRouter::signedIn() const
{
    return m_context.auth && m_context.auth->isSignedIn();
}

CalendarBackend &CalendarWriteRouter::backendFor(const CalendarEvent &event) const
{
    if (event.calendarId == PendingLocalEvents::calendarIdentifier())
        return *m_pendingLocal;
    // Signed out everything else is the offline store's: Google and the system store are out
    // of reach. Signed in the offline store's events are not shown (only a restoration goes
    // back there).
    if (!signedIn())
        return *m_offline;
    const std::optional<Calendar> calendar = m_context.selection->calendarWithId(event.calendarId);
    if (event.googleEventId || (calendar && calendar->googleCalendarId))
        return *m_google;
    return *m_system;
}

QCoro::Task<bool> CalendarWriteRouter::createEvent(CalendarEvent event)
{
    QPointer<CalendarWriteRouter> self(this);
    auto creation = m_pendingLocal->create(std::move(event));
    const std::optional<CalendarEvent> local = co_await std::move(creation);
    if (self && local)
        EventUndoActions::registerEventCreation(*local, this);
    co_return local.has_value();
}

QCoro::Task<bool> CalendarWriteRouter::updateEvent(
    CalendarEvent event, bool registerUndo, std::optional<CalendarEvent> base)
{
    auto update = performUpdate(std::move(event), registerUndo, std::move(base));
    const Update result = co_await std::move(update);
    co_return result != Update::failed;
}

QCoro::Task<CalendarWriteRouter::Update> CalendarWriteRouter::performUpdate(
    CalendarEvent event, bool registerUndo, std::optional<CalendarEvent> base)
{
    QPointer<CalendarWriteRouter> self(this);
    CalendarBackend &backend = backendFor(event);
    // Changed as stored now, so an event another window made is found too.
    backend.pickUp();
    // The record holds one rule: a change made from one occurrence changes the series.
    const std::optional<CalendarEvent> series = backend.seriesOf(event);
    if (series)
        event = RecurringEventOccurrences::appliedToSeries(*series, event);
    std::optional<CalendarEvent> oldCopy = series ? series : m_context.index->find(event.id);
    if (!oldCopy && event.googleEventId) {
        // Read again since the edit began (every read gives Google events new ids): the copy
        // on screen now is the one the undo goes back to.
        for (const CalendarEvent &loaded : m_context.index->loaded()) {
            if (loaded.googleEventId == event.googleEventId && loaded.calendarId == event.calendarId)
                oldCopy = loaded;
        }
    }
    // A save that changes nothing writes nothing, on any back end, and is no undo step.
    const std::optional<CalendarEvent> startedFrom = series || !base ? oldCopy : base;
    if (startedFrom && !changedFields(*startedFrom, event))
        co_return Update::unchanged;
    auto update = backend.update(event, std::move(base));
    const Update result = co_await std::move(update);
    if (!self || result != Update::written)
        co_return result;
    Q_EMIT eventWritten(oldCopy, event);
    if (registerUndo && oldCopy)
        EventUndoActions::registerEventUpdate(*oldCopy, event, this);
    co_return Update::written;
}

QCoro::Task<bool> CalendarWriteRouter::deleteEvent(CalendarEvent event)
{
    CalendarBackend &backend = backendFor(event);
    backend.pickUp();
    // Deleting an occurrence deletes its series, and an undo brings the series back.
    if (const std::optional<CalendarEvent> series = backend.seriesOf(event))
        event = *series;
    auto deletion = performDeletion(event);
    const bool deleted = co_await std::move(deletion);
    if (deleted)
        EventUndoActions::registerEventDeletion(event, this);
    co_return deleted;
}

QCoro::Task<bool> CalendarWriteRouter::performDeletion(CalendarEvent event)
{
    // An event brought back by an undo lives under a new identity in its back end.
    if (const auto restored = m_restoredCopies.constFind(event.id);
        restored != m_restoredCopies.cend()) {
        const CalendarEvent current = restored.value();
        m_restoredCopies.remove(event.id);
        auto deletion = performDeletion(current);
        const bool deleted = co_await std::move(deletion);
        co_return deleted;
    }
    auto deletion = backendFor(event).remove(event);
    const bool deleted = co_await std::move(deletion);
    co_return deleted;
}

QCoro::Task<bool> CalendarWriteRouter::moveEvent(CalendarEvent event, Date to)
{
    const double length = event.endTime.timeIntervalSince(event.startTime);
    const Date newStart = roundedToNearest(to, 15, RoundingRule::down, m_context.calendar);
    // The length is kept exactly: only the start snaps to the grid.
    const Date newEnd = newStart.addingTimeInterval(std::max(length, 0.0));
    auto retimed = retime(std::move(event), newStart, newEnd);
    const bool moved = co_await std::move(retimed);
    co_return moved;
}

QCoro::Task<bool> CalendarWriteRouter::resizeEvent(
    CalendarEvent event, Date newStartTime, Date newEndTime)
{
    const Date newStart
        = roundedToNearest(newStartTime, 15, RoundingRule::down, m_context.calendar);
    Date newEnd = roundedToNearest(newEndTime, 15, RoundingRule::up, m_context.calendar);
    if (newEnd < newStart.addingTimeInterval(minimumEventLength))
        newEnd = newStart.addingTimeInterval(minimumEventLength);
    auto retimed = retime(std::move(event), newStart, newEnd);
    const bool resized = co_await std::move(retimed);
    co_return resized;
}

QCoro::Task<bool> CalendarWriteRouter::retime(CalendarEvent event, Date newStart, Date newEnd)
{
    QPointer<CalendarWriteRouter> self(this);
    CalendarEvent changed = event;
    changed.startTime = newStart;
    changed.endTime = newEnd;
    if (event.calendarId != LocalCalendarServiceOffline::calendarIdentifier()) {
        // The offline store's own bookkeeping stays with its events; elsewhere it is cleared.
        changed.isLocalOnly = false;
        changed.needsMigration = false;
        changed.localId.reset();
    }
    // An occurrence is retimed through its series; once the series moved, its occurrences may
    // lie at other distances from its start and no longer be found by the occurrence's
    // identity, so the undo holds the series' own times.
    const std::optional<CalendarEvent> series = backendFor(event).seriesOf(event);
    auto update = performUpdate(changed, false, std::nullopt);
    const Update result = co_await std::move(update);
    if (!self || result == Update::failed)
        co_return false;
    if (result == Update::unchanged)
        co_return true;
    if (series) {
        const CalendarEvent after = RecurringEventOccurrences::appliedToSeries(*series, changed);
        EventUndoActions::registerEventMove(
            *series, series->startTime, series->endTime, after.startTime, after.endTime, this);
    } else {
        EventUndoActions::registerEventMove(
            event, event.startTime, event.endTime, newStart, newEnd, this);
    }
    co_return true;
}

QCoro::Task<bool> CalendarWriteRouter::restoreDeletedEvent(CalendarEvent event)
{
    QPointer<CalendarWriteRouter> self(this);
    auto restore = performRestore(event);
    const bool restored = co_await std::move(restore);
    if (self)
        Q_EMIT operationFinished(QStringLiteral("restore"), event.id, restored);
    co_return restored;
}

QCoro::Task<bool> CalendarWriteRouter::performRestore(CalendarEvent event)
{
    QPointer<CalendarWriteRouter> self(this);
    std::optional<CalendarEvent> restored;
    // Back where it lived: an offline event to the offline store, signed in or not.
    CalendarBackend &backend = event.calendarId == LocalCalendarServiceOffline::calendarIdentifier()
        ? *m_offline
        : backendFor(event);
    try {
        auto restoring = backend.restore(event);
        restored = co_await std::move(restoring);
    } catch (const std::exception &error) {
        if (self) {
            m_restoreFailure = describe(error);
            Q_EMIT failed(QStringLiteral("Failed to restore event: ") + m_restoreFailure);
        }
        co_return false;
    }
    // Remember a copy under a new identity so a redo deletes that one.
    if (self && restored && restored->id != event.id)
        m_restoredCopies.insert(event.id, *restored);
    co_return restored.has_value();
}

QCoro::Task<bool> CalendarWriteRouter::deleteEventWithUndo(CalendarEvent event)
{
    QPointer<CalendarWriteRouter> self(this);
    CalendarBackend &backend = backendFor(event);
    backend.pickUp();
    if (const std::optional<CalendarEvent> series = backend.seriesOf(event))
        event = *series;
    auto deletion = performDeletion(event);
    const bool deleted = co_await std::move(deletion);
    if (!self)
        co_return deleted;
    Q_EMIT operationFinished(QStringLiteral("delete"), event.id, deleted);
    if (!deleted)
        co_return false;
    // One record for the toast and the app-wide Undo: whichever is used first restores it. The
    // menu's action is known once it is registered below; a restore by the toast moves it to the
    // redo side, so the menu then offers the deletion again rather than a restore that does
    // nothing.
    auto menuActionId = std::make_shared<QUuid>();
    CalendarUndoManager::Action restoreAction = [self, event, menuActionId]() -> QCoro::Task<void> {
        if (self) {
            self->m_restoreFailure.clear();
            auto restore = self->restoreDeletedEvent(event);
            const bool restored = co_await std::move(restore);
            // Not back: the undo stays, saying why.
            if (!restored && self)
                throw UndoableAction::NotDone((self->m_restoreFailure.isEmpty()
                        ? QStringLiteral("The event could not be restored.")
                        : self->m_restoreFailure)
                        .toStdString());
            AppUndoManager::shared().markUndone(*menuActionId);
        }
    };
    auto schedule = m_context.undoManager->scheduleEventDeletion(event, {}, restoreAction);
    const std::shared_ptr<CalendarUndoManager::Deletion> record = co_await std::move(schedule);
    if (!self)
        co_return true;
    QPointer<CalendarUndoManager> undoManager(m_context.undoManager);
    UndoableAction menuAction(
        QStringLiteral("Delete Event: ") + event.title,
        [undoManager, record]() -> QCoro::Task<void> {
            if (undoManager) {
                auto restore = undoManager->restore(record);
                co_await std::move(restore);
            }
        },
        [self, event, record]() -> QCoro::Task<void> {
            if (self) {
                auto redo = self->performDeletion(event);
                const bool deletedAgain = co_await std::move(redo);
                // Gone again, so the next Undo brings it back again.
                if (deletedAgain)
                    CalendarUndoManager::deletedAgain(*record);
            }
        });
    *menuActionId = menuAction.id;
    AppUndoManager::shared().registerAction(std::move(menuAction));
    co_return true;
}

QCoro::Task<CalendarWriteRouter::CreationResult> CalendarWriteRouter::createEventAndSync(
    CalendarEvent event)
{
    QPointer<CalendarWriteRouter> self(this);
    if (!signedIn()) {
        auto creation = m_offline->create(event);
        const std::optional<CalendarEvent> stored = co_await std::move(creation);
        if (self) {
            auto reload = m_context.reloadOffline();
            co_await std::move(reload);
        }
        co_return CreationResult {stored.value_or(event), true, false};
    }
    bool appleSuccess = false;
    try {
        auto creation = m_system->create(event);
        const std::optional<CalendarEvent> created = co_await std::move(creation);
        appleSuccess = created.has_value();
        if (appleSuccess)
            Console::print(QStringLiteral("✅ Successfully created event in Apple Calendar"));
    } catch (const std::exception &error) {
        Console::print(
            QStringLiteral("❌ Failed to create event in Apple Calendar: ") + describe(error));
    }
    if (!self)
        co_return CreationResult {event, appleSuccess, false};

    bool googleSuccess = false;
    if (!signedIn()) {
        Console::print(QStringLiteral(
            "ℹ️ Not authenticated with Google - skipping Google Calendar sync"));
        Q_EMIT needsSignIn(true);
    } else {
        try {
            auto creation = m_google->create(event);
            const std::optional<CalendarEvent> created = co_await std::move(creation);
            googleSuccess = created.has_value();
            if (!self)
                co_return CreationResult {event, appleSuccess, googleSuccess};
            if (googleSuccess) {
                Console::print(QStringLiteral("✅ Successfully created event in Google Calendar"));
                Q_EMIT needsSignIn(false);
            }
        } catch (const std::exception &error) {
            if (!self)
                co_return CreationResult {event, appleSuccess, false};
            Console::print(
                QStringLiteral("❌ Failed to create event in Google Calendar: ") + describe(error));
            if (isAccessDenied(error))
                Q_EMIT needsSignIn(true);
        }
    }
    if (appleSuccess || googleSuccess) {
        auto reload = m_context.reloadOnline();
        co_await std::move(reload);
    }
    co_return CreationResult {event, appleSuccess, googleSuccess};
}
