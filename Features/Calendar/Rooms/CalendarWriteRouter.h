#pragma once

#include "Features/Calendar/Rooms/CalendarBackend.h"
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
class GoogleAuthManager;
class GoogleCalendarBackend;
class GoogleCalendarService;
class LocalCalendarServiceOffline;
class OfflineStoreBackend;
class PendingLocalBackend;
class PendingLocalEvents;
class SystemStoreBackend;

// Sends each change of an event to the back end it lives in (backendFor): the local events
// (made here, not yet synchronised), the offline store while signed out, the user's Google
// calendars, or the system store; and records it on the app-wide undo stack once it succeeded.
// The undo actions call back into this router.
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

    // What the router stands on. The rooms are the calendar view model's. The reloads are
    // awaited: a write is done once the shown range holds it, which its undo record and the
    // task blocks read.
    struct Context
    {
        GoogleCalendarService *google = nullptr;
        CalendarService *system = nullptr;
        LocalCalendarServiceOffline *offline = nullptr;
        PendingLocalEvents *localEvents = nullptr;
        CalendarSelection *selection = nullptr;
        const CalendarEventIndex *index = nullptr;
        CalendarRangeCache *cache = nullptr;
        CalendarUndoManager *undoManager = nullptr;
        // Whose session it is: signed in or out as it has it now (none: signed out).
        const GoogleAuthManager *auth = nullptr;
        UserCalendar calendar;
        // Shows the offline store's events of the shown range again.
        std::function<QCoro::Task<void>()> reloadOffline;
        // Drops the cache and loads the shown range from the back ends.
        std::function<QCoro::Task<void>()> reloadOnline;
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
    // A write failed, or left some of the user's changes unapplied: what to tell the user.
    void failed(const QString &message);
    // Google wants the user to sign in again (true), or took a write again (false).
    void needsSignIn(bool needs);
    // An event was written with new fields (edited, moved, resized, or such a change undone);
    // before: the copy shown before, when there was one.
    void eventWritten(const std::optional<CalendarEvent> &before, const CalendarEvent &after);

private:
    using Update = CalendarBackend::Update;
    // Where the event lives, as the session stands now.
    CalendarBackend &backendFor(const CalendarEvent &event) const;
    QCoro::Task<Update> performUpdate(
        CalendarEvent event, bool registerUndo, std::optional<CalendarEvent> base);
    // The deletion and the restoration themselves, without undo records.
    QCoro::Task<bool> performDeletion(CalendarEvent event);
    QCoro::Task<bool> performRestore(CalendarEvent event);
    // Moves and resizes: the event at its new times, through updateEvent, with one undo.
    QCoro::Task<bool> retime(CalendarEvent event, Date newStart, Date newEnd);
    bool signedIn() const;

    Context m_context;
    PendingLocalBackend *m_pendingLocal;
    OfflineStoreBackend *m_offline;
    GoogleCalendarBackend *m_google;
    SystemStoreBackend *m_system;
    // Events an undo brought back under a new identity (Google gives a new id), by the id of
    // the deleted event, so a redo deletes the copy that now exists.
    QHash<QUuid, CalendarEvent> m_restoredCopies;
    // Why the last restoration of a deleted event failed.
    QString m_restoreFailure;
};
