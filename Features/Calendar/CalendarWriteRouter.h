#pragma once

#include "Models/CalendarEvent.h"
#include "Services/CalendarEventOperations.h"
#include "Utilities/Date.h"
#include "Utilities/DateFunctions.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class CalendarEventIndex;
class CalendarRangeCache;
class CalendarSelection;
class CalendarService;
class CalendarUndoManager;
class GoogleCalendarService;
class LocalCalendarServiceOffline;
class PendingLocalEvents;
class TaskBlockScheduler;

// Sends each change of an event to the back end it lives in: the local events (made here, not
// yet synchronised), the offline store while signed out, the user's Google calendars, or the
// system store; and records it on the app-wide undo stack once it succeeded. The undo actions
// call back into this router.
class CalendarWriteRouter : public CalendarEventOperations
{
    Q_OBJECT

public:
    // What createEventAndSync wrote and where it succeeded.
    struct CreationResult
    {
        CalendarEvent event;
        bool appleSuccess = false;
        bool googleSuccess = false;
    };

    // What the router stands on. The rooms are the calendar view model's; the hooks reach the
    // session and reload what is shown after a change.
    struct Context
    {
        GoogleCalendarService *google = nullptr;
        CalendarService *system = nullptr;
        LocalCalendarServiceOffline *offline = nullptr;
        PendingLocalEvents *localEvents = nullptr;
        CalendarSelection *selection = nullptr;
        const CalendarEventIndex *index = nullptr;
        CalendarRangeCache *cache = nullptr;
        TaskBlockScheduler *taskBlocks = nullptr;
        CalendarUndoManager *undoManager = nullptr;
        UserCalendar calendar;
        std::function<bool()> isSignedIn;
        // Shows the offline store's events of the shown range again.
        std::function<QCoro::Task<void>()> reloadOffline;
        // Drops the cache and loads the shown range from the back ends.
        std::function<QCoro::Task<void>()> reloadOnline;
        std::function<void(const QString &)> showError;
        std::function<void(bool)> setNeedsGoogleAuth;
    };

    static constexpr double minimumEventLength = 15 * 60.0;

    explicit CalendarWriteRouter(Context context, QObject *parent = nullptr);

    QCoro::Task<bool> createEvent(CalendarEvent event) override;
    using CalendarEventOperations::updateEvent;
    QCoro::Task<bool> updateEvent(
        CalendarEvent event, bool registerUndo, std::optional<CalendarEvent> base) override;
    QCoro::Task<bool> deleteEvent(CalendarEvent event) override;
    QCoro::Task<bool> moveEvent(CalendarEvent event, Date to) override;
    QCoro::Task<bool> resizeEvent(CalendarEvent event, Date newStartTime, Date newEndTime) override;
    QCoro::Task<bool> restoreDeletedEvent(CalendarEvent event) override;
    // Deletes and, once that succeeded, offers the one-slot undo toast; the toast and the
    // app-wide Undo share one record, so the event comes back once.
    QCoro::Task<bool> deleteEventWithUndo(CalendarEvent event);
    // Writes a new event to the system store and to Google (offline: to the offline store).
    QCoro::Task<CreationResult> createEventAndSync(CalendarEvent event);

Q_SIGNALS:
    // "delete" (with undo) and "restore", as the calendar view model reports them.
    void operationFinished(const QString &operation, const QUuid &id, bool success);

private:
    // What an update came to: nothing of the user's needed writing (or all of it was kept as
    // changed elsewhere), so there is nothing to undo; written; or failed.
    enum class Update { failed, unchanged, written };
    QCoro::Task<Update> performUpdate(
        CalendarEvent event, bool registerUndo, std::optional<CalendarEvent> base);
    // The deletion and the restoration themselves, without undo records.
    QCoro::Task<bool> performDeletion(CalendarEvent event);
    QCoro::Task<bool> performRestore(CalendarEvent event);
    // Moves and resizes: the event at its new times, through updateEvent, with one undo.
    QCoro::Task<bool> retime(CalendarEvent event, Date newStart, Date newEnd);
    QString googleTarget(const CalendarEvent &event) const;
    bool signedIn() const { return m_context.isSignedIn && m_context.isSignedIn(); }
    // The stored repeating local or offline event this is an occurrence of.
    std::optional<CalendarEvent> storedSeriesOf(const CalendarEvent &event) const;

    Context m_context;
    // Events an undo brought back under a new identity (Google gives a new id), by the id of
    // the deleted event, so a redo deletes the copy that now exists.
    QHash<QUuid, CalendarEvent> m_restoredCopies;
    // How often each deleted event came back to Google: every return is a new event there,
    // under an id of its own that a repeated attempt of the same return reuses.
    QHash<QUuid, int> m_googleRestores;
    // Why the last restoration of a deleted event failed.
    QString m_restoreFailure;
};
