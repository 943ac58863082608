/*
 * Routes creation, change, deletion and restoring of calendar events to the store that holds them:
 * the local events, the offline store, Google or the system calendar. The choice falls on the
 * event's calendarId first, then on whether a user is signed in, then on its Google ids. Moves and
 * resizes pass through retime into performUpdate, and both ways of deleting end in
 * performDeletion, so the store rules sit in a few shared methods. After a successful store write
 * the loaded events are read again where needed, then an undo step is registered. The operations
 * are coroutines that can outlast the router, so members are touched after a wait only once a
 * guarded pointer shows it is still there. Redoing a deletion depends on the table of restored
 * copies that performRestore fills.
 */
#include "Features/Calendar/CalendarWriteRouter.h"

#include "Features/Calendar/CalendarEventIndex.h"
#include "Features/Calendar/CalendarMessages.h"
#include "Features/Calendar/CalendarRangeCache.h"
#include "Features/Calendar/CalendarSelection.h"
#include "Features/Calendar/EventUndoActions.h"
#include "Features/Calendar/PendingLocalEvents.h"
#include "Features/Calendar/TaskBlockScheduler.h"
#include "Models/CalendarEventField.h"
#include "Services/AppUndoManager.h"
#include "Services/CalendarService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Services/RecurringEventOccurrences.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"

#include <QSet>

#include <algorithm>
#include <memory>

using namespace CalendarMessages;

namespace {

// Update, deletion and restore test for this id before they ask about the session, so these events
// are handled in the local list whether or not a user is signed in.
const QString localCalendar = QStringLiteral("local");

} // namespace

// The collaborators and callbacks in the context are used without a check, so they must be set
// before the first operation.
CalendarWriteRouter::CalendarWriteRouter(Context context, QObject *parent)
    : CalendarEventOperations(parent), m_context(std::move(context))
{ }

// Falls back to the loaded primary Google calendar when the event's calendar is not among the
// known ones or has no Google id of its own.
QString CalendarWriteRouter::googleTarget(const CalendarEvent &event) const
{
    const std::optional<Calendar> calendar = m_context.selection->calendarWithId(event.calendarId);
    return calendar && calendar->googleCalendarId
        ? *calendar->googleCalendarId
        : m_context.selection->loadedPrimaryGoogleCalendar();
}

// Answers only for series kept on this machine. A Google or system event yields nothing even when
// it is an occurrence, and so does an offline event while a user is signed in; callers then treat
// the event as it stands.
std::optional<CalendarEvent> CalendarWriteRouter::storedSeriesOf(const CalendarEvent &event) const
{
    const std::optional<QUuid> seriesId = RecurringEventOccurrences::seriesIdOf(event);
    if (!seriesId)
        return std::nullopt;
    // Stays empty for the other stores, so the search below finds nothing and the result is empty.
    QList<CalendarEvent> stored;
    if (event.calendarId == localCalendar)
        stored = m_context.localEvents->events();
    else if (event.calendarId == LocalCalendarServiceOffline::calendarIdentifier() && !signedIn())
        stored = m_context.offline->storage().loadLocalEvents();
    for (const CalendarEvent &series : std::as_const(stored)) {
        if (series.id == *seriesId)
            return series;
    }
    return std::nullopt;
}

// Writes to the local events only, signed in or not, and contacts no calendar service.
QCoro::Task<bool> CalendarWriteRouter::createEvent(CalendarEvent event)
{
    const CalendarEvent local = PendingLocalEvents::madeHere(std::move(event));
    QList<CalendarEvent> list = m_context.localEvents->events();
    list.append(local);
    m_context.localEvents->commit(list);
    Console::print(QStringLiteral("📝 Created local event (not yet synced)"));
    detail(QStringLiteral("Created local event: ") + local.title);
    // The undo gets the record as it was stored, not the event passed in, so it refers to the
    // identity that is now in the list.
    EventUndoActions::registerEventCreation(local, this);
    co_return true;
}

// A save that had nothing to write counts as success; only a failed one gives false.
QCoro::Task<bool> CalendarWriteRouter::updateEvent(
    CalendarEvent event, bool registerUndo, std::optional<CalendarEvent> base)
{
    auto update = performUpdate(std::move(event), registerUndo, std::move(base));
    const Update result = co_await std::move(update);
    co_return result != Update::failed;
}

// Tells apart written, unchanged and failed, because retime must register an undo for the first
// only. The base is the event as it was when the edit began; it decides whether anything changed
// and goes on to the Google or system service.
QCoro::Task<CalendarWriteRouter::Update> CalendarWriteRouter::performUpdate(
    CalendarEvent event, bool registerUndo, std::optional<CalendarEvent> base)
{
    QPointer<CalendarWriteRouter> self(this);
    // A local event is changed as stored now, so one the other window made is found too.
    if (event.calendarId == localCalendar)
        m_context.localEvents->pickUp();
    // The record holds one rule: a change made from one occurrence changes the series.
    const std::optional<CalendarEvent> series = storedSeriesOf(event);
    // From here on the event is the series with the change applied, so its id, the comparison and
    // the undo all concern the series rather than the occurrence.
    if (series)
        event = RecurringEventOccurrences::appliedToSeries(*series, event);
    std::optional<CalendarEvent> oldCopy = series ? series : m_context.index->find(event.id);
    if (!oldCopy && event.googleEventId) {
        // Read again since the edit began (every read gives Google events new ids): the copy
        // on screen now is the one the undo goes back to.
        for (const CalendarEvent &loaded : m_context.index->loaded()) {
            // Both ids must match, since one Google event can appear in several calendars under
            // the same Google id. If several copies match, the last one loaded is taken.
            if (loaded.googleEventId == event.googleEventId && loaded.calendarId == event.calendarId)
                oldCopy = loaded;
        }
    }
    // A save that changes nothing writes nothing, on any back end, and is no undo step.
    const std::optional<CalendarEvent> startedFrom = series || !base ? oldCopy : base;
    // With a base and no series, the comparison is against the base and not the copy on screen.
    // Say the edit opened on title A, a reload brought B, and the user saves A untouched: base and
    // event agree, so B is not overwritten. With neither a base nor an old copy there is nothing
    // to compare, and the write goes ahead.
    if (startedFrom && !changedFields(*startedFrom, event))
        co_return Update::unchanged;
    // Captures by reference, so it sees the event as it is when called, including the new time
    // stamp of a local change. The task blocks are told even when no undo is wanted; the undo also
    // needs an old copy to go back to.
    const auto finish = [&] {
        m_context.taskBlocks->eventChanged(oldCopy, event);
        if (registerUndo && oldCopy)
            EventUndoActions::registerEventUpdate(*oldCopy, event, this);
    };

    if (event.calendarId == localCalendar) {
        // Not uploaded yet: the change is made where the event lives, in the local events.
        QList<CalendarEvent> list = m_context.localEvents->events();
        const auto found = std::find_if(list.begin(), list.end(),
            [&event](const CalendarEvent &local) { return local.id == event.id; });
        // The event may have left the list since the edit began. It is then reported as failed and
        // not added again.
        if (found == list.end())
            co_return Update::failed;
        // Stamped after the comparison above, so the new time cannot by itself make an untouched
        // event count as changed.
        event.updated = Clock::now();
        *found = event;
        m_context.localEvents->commit(list);
        finish();
        co_return Update::written;
    }

    // Without a session, events other than the local ones go to the offline store, whatever
    // calendar they name.
    if (!signedIn()) {
        auto update = m_context.offline->updateLocalEvent(event);
        const bool updated = co_await std::move(update);
        if (!self || !updated)
            co_return Update::failed;
        auto reload = m_context.reloadOffline();
        co_await std::move(reload);
        // The write has already succeeded, so the result stays written even if the router went
        // away during the reload; only the task block notice and the undo step are left out.
        if (self)
            finish();
        co_return Update::written;
    }

    const std::optional<Calendar> calendar = m_context.selection->calendarWithId(event.calendarId);
    if (!calendar)
        co_return Update::failed;
    bool updated = false;
    // Filled in through its address while the service works, so it has to live in this coroutine
    // until the wait is over.
    EventUpdateReport report;
    try {
        if (calendar->googleCalendarId) {
            const QString calendarId = *event.calendarId;
            auto update = m_context.google->updateEvent(event, calendarId, base, &report);
            updated = co_await std::move(update);
        } else {
            auto update = m_context.system->updateEvent(event, base, &report);
            updated = co_await std::move(update);
        }
    } catch (const std::exception &error) {
        if (self)
            m_context.showError(QStringLiteral("Failed to update event: ") + describe(error));
        co_return Update::failed;
    }
    // A plain false from the service fails without a message; only an exception is shown to the
    // user.
    if (!self || !updated)
        co_return Update::failed;
    // Refused and applied fields are reported separately, so a save can be both: the message
    // appears, and the part that went through still leads to the reload and the undo step.
    if (report.notApplied)
        m_context.showError(notAppliedMessage(report.notApplied));
    // Nothing of the user's was written (it already held, or was changed there meanwhile):
    // nothing to show again and nothing to undo.
    if (!report.applied)
        co_return Update::unchanged;
    auto reload = m_context.reloadOnline();
    co_await std::move(reload);
    if (self)
        finish();
    co_return Update::written;
}

// The undo is registered here and not in performDeletion, because the redo of a deletion calls
// performDeletion as well and must not add a second step.
QCoro::Task<bool> CalendarWriteRouter::deleteEvent(CalendarEvent event)
{
    if (event.calendarId == localCalendar)
        m_context.localEvents->pickUp();
    // Deleting an occurrence deletes its series, and an undo brings the series back.
    if (const std::optional<CalendarEvent> series = storedSeriesOf(event))
        event = *series;
    auto deletion = performDeletion(event);
    const bool deleted = co_await std::move(deletion);
    if (deleted)
        EventUndoActions::registerEventDeletion(event, this);
    co_return deleted;
}

// The bare deletion, without undo or signal, shared by both public ways of deleting and by redo.
// It looks up local events afresh itself, since a redo comes here directly, long after the first
// deletion.
QCoro::Task<bool> CalendarWriteRouter::performDeletion(CalendarEvent event)
{
    QPointer<CalendarWriteRouter> self(this);
    // An event brought back by an undo lives under a new identity in its back end.
    if (const auto restored = m_restoredCopies.constFind(event.id);
        restored != m_restoredCopies.cend()) {
        // Copied out before the entry is removed, because the iterator is no longer valid
        // afterwards. The nested call then runs with the copy's own id and Google id.
        const CalendarEvent current = restored.value();
        m_restoredCopies.remove(event.id);
        auto deletion = performDeletion(current);
        const bool deleted = co_await std::move(deletion);
        co_return deleted;
    }

    if (event.calendarId == localCalendar) {
        m_context.localEvents->pickUp();
        QList<CalendarEvent> list = m_context.localEvents->events();
        const qsizetype removed = list.removeIf(
            [&event](const CalendarEvent &local) { return local.id == event.id; });
        // Nothing matched, so it returns before the cache or the stored list is touched, and the
        // caller registers no undo.
        if (removed == 0)
            co_return false;
        m_context.cache->remove(event.id);
        m_context.localEvents->forgetWrittenToSystemStore(event.id);
        m_context.localEvents->commit(list);
        co_return true;
    }

    if (!signedIn()) {
        auto deletion = m_context.offline->deleteLocalEvent(event);
        const bool deleted = co_await std::move(deletion);
        if (!self || !deleted)
            co_return false;
        auto reload = m_context.reloadOffline();
        co_await std::move(reload);
        co_return true;
    }

    m_context.cache->remove(event.id);
    bool deleted = false;
    bool fromGoogle = false;
    try {
        // The event's own Google id decides here, whereas an update goes by its calendar. An event
        // whose calendar is no longer known can thus still be deleted, through the fallback in
        // googleTarget. One with neither a Google id nor a calendar is refused.
        if (event.googleEventId) {
            fromGoogle = true;
            auto deletion = m_context.google->deleteEvent(event, googleTarget(event));
            deleted = co_await std::move(deletion);
        } else if (event.calendarId) {
            auto deletion = m_context.system->deleteEvent(event);
            deleted = co_await std::move(deletion);
        } else {
            co_return false;
        }
    } catch (const std::exception &error) {
        if (self) {
            m_context.showError(QStringLiteral("Failed to delete event: ") + describe(error));
            Console::print(QStringLiteral("❌ Delete event error: ") + describe(error));
        }
        co_return false;
    }
    if (!self || !deleted)
        co_return false;
    Console::print(fromGoogle
            ? QStringLiteral("✅ Successfully deleted event from Google Calendar")
            : QStringLiteral("✅ Successfully deleted event from Apple Calendar"));
    auto reload = m_context.reloadOnline();
    co_await std::move(reload);
    co_return true;
}

// For example, an event from 10:00 to 10:50 dropped at 14:07 starts at 14:00 and ends at 14:50. An
// event whose end lies before its start is given length zero at the new place.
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

// Rounds outwards, start down and end up, so the result covers the whole dragged span: 9:10 to
// 9:50 becomes 9:00 to 10:00.
QCoro::Task<bool> CalendarWriteRouter::resizeEvent(
    CalendarEvent event, Date newStartTime, Date newEndTime)
{
    const Date newStart
        = roundedToNearest(newStartTime, 15, RoundingRule::down, m_context.calendar);
    Date newEnd = roundedToNearest(newEndTime, 15, RoundingRule::up, m_context.calendar);
    // The start wins: an end dragged too close to it, or above it, is pushed to the minimum length
    // after the start.
    if (newEnd < newStart.addingTimeInterval(minimumEventLength))
        newEnd = newStart.addingTimeInterval(minimumEventLength);
    auto retimed = retime(std::move(event), newStart, newEnd);
    const bool resized = co_await std::move(retimed);
    co_return resized;
}

// Common end of moving and resizing. It turns off the undo step of performUpdate and registers a
// move of its own, which carries only the old and new times.
QCoro::Task<bool> CalendarWriteRouter::retime(CalendarEvent event, Date newStart, Date newEnd)
{
    QPointer<CalendarWriteRouter> self(this);
    // The change is made on a copy, because the untouched event still supplies the old times for
    // the undo.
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
    const std::optional<CalendarEvent> series = storedSeriesOf(event);
    // The series was read before this write on purpose: afterwards the store holds the new times
    // and the old ones could not be recovered. No base is passed, so the comparison is with the
    // stored or loaded copy.
    auto update = performUpdate(changed, false, std::nullopt);
    const Update result = co_await std::move(update);
    if (!self || result == Update::failed)
        co_return false;
    // Dropping an event back on its own slot is a success, but leaves no undo step.
    if (result == Update::unchanged)
        co_return true;
    if (series) {
        // Repeats the calculation performUpdate made from the same series and change, so the undo
        // step holds the series' new times and not those of the occurrence.
        const CalendarEvent after = RecurringEventOccurrences::appliedToSeries(*series, changed);
        EventUndoActions::registerEventMove(
            *series, series->startTime, series->endTime, after.startTime, after.endTime, this);
    } else {
        EventUndoActions::registerEventMove(
            event, event.startTime, event.endTime, newStart, newEnd, this);
    }
    co_return true;
}

// Adds the signal to performRestore, for success and failure alike. It carries the id the event
// was deleted under, even where the restored Google copy has a new one.
QCoro::Task<bool> CalendarWriteRouter::restoreDeletedEvent(CalendarEvent event)
{
    QPointer<CalendarWriteRouter> self(this);
    auto restore = performRestore(event);
    const bool restored = co_await std::move(restore);
    if (self)
        Q_EMIT operationFinished(QStringLiteral("restore"), event.id, restored);
    co_return restored;
}

// The event goes back to the store its calendar names, except that a Google or system event
// restored without a session becomes a local one. Failures with a known reason leave it in
// m_restoreFailure, where the undo action picks it up for its own message.
QCoro::Task<bool> CalendarWriteRouter::performRestore(CalendarEvent event)
{
    QPointer<CalendarWriteRouter> self(this);
    if (event.calendarId == localCalendar) {
        // An event already listed under this id is not added again, which would put two records
        // with one identity in the list.
        if (m_context.index->find(event.id))
            co_return false;
        QList<CalendarEvent> list = m_context.localEvents->events();
        list.append(event);
        m_context.localEvents->commit(list);
        co_return true;
    }
    if (event.calendarId == LocalCalendarServiceOffline::calendarIdentifier()) {
        // The offline store keeps the record whole: same id, same markers. Offline events are
        // not shown while signed in; then it waits in the store.
        const bool hidden = signedIn();
        auto restoring = m_context.offline->restoreLocalEvent(event);
        const bool stored = co_await std::move(restoring);
        // The store's answer still holds without the router, but its members can no longer be used
        // to show a message or reload.
        if (!self)
            co_return stored;
        if (!stored) {
            m_restoreFailure = QStringLiteral("The offline events could not be saved.");
            m_context.showError(QStringLiteral("Failed to restore event: ") + m_restoreFailure);
            co_return false;
        }
        if (hidden)
            co_return true;
        auto reload = m_context.reloadOffline();
        co_await std::move(reload);
        co_return true;
    }
    if (!signedIn()) {
        // Its Google or system calendar is out of reach now: keep it as a local event, with
        // its markers, until the next sync.
        CalendarEvent local = event;
        // The etag marks a version of the Google event, so it goes together with the Google id.
        // The event's own id stays the same.
        local.googleEventId.reset();
        local.etag.reset();
        local.calendarId = localCalendar;
        QList<CalendarEvent> list = m_context.localEvents->events();
        list.append(local);
        m_context.localEvents->commit(list);
        co_return true;
    }

    const std::optional<Calendar> calendar = m_context.selection->calendarWithId(event.calendarId);
    bool created = false;
    try {
        if (event.googleEventId || (calendar && calendar->googleCalendarId)) {
            CalendarEvent copy = event;
            // A version 5 UUID is computed from its input, so equal input gives an equal id. The
            // first restore uses "restore 0"; if Google fails, the next try uses "restore 0" again
            // and asks for the same id. The counter rises only after a success, so a later restore
            // uses "restore 1" and gets a fresh one.
            copy.id = QUuid::createUuidV5(
                event.id, QStringLiteral("restore %1").arg(m_googleRestores.value(event.id)));
            copy.googleEventId.reset();
            copy.etag.reset();
            // createEvent reports only success, so the Google id is worked out beforehand to
            // recognise the copy after the reload. This relies on the service deriving the id from
            // the copy in the same way.
            const QString restoredId = GoogleCalendarService::googleEventIdFor(copy);
            auto creation = m_context.google->createEvent(copy, googleTarget(event));
            created = co_await std::move(creation);
            if (!self || !created)
                co_return created;
            m_googleRestores[event.id] += 1;
            auto reload = m_context.reloadOnline();
            co_await std::move(reload);
            if (!self)
                co_return true;
            // Remember the copy so a redo deletes that one.
            for (const CalendarEvent &loaded : m_context.index->loaded()) {
                // Searched after the reload, because the loaded form carries the ids a deletion
                // needs. It is filed under the original id, the one the undo and redo actions
                // hold.
                if (loaded.googleEventId == restoredId) {
                    m_restoredCopies.insert(event.id, loaded);
                    break;
                }
            }
            co_return true;
        }
        auto restoring = m_context.system->restoreEvent(event);
        created = co_await std::move(restoring);
    } catch (const std::exception &error) {
        if (self) {
            m_restoreFailure = describe(error);
            m_context.showError(QStringLiteral("Failed to restore event: ") + m_restoreFailure);
        }
        co_return false;
    }
    if (!self || !created)
        co_return created;
    auto reload = m_context.reloadOnline();
    co_await std::move(reload);
    co_return true;
}

// Deletes first, then announces the result, then sets up the undo, so a failed deletion is
// signalled but leaves nothing to restore.
QCoro::Task<bool> CalendarWriteRouter::deleteEventWithUndo(CalendarEvent event)
{
    QPointer<CalendarWriteRouter> self(this);
    if (event.calendarId == localCalendar)
        m_context.localEvents->pickUp();
    if (const std::optional<CalendarEvent> series = storedSeriesOf(event))
        event = *series;
    auto deletion = performDeletion(event);
    const bool deleted = co_await std::move(deletion);
    if (!self)
        co_return deleted;
    // For an occurrence this is the id of its series, since the event was replaced above.
    Q_EMIT operationFinished(QStringLiteral("delete"), event.id, deleted);
    if (!deleted)
        co_return false;
    // One record for the toast and the app-wide Undo: whichever is used first restores it. The
    // menu's action is known once it is registered below; a restore by the toast moves it to the
    // redo side, so the menu then offers the deletion again rather than a restore that does
    // nothing.
    auto menuActionId = std::make_shared<QUuid>();
    // The toast's action is built before the menu's exists, so both share a box for the id that is
    // filled in further down. The captures belong to the lambda object and not to the coroutine,
    // so that object must live until a running restore has finished.
    CalendarUndoManager::Action restoreAction = [self, event, menuActionId]() -> QCoro::Task<void> {
        if (self) {
            // Emptied first, so that a reason left by an earlier failure is not given for this
            // one.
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
    // Undo goes through the undo manager and the shared record rather than straight to the router,
    // which keeps menu and toast on one state.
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
                // Redo passes the event as first deleted; performDeletion swaps in the restored
                // copy if one was noted. Calling it directly creates no second record, signal or
                // menu entry.
                auto redo = self->performDeletion(event);
                const bool deletedAgain = co_await std::move(redo);
                // Gone again, so the next Undo brings it back again.
                if (deletedAgain)
                    CalendarUndoManager::deletedAgain(*record);
            }
        });
    *menuActionId = menuAction.id;
    // The id is read just before, as the action is moved away here.
    AppUndoManager::shared().registerAction(std::move(menuAction));
    co_return true;
}

// Creates the event in the system calendar and in Google independently, so one can fail while the
// other succeeds, and the result reports both. Without a session it goes to the offline store
// only, and the result carries the event that store handed back. No undo step is registered.
QCoro::Task<CalendarWriteRouter::CreationResult> CalendarWriteRouter::createEventAndSync(
    CalendarEvent event)
{
    QPointer<CalendarWriteRouter> self(this);
    if (!signedIn()) {
        auto creation = m_context.offline->createLocalEvent(event);
        CalendarEvent stored = co_await std::move(creation);
        if (self) {
            auto reload = m_context.reloadOffline();
            co_await std::move(reload);
        }
        co_return CreationResult {stored, true, false};
    }
    bool appleSuccess = false;
    try {
        auto creation = m_context.system->createEvent(event);
        appleSuccess = co_await std::move(creation);
        if (appleSuccess)
            Console::print(QStringLiteral("✅ Successfully created event in Apple Calendar"));
    } catch (const std::exception &error) {
        // Only logged, not shown: the Google attempt still follows and the caller sees the failure
        // in the result.
        Console::print(
            QStringLiteral("❌ Failed to create event in Apple Calendar: ") + describe(error));
    }
    if (!self)
        co_return CreationResult {event, appleSuccess, false};

    bool googleSuccess = false;
    // The session is asked for again because it may have ended while the system calendar was being
    // written.
    if (!signedIn()) {
        Console::print(QStringLiteral(
            "ℹ️ Not authenticated with Google - skipping Google Calendar sync"));
        m_context.setNeedsGoogleAuth(true);
    } else {
        try {
            auto creation = m_context.google->createEvent(event, googleTarget(event));
            googleSuccess = co_await std::move(creation);
            if (!self)
                co_return CreationResult {event, appleSuccess, googleSuccess};
            if (googleSuccess) {
                Console::print(QStringLiteral("✅ Successfully created event in Google Calendar"));
                m_context.setNeedsGoogleAuth(false);
            }
        } catch (const std::exception &error) {
            if (!self)
                co_return CreationResult {event, appleSuccess, false};
            Console::print(
                QStringLiteral("❌ Failed to create event in Google Calendar: ") + describe(error));
            // Only a refusal of access asks for a new sign-in; other errors leave that flag as it
            // was.
            if (isAccessDenied(error))
                m_context.setNeedsGoogleAuth(true);
        }
    }
    // One reload serves both writes, and it is skipped when neither stored anything.
    if (appleSuccess || googleSuccess) {
        auto reload = m_context.reloadOnline();
        co_await std::move(reload);
    }
    co_return CreationResult {event, appleSuccess, googleSuccess};
}
