#pragma once

#include "Features/Calendar/Model/CalendarRange.h"
#include "Features/Calendar/Model/CalendarSyncStatus.h"
#include "Features/Calendar/Rooms/CalendarNavigator.h"
#include "Features/Calendar/Rooms/CalendarRangeCache.h"
#include "Features/Calendar/Rooms/CalendarSession.h"
#include "Features/Calendar/Rooms/CalendarShownEvents.h"
#include "Features/Calendar/Rooms/CalendarWriteRouter.h"
#include "Models/Calendar.h"
#include "Models/CalendarEvent.h"
#include "Services/CalendarEventOperations.h"
#include "Utilities/Date.h"
#include "Utilities/DateFunctions.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

class CalendarEventListModel;
class CalendarListModel;
class CalendarRangeDemand;
class CalendarSelection;
class CalendarSync;
class PendingLocalEvents;
class CalendarMigrationService;
class CalendarService;
class CalendarUndoManager;
class CalendarVisibilityStore;
class GoogleAuthManager;
class GoogleCalendarService;
class LocalCalendarServiceOffline;
class TaskBlockScheduler;
class TaskSchedulingService;
class TaskStore;
Q_MOC_INCLUDE("Features/Calendar/Model/CalendarEventListModel.h")
Q_MOC_INCLUDE("Features/Calendar/Model/CalendarListModel.h")
Q_MOC_INCLUDE("Services/CalendarMigrationService.h")
Q_MOC_INCLUDE("Services/CalendarUndoManager.h")
Q_MOC_INCLUDE("Services/TaskSchedulingService.h")
Q_MOC_INCLUDE("Features/Calendar/Rooms/TaskBlockScheduler.h")

// The calendar state every calendar view works through (the month grid, the week page, the
// day timeline, the floating sidebar's day pane, the assistant's calendar tool), one instance
// per window. It follows the Google session: signed in, it shows the Google calendars and the
// system store's; signed out, the offline calendar. It caches the loaded events for 300 seconds
// and reloads them every 300 seconds, routes every change to the back end its event lives in,
// records it on the app-wide undo stack, and uploads the events made here when asked to.
//
// Instances never observe each other: they meet only through the stored files and the shared
// services. Every operation runs on the main thread and never throws; failures end in
// errorMessage, syncStatus and console lines.
//
// QML reads the published state through the properties and list models below (events as
// CalendarEventGadget values; the per-day models follow shownEventsChanged) and starts the
// operations through the invokable overloads, which take event ids or events as gadgets and
// report through operationFinished; C++ callers await the coroutines.
//
// It is a front over rooms of one job each, which it wires together and whose changes it
// publishes: CalendarNavigator (dates, ranges, titles), CalendarShownEvents (the shown events
// by day and id, their list models and the pending-upload count), CalendarRangeCache, CalendarRangeDemand (the days the views show, which is what
// is loaded), CalendarSelection (the calendars and which are shown),
// CalendarSession (the Google session, what is loaded for it and the refresh), PendingLocalEvents
// (the local events and their file), CalendarWriteRouter (each change to its back end, with its
// undo record) and CalendarSync (upload and migration). The front publishes what the rooms
// hold and tell, and forwards the views' calls to them.
class CalendarViewModel : public CalendarEventOperations
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the composition root and the floating sidebar")

    // Lists ------------------------------------------------------------------------------------
    // The loaded events of the range being shown.
    Q_PROPERTY(CalendarEventListModel *eventsModel READ eventsModel CONSTANT)
    // Events made in the program and not yet synchronised (calendar id "local"), as their file
    // in the data folder holds them: they outlive the process, and both windows work on them.
    Q_PROPERTY(CalendarEventListModel *localEventsModel READ localEventsModel CONSTANT)
    // The loaded events followed by the local ones: what the day models look through.
    Q_PROPERTY(CalendarEventListModel *shownEventsModel READ shownEventsModel CONSTANT)
    Q_PROPERTY(CalendarListModel *calendarsModel READ calendarsModel CONSTANT)
    Q_PROPERTY(int calendarCount READ calendarCount NOTIFY calendarsChanged)

    // State ------------------------------------------------------------------------------------
    Q_PROPERTY(QStringList selectedCalendars READ selectedCalendarList NOTIFY
            selectedCalendarsChanged)
    Q_PROPERTY(QDateTime currentDate READ currentDateTime WRITE setCurrentDateTime NOTIFY
            currentDateChanged)
    Q_PROPERTY(QDateTime selectedDate READ selectedDateTime WRITE setSelectedDateTime NOTIFY
            selectedDateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Empty when there is no message.
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorMessageChanged)
    Q_PROPERTY(SyncState syncState READ syncState NOTIFY syncStatusChanged)
    // The failure text while syncState is failed, else empty.
    Q_PROPERTY(QString syncStatusMessage READ syncStatusMessage NOTIFY syncStatusChanged)
    Q_PROPERTY(bool needsGoogleAuth READ needsGoogleAuth NOTIFY needsGoogleAuthChanged)
    Q_PROPERTY(bool isOfflineMode READ isOfflineMode NOTIFY isOfflineModeChanged)
    // Whether a Google user is signed in now.
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY isSignedInChanged)
    // True while syncToAllCalendars runs; a second sync is not started meanwhile.
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(bool showTasksInCalendar READ showTasksInCalendar WRITE setShowTasksInCalendar
            NOTIFY showTasksInCalendarChanged)
    // The upload of offline events to Google, for the screen's progress strip.
    Q_PROPERTY(CalendarMigrationService *migrationService READ migrationService CONSTANT)
    // Now, on the program's clock (read afresh each time currentDate changes).
    Q_PROPERTY(QDateTime today READ today NOTIFY currentDateChanged)
    // Packs the task lists' open tasks into the task blocks of the shown week; this view
    // model's own (taskBlocks fills it).
    Q_PROPERTY(TaskSchedulingService *taskSchedulingService READ taskSchedulingService CONSTANT)
    // The task blocks' rows: what each block shows and what its rows do to their tasks.
    Q_PROPERTY(TaskBlockScheduler *taskBlocks READ taskBlocks CONSTANT)
    // The one-slot deletion undo shared by the calendar screen and the floating sidebar.
    Q_PROPERTY(CalendarUndoManager *undoManager READ undoManager CONSTANT)

    // Derived from currentDate ------------------------------------------------------------------
    // The shown week: its first moment and the first moment of the following week.
    Q_PROPERTY(QDateTime weekStart READ weekStart NOTIFY currentDateChanged)
    Q_PROPERTY(QDateTime weekEnd READ weekEnd NOTIFY currentDateChanged)
    // Seven QDateTime values at 00:00, from the user's first weekday.
    Q_PROPERTY(QVariantList daysInWeek READ daysInWeekList NOTIFY currentDateChanged)
    // Every day of the shown month at 00:00.
    Q_PROPERTY(QVariantList daysInMonth READ daysInMonthList NOTIFY currentDateChanged)
    // Whole weeks covering the shown month (for a month grid), from the user's first weekday.
    Q_PROPERTY(QVariantList monthGridDays READ monthGridDaysList NOTIFY currentDateChanged)
    // The month title in the user's locale, e.g. "March 2025".
    Q_PROPERTY(QString currentMonthYear READ currentMonthYear NOTIFY currentDateChanged)
    // "Week of Mar 2-Mar 8" in the user's locale.
    Q_PROPERTY(QString weekTitle READ weekTitle NOTIFY currentDateChanged)
    // Events waiting for an upload to Google: the local events and the offline events marked
    // for migration.
    Q_PROPERTY(int pendingUploadCount READ pendingUploadCount NOTIFY pendingUploadCountChanged)
    // Qt::DayOfWeek of the user's first weekday (1 Monday ... 7 Sunday).
    Q_PROPERTY(int firstDayOfWeek READ firstDayOfWeek CONSTANT)

public:
    enum class SyncState { idle, syncing, completed, failed };
    Q_ENUM(SyncState)
    // The operations the invokables start, as operationFinished names them.
    enum class Operation {
        add,
        update,
        deletion,
        move,
        resize,
        createTaskBlock,
        sync,
        fullSync,
        restore,
    };
    Q_ENUM(Operation)

    // What createEventAndSync wrote and where it succeeded.
    using EventCreationResult = CalendarWriteRouter::CreationResult;

    // The parts a view model stands on. Absent members are the program's shared instances
    // (GoogleAuthManager::shared() and so on); the system store service and the Google client
    // are made for each view model when absent.
    struct Dependencies
    {
        GoogleAuthManager *authManager = nullptr;
        GoogleCalendarService *googleCalendarService = nullptr;
        CalendarService *localCalendarService = nullptr;
        LocalCalendarServiceOffline *localOfflineService = nullptr;
        CalendarMigrationService *migrationService = nullptr;
        CalendarVisibilityStore *visibilityStore = nullptr;
        CalendarUndoManager *undoManager = nullptr;
        // The user's calendar (first weekday, time zone), read at construction when absent.
        std::optional<UserCalendar> calendar;
        // The folder of the file that keeps the local events until a sync takes them; the
        // program's data folder when absent.
        std::optional<QString> localEventsFolder;
    };

    static constexpr double refreshInterval = CalendarSession::refreshInterval;
    static constexpr double cacheExpirationInterval = 300.0;
    // The shortest event a resize leaves, in seconds.
    static constexpr double minimumEventLength = CalendarWriteRouter::minimumEventLength;
    static QString localCalendarIdentifier() { return QStringLiteral("local"); }
    static QString primaryCalendarIdentifier() { return QStringLiteral("primary"); }

    // The program's session and back ends.
    explicit CalendarViewModel(QObject *parent = nullptr);
    CalendarViewModel(GoogleAuthManager *authManager, QObject *parent = nullptr);
    // Takes ownership of the Google client and the system store service it is given.
    CalendarViewModel(Dependencies dependencies, QObject *parent = nullptr);
    ~CalendarViewModel() override;

    // --- published state ----------------------------------------------------------------------
    const QList<CalendarEvent> &events() const;
    const QList<CalendarEvent> &localEvents() const;
    const QList<Calendar> &calendars() const;
    const QSet<QString> &selectedCalendars() const;
    // Replaces the selection; the change is remembered in the visibility store.
    void setSelectedCalendars(const QSet<QString> &ids);
    Date currentDate() const { return m_navigator.currentDate(); }
    void setCurrentDate(Date date);
    Date selectedDate() const { return m_navigator.selectedDate(); }
    void setSelectedDate(Date date);
    bool isLoading() const { return m_session->isLoading(); }
    const std::optional<QString> &errorMessage() const { return m_session->errorMessage(); }
    const CalendarSyncStatus &syncStatus() const { return m_session->syncStatus(); }
    SyncState syncState() const;
    QString syncStatusMessage() const;
    bool needsGoogleAuth() const { return m_session->needsGoogleAuth(); }
    bool isOfflineMode() const { return m_session->isOfflineMode(); }
    bool isSignedIn() const { return m_session->isSignedIn(); }
    bool isSyncing() const;
    bool showTasksInCalendar() const { return m_showTasksInCalendar; }
    void setShowTasksInCalendar(bool show);
    const UserCalendar &calendar() const { return m_navigator.calendar(); }

    CalendarEventListModel *eventsModel() const { return m_shown->eventsModel(); }
    CalendarEventListModel *localEventsModel() const { return m_shown->localEventsModel(); }
    CalendarEventListModel *shownEventsModel() const { return m_shown->shownEventsModel(); }
    CalendarListModel *calendarsModel() const;
    int calendarCount() const;
    CalendarUndoManager *undoManager() const { return m_undoManager; }
    bool hasRefreshTimer() const { return m_session->hasRefreshTimer(); }

    GoogleCalendarService *googleCalendarService() const { return m_googleCalendarService; }
    CalendarService *localCalendarService() const { return m_localCalendarService; }
    LocalCalendarServiceOffline *localOfflineService() const { return m_localOfflineService; }
    CalendarMigrationService *migrationService() const { return m_migrationService; }
    TaskSchedulingService *taskSchedulingService() const { return m_taskSchedulingService; }
    TaskBlockScheduler *taskBlocks() const { return m_taskBlocks; }
    // The one store of task lists: task blocks are packed from, and their rows write to, its
    // live lists.
    void setTaskStore(TaskStore *store);
    // A user's own event: one made here, an offline one, or one of a calendar the user may
    // write to. Only these may be task blocks.
    bool isOwnEvent(const CalendarEvent &event) const;

    // --- date ranges ----------------------------------------------------------------------------
    using Range = CalendarRange;
    Range weekRange() const;
    QList<Date> daysInWeek() const;
    QList<Date> daysInMonth() const;
    // Whole weeks from the first weekday on or before the month's first day to the last
    // weekday on or after its last day.
    QList<Date> monthGridDays() const;
    QString currentMonthYear() const;
    QString weekTitle() const;
    QDateTime today() const;
    int pendingUploadCount() const { return m_shown->pendingUploadCount(); }
    int firstDayOfWeek() const { return int(calendar().firstDayOfWeek); }

    // --- per-day queries ------------------------------------------------------------------------
    // Loaded events, then local ones, that start on the day of `date`.
    QList<CalendarEvent> eventsFor(Date date) const;
    // The first `limit` of them by start (all when negative), and how many there are: a month
    // cell copies only the lines it shows.
    QList<CalendarEvent> earliestEventsFor(Date date, int limit) const;
    int eventCountFor(Date date) const;
    QList<CalendarEvent> allDayEventsFor(Date date) const;
    QList<CalendarEvent> timedEventsFor(Date date) const;
    // Loaded, then local events starting in [from, to).
    QList<CalendarEvent> eventsStartingBetween(Date from, Date to) const;
    // A loaded or local event by id.
    std::optional<CalendarEvent> findEvent(const QUuid &id) const;

    // --- navigation -----------------------------------------------------------------------------
    Q_INVOKABLE void previousWeek();
    Q_INVOKABLE void nextWeek();
    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    // currentDate becomes now; the shown range is loaded.
    Q_INVOKABLE void goToToday();

    // --- loading --------------------------------------------------------------------------------
    Q_INVOKABLE void loadCalendars();
    Q_INVOKABLE void loadOfflineCalendar();
    Q_INVOKABLE void toggleCalendar(const QString &id);
    Q_INVOKABLE bool isCalendarVisible(const QString &id) const;
    QCoro::Task<void> loadEvents() { return m_session->loadEvents(); }
    QCoro::Task<void> loadEvents(Date from, Date to) { return m_session->loadEvents(from, to); }
    QCoro::Task<void> loadOfflineEvents() { return m_session->loadOfflineEvents(); }
    // Start loadEvents(from, to), or the load of the shown span, and return.
    void startLoadRange(const QDateTime &from, const QDateTime &to);
    void startLoadEvents();
    // The days the views show: the day models declare theirs here, and the span covering
    // them is what this view model loads.
    CalendarRangeDemand *rangeDemand() const { return m_demand; }
    // Whether the event cache answers [from, to] now.
    bool isCacheValid() const;
    bool cacheCovers(Date from, Date to) const;

    // --- writes (CalendarEventOperations) -------------------------------------------------------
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

    // --- synchronisation ------------------------------------------------------------------------
    QCoro::Task<EventCreationResult> createEventAndSync(CalendarEvent event);
    QCoro::Task<void> syncToAllCalendars();
    QCoro::Task<void> performFullSync();

    // --- for QML: the same operations by event id or event gadget ------------------------------
    // A shown event as a CalendarEventGadget; an invalid one when none has that id.
    Q_INVOKABLE QVariant eventById(const QString &eventId) const;
    // A new event ("New Event", the default colour) from start to end as a CalendarEventGadget,
    // not stored anywhere.
    Q_INVOKABLE QVariant newEvent(const QDateTime &start, const QDateTime &end) const;

    // Each starts the operation and returns; operationFinished reports the outcome. Events are
    // CalendarEventGadget values (an editor's save, a creation manager's result); anything
    // else is refused and reported as failed.
    Q_INVOKABLE void addEvent(const QVariant &event);
    Q_INVOKABLE void updateEvent(const QVariant &event, bool registerUndo = true);
    Q_INVOKABLE void deleteEvent(const QString &eventId);
    Q_INVOKABLE void deleteEventWithUndo(const QString &eventId);
    Q_INVOKABLE void moveEvent(const QString &eventId, const QDateTime &to);
    Q_INVOKABLE void resizeEvent(
        const QString &eventId, const QDateTime &newStartTime, const QDateTime &newEndTime);
    // listId: an upper-case UUID text, or empty for none.
    Q_INVOKABLE void createTaskBlockEvent(const QVariant &event, const QString &taskListId);
    Q_INVOKABLE void startLoadScheduledTasks();
    Q_INVOKABLE void startSyncToAllCalendars();
    Q_INVOKABLE void startFullSync();
    // The toast's Undo: restores the pending deletion.
    Q_INVOKABLE void undoPendingDeletion();

    // --- for tests ------------------------------------------------------------------------------
    void clearEventCache();
    const QHash<QUuid, CalendarEvent> &eventCache() const { return m_cache.events(); }
    std::optional<Date> cacheExpirationDate() const { return m_cache.expirationDate(); }

Q_SIGNALS:
    void eventsChanged();
    void localEventsChanged();
    void calendarsChanged();
    // After every change of the loaded or the local events: the day models read their days
    // again and announce only the rows that changed.
    void shownEventsChanged();
    void pendingUploadCountChanged();
    void selectedCalendarsChanged();
    void currentDateChanged();
    void selectedDateChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void syncStatusChanged();
    void needsGoogleAuthChanged();
    void isOfflineModeChanged();
    void isSignedInChanged();
    void isSyncingChanged();
    void showTasksInCalendarChanged();
    // eventId: upper-case UUID text; empty when the call named no known event.
    void operationFinished(
        CalendarViewModel::Operation operation, const QString &eventId, bool success);

private:
    QStringList selectedCalendarList() const;
    QDateTime currentDateTime() const;
    void setCurrentDateTime(const QDateTime &date);
    QDateTime selectedDateTime() const;
    void setSelectedDateTime(const QDateTime &date);
    QString errorMessageText() const { return errorMessage().value_or(QString()); }
    bool hasError() const { return errorMessage().has_value(); }
    QDateTime weekStart() const;
    QDateTime weekEnd() const;
    QVariantList daysInWeekList() const;
    QVariantList daysInMonthList() const;
    QVariantList monthGridDaysList() const;

    void navigated();

    QVariantList dateList(const QList<Date> &dates) const;
    std::optional<CalendarEvent> eventForId(const QString &eventId) const;
    void report(Operation operation, const QUuid &id, bool success);
    // Starts one of the operations for QML and reports its answer as operation.
    void startReported(Operation operation, const QUuid &id, QCoro::Task<bool> &&task);
    // Runs a task started from a slot or QML call and logs what it throws.
    void start(QCoro::Task<void> &&task) { m_session->start(std::move(task)); }

    GoogleCalendarService *m_googleCalendarService = nullptr;
    CalendarService *m_localCalendarService = nullptr;
    LocalCalendarServiceOffline *m_localOfflineService = nullptr;
    CalendarMigrationService *m_migrationService = nullptr;
    CalendarUndoManager *m_undoManager = nullptr;
    TaskSchedulingService *m_taskSchedulingService = nullptr;
    TaskBlockScheduler *m_taskBlocks = nullptr;

    // The rooms.
    CalendarNavigator m_navigator;
    // The month grid's days for the current date they were made for: QML reads the list once per
    // element when it copies it, and every read would make all 42 days again.
    mutable std::optional<std::pair<Date, QVariantList>> m_monthGridDays;
    CalendarRangeCache m_cache {cacheExpirationInterval};
    CalendarSelection *m_selection = nullptr;
    PendingLocalEvents *m_localEvents = nullptr;
    CalendarRangeDemand *m_demand = nullptr;
    CalendarShownEvents *m_shown = nullptr;
    CalendarSession *m_session = nullptr;
    CalendarWriteRouter *m_router = nullptr;
    CalendarSync *m_sync = nullptr;

    bool m_showTasksInCalendar = true;
};
