/*
 * Builds the parts behind the calendar views, wires them together and forwards the views' calls to
 * them. Loaded events travel from the session into the shown events, whose index answers the
 * queries by day and id, while writes go to the router and uploads to the sync. Errors and sync
 * status from these parts gather in the session, and the view model passes its signals on. The QML
 * entry points turn ids, variants and date-times into typed values, start the matching task and
 * answer through operationFinished. Navigation first moves the navigator, then runs the load and
 * the date signal under one hold, so that the views are told once.
 */
#include "Features/Calendar/Rooms/CalendarViewModel.h"

#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Features/Calendar/Model/CalendarListModel.h"
#include "Features/Calendar/Model/CalendarMessages.h"
#include "Features/Calendar/Rooms/CalendarRangeDemand.h"
#include "Features/Calendar/Rooms/CalendarSelection.h"
#include "Features/Calendar/Rooms/CalendarSync.h"
#include "Features/Calendar/Rooms/CalendarVisibilityStore.h"
#include "Features/Calendar/Rooms/PendingLocalEvents.h"
#include "Features/Calendar/Rooms/TaskBlockScheduler.h"
#include "Services/CalendarMigrationService.h"
#include "Services/CalendarService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleAuthManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/TaskSchedulingService.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/Console.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <algorithm>
#include <utility>

using namespace CalendarMessages;

namespace {

// Blanks around the text are dropped. Text that is no UUID and the null UUID both come out as
// nullopt, since fromString answers unreadable text with a null id.
std::optional<QUuid> parsedUuid(const QString &text)
{
    const QUuid id = QUuid::fromString(text.trimmed());
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace

// --- construction --------------------------------------------------------------------------------

CalendarViewModel::CalendarViewModel(QObject *parent) : CalendarViewModel(Dependencies {}, parent)
{ }

// The empty fields make the main constructor fall back to its defaults; only the auth manager is
// handed in.
CalendarViewModel::CalendarViewModel(GoogleAuthManager *authManager, QObject *parent)
    : CalendarViewModel(
        Dependencies {
            .authManager = authManager,
            .googleCalendarService = nullptr,
            .localCalendarService = nullptr,
            .localOfflineService = nullptr,
            .migrationService = nullptr,
            .visibilityStore = nullptr,
            .undoManager = nullptr,
            .calendar = std::nullopt,
            .localEventsFolder = std::nullopt,
        },
        parent)
{ }

// The order of the steps matters: the parts are given pointers to parts made earlier, so moving
// one up would hand it a pointer that is not set yet.
CalendarViewModel::CalendarViewModel(Dependencies dependencies, QObject *parent)
    : CalendarEventOperations(parent),
      m_navigator(dependencies.calendar.value_or(UserCalendar::current()), Clock::now())
{
    GoogleAuthManager *authManager
        = dependencies.authManager ? dependencies.authManager : &GoogleAuthManager::shared();
    m_googleCalendarService = dependencies.googleCalendarService
        ? dependencies.googleCalendarService
        : new GoogleCalendarService();
    // The Google and system services become children of the view model, passed in or made here,
    // and are deleted with it. The offline, migration, visibility and undo objects keep their own
    // lifetime, as they may be the shared ones.
    m_googleCalendarService->setParent(this);
    m_localCalendarService = dependencies.localCalendarService
        ? dependencies.localCalendarService
        : new CalendarService();
    m_localCalendarService->setParent(this);
    m_localOfflineService = dependencies.localOfflineService
        ? dependencies.localOfflineService
        : &LocalCalendarServiceOffline::shared();
    m_migrationService = dependencies.migrationService ? dependencies.migrationService
                                                       : &CalendarMigrationService::shared();
    CalendarVisibilityStore *visibilityStore = dependencies.visibilityStore
        ? dependencies.visibilityStore
        : &CalendarVisibilityStore::shared();
    m_undoManager
        = dependencies.undoManager ? dependencies.undoManager : &CalendarUndoManager::shared();

    m_taskSchedulingService = new TaskSchedulingService(this);
    QPointer<CalendarViewModel> guarded(this);
    // The rule can be asked after the view model is gone and then answers false. It reads
    // m_selection, which is created a few lines below, so nothing may ask it before then.
    m_taskSchedulingService->setOwnEventRule([guarded](const CalendarEvent &event) {
        return guarded && guarded->isOwnEvent(event);
    });

    m_demand = new CalendarRangeDemand(m_navigator, this);

    m_selection = new CalendarSelection(visibilityStore, this);
    connect(m_selection, &CalendarSelection::calendarsChanged, this,
        &CalendarViewModel::calendarsChanged);
    connect(m_selection, &CalendarSelection::selectedChanged, this,
        &CalendarViewModel::selectedCalendarsChanged);

    m_localEvents = new PendingLocalEvents(
        dependencies.localEventsFolder.value_or(AppPaths::applicationSupportDirectory()), this);
    // The constructor reads the shown span and the local events at once, so m_demand and
    // m_localEvents must exist by now. The signals it sends while being built reach nobody here,
    // because the connections follow later; its models and its upload count are already filled by
    // then.
    m_shown = new CalendarShownEvents(m_navigator.calendar().timeZone,
        CalendarShownEvents::Context {
            .demand = m_demand,
            .localEvents = m_localEvents,
            .offline = m_localOfflineService,
        },
        this);

    m_session = new CalendarSession(
        CalendarSession::Context {
            .auth = authManager,
            .google = m_googleCalendarService,
            .system = m_localCalendarService,
            .offline = m_localOfflineService,
            .selection = m_selection,
            .localEvents = m_localEvents,
            .cache = &m_cache,
            .index = &m_shown->index(),
            .demand = m_demand,
        },
        this);
    // When the views' declared days change the span, this starts the load for it. The result comes
    // back through eventsLoaded, connected next.
    connect(m_demand, &CalendarRangeDemand::spanChanged, this,
        [this] { start(m_session->reloadShown()); });
    connect(m_session, &CalendarSession::eventsLoaded, m_shown, &CalendarShownEvents::setLoaded);
    connect(m_session, &CalendarSession::isLoadingChanged, this,
        &CalendarViewModel::isLoadingChanged);
    connect(m_session, &CalendarSession::errorMessageChanged, this,
        &CalendarViewModel::errorMessageChanged);
    connect(m_session, &CalendarSession::syncStatusChanged, this,
        &CalendarViewModel::syncStatusChanged);
    connect(m_session, &CalendarSession::needsGoogleAuthChanged, this,
        &CalendarViewModel::needsGoogleAuthChanged);
    connect(m_session, &CalendarSession::isOfflineModeChanged, this,
        &CalendarViewModel::isOfflineModeChanged);
    connect(m_session, &CalendarSession::isSignedInChanged, this,
        &CalendarViewModel::isSignedInChanged);

    const QPointer<CalendarSession> session(m_session);
    // The router gets callbacks instead of the session. The guarded pointer turns a call into a
    // task that does nothing once the session is gone.
    const auto reloadOffline = [session]() -> QCoro::Task<void> {
        if (session)
            co_await session->loadOfflineEvents();
    };
    const auto reloadOnline = [session]() -> QCoro::Task<void> {
        if (session)
            co_await session->reloadAfterChange();
    };

    m_router = new CalendarWriteRouter(
        CalendarWriteRouter::Context {
            .google = m_googleCalendarService,
            .system = m_localCalendarService,
            .offline = m_localOfflineService,
            .localEvents = m_localEvents,
            .selection = m_selection,
            .index = &m_shown->index(),
            .cache = &m_cache,
            .undoManager = m_undoManager,
            .auth = authManager,
            .calendar = m_navigator.calendar(),
            .reloadOffline = reloadOffline,
            .reloadOnline = reloadOnline,
        },
        this);
    // The router tells of its deletions with undo and of its restorations.
    connect(m_router, &CalendarWriteRouter::operationFinished, this,
        [this](const QString &operation, const QUuid &id, bool success) {
            // The operation arrives as text: "restore" becomes Operation::restore, and whatever
            // else comes is reported as a deletion.
            report(operation == u"restore" ? Operation::restore : Operation::deletion, id, success);
        });
    // Router failures land in the session, as the sync's do further down, so the views have a
    // single error message to watch.
    connect(m_router, &CalendarWriteRouter::failed, m_session, &CalendarSession::setErrorMessage);
    connect(m_router, &CalendarWriteRouter::needsSignIn, m_session,
        &CalendarSession::setNeedsGoogleAuth);
    m_taskBlocks = new TaskBlockScheduler(
        TaskBlockScheduler::Context {
            .scheduling = m_taskSchedulingService,
            .index = &m_shown->index(),
            .navigator = &m_navigator,
            .selection = m_selection,
            .router = m_router,
        },
        this);
    // Qt calls directly connected slots in the order they were connected. These two connections
    // must therefore stay above the ones that forward the same signals to the outside.
    connect(m_shown, &CalendarShownEvents::eventsChanged, m_taskBlocks,
        &TaskBlockScheduler::packShownBlocks);
    connect(m_shown, &CalendarShownEvents::localEventsChanged, m_taskBlocks,
        &TaskBlockScheduler::packShownBlocks);
    // The blocks are packed before anyone outside hears of the change.
    connect(m_shown, &CalendarShownEvents::eventsChanged, this, &CalendarViewModel::eventsChanged);
    connect(m_shown, &CalendarShownEvents::localEventsChanged, this,
        &CalendarViewModel::localEventsChanged);
    connect(m_shown, &CalendarShownEvents::shownEventsChanged, this,
        &CalendarViewModel::shownEventsChanged);
    connect(m_shown, &CalendarShownEvents::pendingUploadCountChanged, this,
        &CalendarViewModel::pendingUploadCountChanged);

    m_sync = new CalendarSync(
        CalendarSync::Context {
            .google = m_googleCalendarService,
            .system = m_localCalendarService,
            .offline = m_localOfflineService,
            .migration = m_migrationService,
            .localEvents = m_localEvents,
            .selection = m_selection,
            .session = m_session,
        },
        this);
    connect(m_sync, &CalendarSync::isSyncingChanged, this, &CalendarViewModel::isSyncingChanged);
    // A run opens with the status syncing, which replaces an older failure in the session. When
    // CalendarSync asks at its end whether the status is failed, it does not take that old failure
    // for one of its own reload.
    connect(m_sync, &CalendarSync::statusChanged, m_session, &CalendarSession::setSyncStatus);
    connect(m_sync, &CalendarSync::failed, m_session, &CalendarSession::setErrorMessage);

    // Comes last, when the connections above are in place, so that what the session sends from
    // here on finds its listeners.
    m_session->begin();
}

CalendarViewModel::~CalendarViewModel() = default;

// --- published state -----------------------------------------------------------------------------

const QList<CalendarEvent> &CalendarViewModel::events() const
{
    // This refers to the index's own list, which the next load replaces. A caller that keeps the
    // events across a co_await needs a copy.
    return m_shown->index().loaded();
}

const QList<CalendarEvent> &CalendarViewModel::localEvents() const
{
    return m_shown->index().local();
}

const QList<Calendar> &CalendarViewModel::calendars() const
{
    return m_selection->calendars();
}

CalendarListModel *CalendarViewModel::calendarsModel() const
{
    return m_selection->model();
}

const QSet<QString> &CalendarViewModel::selectedCalendars() const
{
    return m_selection->selected();
}

void CalendarViewModel::setSelectedCalendars(const QSet<QString> &ids)
{
    m_selection->setSelected(ids);
}

// Sends the date signal alone: no load is started here and day notices are not held back.
// setCurrentDateTime and the week and month steps go through navigated() for that.
void CalendarViewModel::setCurrentDate(Date date)
{
    m_navigator.setCurrentDate(date);
    Q_EMIT currentDateChanged();
}

void CalendarViewModel::setSelectedDate(Date date)
{
    m_navigator.setSelectedDate(date);
    Q_EMIT selectedDateChanged();
}

bool CalendarViewModel::isSyncing() const
{
    return m_sync->isSyncing();
}

void CalendarViewModel::setShowTasksInCalendar(bool show)
{
    if (m_showTasksInCalendar == show)
        return;
    m_showTasksInCalendar = show;
    Q_EMIT showTasksInCalendarChanged();
}

int CalendarViewModel::calendarCount() const
{
    return int(calendars().size());
}

QStringList CalendarViewModel::selectedCalendarList() const
{
    return m_selection->selectedSorted();
}

QDateTime CalendarViewModel::currentDateTime() const
{
    return m_navigator.inZone(currentDate());
}

void CalendarViewModel::setCurrentDateTime(const QDateTime &date)
{
    // An invalid date-time is ignored, so the current date stays as it was and no load begins.
    if (!date.isValid())
        return;
    m_navigator.setCurrentDate(Date::fromDateTime(date));
    navigated();
}

QDateTime CalendarViewModel::selectedDateTime() const
{
    return m_navigator.inZone(selectedDate());
}

void CalendarViewModel::setSelectedDateTime(const QDateTime &date)
{
    if (date.isValid())
        setSelectedDate(Date::fromDateTime(date));
}

CalendarViewModel::SyncState CalendarViewModel::syncState() const
{
    // The switch has no default branch, which lets the compiler warn when a kind is added and not
    // mapped. The return below it covers a value outside the enumeration.
    switch (syncStatus().kind) {
    case CalendarSyncStatus::Kind::idle: return SyncState::idle;
    case CalendarSyncStatus::Kind::syncing: return SyncState::syncing;
    case CalendarSyncStatus::Kind::completed: return SyncState::completed;
    case CalendarSyncStatus::Kind::failed: return SyncState::failed;
    }
    return SyncState::idle;
}

QString CalendarViewModel::syncStatusMessage() const
{
    const CalendarSyncStatus &status = syncStatus();
    // Only a failure carries a message to the views; in the other states they get an empty string.
    return status.kind == CalendarSyncStatus::Kind::failed ? status.message : QString();
}

// --- date ranges ---------------------------------------------------------------------------------

CalendarViewModel::Range CalendarViewModel::weekRange() const
{
    return m_navigator.weekRange();
}

QList<Date> CalendarViewModel::daysInWeek() const
{
    return m_navigator.daysInWeek();
}

QList<Date> CalendarViewModel::daysInMonth() const
{
    return m_navigator.daysInMonth();
}

QList<Date> CalendarViewModel::monthGridDays() const
{
    return m_navigator.monthGridDays();
}

QString CalendarViewModel::currentMonthYear() const
{
    return m_navigator.currentMonthYear();
}

QString CalendarViewModel::weekTitle() const
{
    return m_navigator.weekTitle();
}

QDateTime CalendarViewModel::today() const
{
    return m_navigator.inZone(Clock::now());
}

QDateTime CalendarViewModel::weekStart() const
{
    return m_navigator.inZone(weekRange().start);
}

QDateTime CalendarViewModel::weekEnd() const
{
    return m_navigator.inZone(weekRange().end);
}

// Gives QML its days as date-times in the navigator's zone, in the order of the input.
QVariantList CalendarViewModel::dateList(const QList<Date> &dates) const
{
    QVariantList list;
    list.reserve(dates.size());
    for (const Date &date : dates)
        list.append(m_navigator.inZone(date));
    return list;
}

QVariantList CalendarViewModel::daysInWeekList() const
{
    return dateList(daysInWeek());
}

QVariantList CalendarViewModel::daysInMonthList() const
{
    return dateList(daysInMonth());
}

QVariantList CalendarViewModel::monthGridDaysList() const
{
    // The list is kept for repeated reads and rebuilt when the current date differs from the one
    // it was built for. The key is the date itself, not the month, so a step of one week within
    // the same month rebuilds it too.
    const Date current = m_navigator.currentDate();
    if (!m_monthGridDays || m_monthGridDays->first != current)
        m_monthGridDays.emplace(current, dateList(monthGridDays()));
    return m_monthGridDays->second;
}

// --- per-day queries -----------------------------------------------------------------------------

QList<CalendarEvent> CalendarViewModel::eventsFor(Date date) const
{
    // dayOf reduces the moment to its day in the calendar, so callers may pass a time within the
    // day and need not find its start first.
    return m_shown->index().eventsOn(m_navigator.dayOf(date));
}

QList<CalendarEvent> CalendarViewModel::earliestEventsFor(Date date, int limit) const
{
    return m_shown->index().earliestOn(m_navigator.dayOf(date), limit);
}

int CalendarViewModel::eventCountFor(Date date) const
{
    return int(m_shown->index().countOn(m_navigator.dayOf(date)));
}

QList<CalendarEvent> CalendarViewModel::allDayEventsFor(Date date) const
{
    // Works on a copy, so the index is untouched, and removeIf keeps the order. Together with
    // timedEventsFor this splits the day without overlap: of 5 events with 2 lasting all day, 2
    // are returned here and 3 there.
    QList<CalendarEvent> result = eventsFor(date);
    result.removeIf([](const CalendarEvent &event) { return !event.isAllDay; });
    return result;
}

QList<CalendarEvent> CalendarViewModel::timedEventsFor(Date date) const
{
    QList<CalendarEvent> result = eventsFor(date);
    result.removeIf([](const CalendarEvent &event) { return event.isAllDay; });
    return result;
}

QList<CalendarEvent> CalendarViewModel::eventsStartingBetween(Date from, Date to) const
{
    // The bounds go to the index as exact moments, not reduced to days as in the queries above.
    return m_shown->index().startingBetween(from, to);
}

std::optional<CalendarEvent> CalendarViewModel::findEvent(const QUuid &id) const
{
    // Searches what is held now, loaded and local. An event that exists in a calendar but was not
    // loaded gives nullopt, and the QML entry points then report failure.
    return m_shown->index().find(id);
}

// --- navigation ----------------------------------------------------------------------------------

// One navigation is at most one load, of the span the views show on the new date. A load
// answered at once (offline, or from the cache) is in place before the day models read their
// new days: each is then built once, from its new date and that day's events.
void CalendarViewModel::navigated()
{
    // A load that finishes inside this block only notes that a notice is due. shownEventsChanged
    // then goes out once, after the block, when date and events are both new.
    m_shown->whileNavigating([this] {
        // A span is there once views have declared the days they show. Without one, nobody would
        // ask for the new days, so the load is started by hand in the other branch.
        if (m_demand->span()) {
            // The views declare their new days as they hear of the date; those are loaded
            // then, and the views read them once, when the navigation is done.
            m_demand->whileDatesChange([this] { Q_EMIT currentDateChanged(); });
            // Asks for the notice even if no load finished meanwhile: the day views still have to
            // read their new days from the events already held.
            m_shown->markDaysChanged();
        } else {
            // Started before the date signal, so that an immediate answer is in the index when
            // listeners read it. A slower one arrives after the hold and sends its own notice.
            start(m_session->reloadShown());
            Q_EMIT currentDateChanged();
        }
    });
}

void CalendarViewModel::previousWeek()
{
    // Seven days keep the weekday: from Wednesday the 14th this goes to Wednesday the 7th. The
    // navigator has to move before navigated(), because the load and the date signal both work
    // from the new date.
    m_navigator.moveDays(-7);
    navigated();
}

void CalendarViewModel::nextWeek()
{
    m_navigator.moveDays(7);
    navigated();
}

void CalendarViewModel::previousMonth()
{
    m_navigator.moveMonths(-1);
    navigated();
}

void CalendarViewModel::nextMonth()
{
    m_navigator.moveMonths(1);
    navigated();
}

void CalendarViewModel::goToToday()
{
    // There is no check for already being on today; the date signal and the day notice go out then
    // as well.
    m_navigator.setCurrentDate(Clock::now());
    navigated();
}

// --- loading -------------------------------------------------------------------------------------

void CalendarViewModel::loadCalendars()
{
    m_session->loadCalendars();
}

void CalendarViewModel::loadOfflineCalendar()
{
    m_session->loadOfflineCalendar();
}

void CalendarViewModel::toggleCalendar(const QString &id)
{
    m_session->toggleCalendar(id);
}

bool CalendarViewModel::isCalendarVisible(const QString &id) const
{
    return m_selection->isVisible(id);
}

bool CalendarViewModel::isCacheValid() const
{
    // Judged at the moment of the call, so the answer may change with time alone.
    return m_cache.isValid(Clock::now());
}

bool CalendarViewModel::cacheCovers(Date from, Date to) const
{
    return m_cache.covers(from, to, Clock::now());
}

void CalendarViewModel::clearEventCache()
{
    // Empties the cache only. The events on screen belong to the shown events and stay until the
    // next load replaces them.
    m_cache.clear();
}

void CalendarViewModel::startLoadRange(const QDateTime &from, const QDateTime &to)
{
    // One unreadable end is enough to drop the request, and no operation is reported for it.
    if (!from.isValid() || !to.isValid())
        return;
    start(loadEvents(Date::fromDateTime(from), Date::fromDateTime(to)));
}

void CalendarViewModel::startLoadEvents()
{
    start(m_session->reloadShown());
}

// --- writes --------------------------------------------------------------------------------------

QCoro::Task<bool> CalendarViewModel::createEvent(CalendarEvent event)
{
    // This and the writes below are plain forwarders, not coroutines: the caller gets the router's
    // own task and has to await it for the result. Reporting to QML is added by the overloads
    // further down, which take variants and ids.
    return m_router->createEvent(std::move(event));
}

QCoro::Task<bool> CalendarViewModel::updateEvent(
    CalendarEvent event, bool registerUndo, std::optional<CalendarEvent> base)
{
    return m_router->updateEvent(std::move(event), registerUndo, std::move(base));
}

QCoro::Task<bool> CalendarViewModel::deleteEvent(CalendarEvent event)
{
    return m_router->deleteEvent(std::move(event));
}

QCoro::Task<bool> CalendarViewModel::moveEvent(CalendarEvent event, Date to)
{
    return m_router->moveEvent(std::move(event), to);
}

QCoro::Task<bool> CalendarViewModel::resizeEvent(
    CalendarEvent event, Date newStartTime, Date newEndTime)
{
    return m_router->resizeEvent(std::move(event), newStartTime, newEndTime);
}

QCoro::Task<bool> CalendarViewModel::restoreDeletedEvent(CalendarEvent event)
{
    return m_router->restoreDeletedEvent(std::move(event));
}

QCoro::Task<bool> CalendarViewModel::deleteEventWithUndo(CalendarEvent event)
{
    return m_router->deleteEventWithUndo(std::move(event));
}

// --- task blocks ---------------------------------------------------------------------------------

void CalendarViewModel::setTaskStore(TaskStore *store)
{
    m_taskBlocks->setTaskStore(store);
}

bool CalendarViewModel::isOwnEvent(const CalendarEvent &event) const
{
    return m_selection->isOwnEvent(event);
}

// --- synchronisation -----------------------------------------------------------------------------

QCoro::Task<CalendarViewModel::EventCreationResult> CalendarViewModel::createEventAndSync(
    CalendarEvent event)
{
    return m_router->createEventAndSync(std::move(event));
}

QCoro::Task<void> CalendarViewModel::syncToAllCalendars()
{
    // A call during a run gets a task that ends without uploading, because CalendarSync turns a
    // second run away itself.
    return m_sync->syncToAllCalendars();
}

QCoro::Task<void> CalendarViewModel::performFullSync()
{
    return m_sync->performFullSync();
}

// --- QML entry points ----------------------------------------------------------------------------

std::optional<CalendarEvent> CalendarViewModel::eventForId(const QString &eventId) const
{
    // A malformed id and an id the index does not hold look the same to callers: both give
    // nullopt.
    const std::optional<QUuid> id = parsedUuid(eventId);
    if (!id)
        return std::nullopt;
    return findEvent(*id);
}

QVariant CalendarViewModel::eventById(const QString &eventId) const
{
    return CalendarEventGadget::toVariant(eventForId(eventId));
}

QVariant CalendarViewModel::newEvent(const QDateTime &start, const QDateTime &end) const
{
    // Makes a draft and stores nothing; it becomes an event of a calendar once it comes back
    // through addEvent. With an invalid start the draft keeps the start time a new CalendarEvent
    // has.
    CalendarEvent event;
    event.title = QStringLiteral("New Event");
    if (start.isValid())
        event.startTime = Date::fromDateTime(start);
    // Has to follow the start, from which a missing end is worked out: 3600 seconds later, so a
    // start at 10:00 gives an end at 11:00.
    event.endTime = end.isValid() ? Date::fromDateTime(end) : event.startTime.addingTimeInterval(3600);
    event.color = ColorTheme::defaultCategoryColorHex();
    return CalendarEventGadget::toVariant(event);
}

// The id goes out as text, because QML names events by string. Calls rejected before an event was
// found pass a null QUuid.
void CalendarViewModel::report(Operation operation, const QUuid &id, bool success)
{
    Q_EMIT operationFinished(operation, idText(id), success);
}

void CalendarViewModel::startReported(
    Operation operation, const QUuid &id, QCoro::Task<bool> &&task)
{
    // What the coroutine needs is passed as parameters, which are kept in its frame. Captures
    // would live in the lambda object, a temporary that is gone when this statement ends, while
    // the task may still be waiting.
    start([](QPointer<CalendarViewModel> self, Operation operation, QUuid id,
              QCoro::Task<bool> task) -> QCoro::Task<void> {
        const bool success = co_await std::move(task);
        // The write itself finishes even if the view model has gone meanwhile; then there is just
        // nobody left to report it.
        if (self)
            self->report(operation, id, success);
    }(this, operation, id, std::move(task)));
}

void CalendarViewModel::addEvent(const QVariant &value)
{
    const std::optional<CalendarEvent> event = CalendarEventGadget::fromVariant(value);
    // A value that holds no event is answered with a failure instead of silence, so a view waiting
    // for operationFinished is not left hanging.
    if (!event) {
        report(Operation::add, QUuid(), false);
        return;
    }
    startReported(Operation::add, event->id, createEvent(*event));
}

void CalendarViewModel::updateEvent(const QVariant &value, bool registerUndo)
{
    const std::optional<CalendarEvent> event = CalendarEventGadget::fromVariant(value);
    // The lookup only proves that the event is still held. What gets written is the edited version
    // from QML, not the copy found in the index.
    if (!event || !findEvent(event->id)) {
        report(Operation::update, QUuid(), false);
        return;
    }
    startReported(Operation::update, event->id, updateEvent(*event, registerUndo));
}

void CalendarViewModel::deleteEvent(const QString &eventId)
{
    // QML passes just the id, so the router receives the event as the index holds it now, not as a
    // view may remember it.
    const std::optional<CalendarEvent> event = eventForId(eventId);
    if (!event) {
        report(Operation::deletion, QUuid(), false);
        return;
    }
    startReported(Operation::deletion, event->id, deleteEvent(*event));
}

void CalendarViewModel::deleteEventWithUndo(const QString &eventId)
{
    const std::optional<CalendarEvent> event = eventForId(eventId);
    if (!event) {
        // The router is not reached on this path, so its own report would never come and the
        // failure has to be told here.
        report(Operation::deletion, QUuid(), false);
        return;
    }
    // It reports "delete" itself, before the toast is offered.
    start([](QCoro::Task<bool> task) -> QCoro::Task<void> {
        // The result is dropped on purpose: reporting it here as well would send operationFinished
        // twice for one deletion.
        co_await std::move(task);
    }(deleteEventWithUndo(*event)));
}

void CalendarViewModel::moveEvent(const QString &eventId, const QDateTime &to)
{
    const std::optional<CalendarEvent> event = eventForId(eventId);
    // An unknown event and an unusable target time end the same way, with a failed move and a null
    // id.
    if (!event || !to.isValid()) {
        report(Operation::move, QUuid(), false);
        return;
    }
    startReported(Operation::move, event->id, moveEvent(*event, Date::fromDateTime(to)));
}

void CalendarViewModel::resizeEvent(
    const QString &eventId, const QDateTime &newStartTime, const QDateTime &newEndTime)
{
    const std::optional<CalendarEvent> event = eventForId(eventId);
    // Both ends have to be valid, even if the user dragged just one of them, since the router
    // takes the two together.
    if (!event || !newStartTime.isValid() || !newEndTime.isValid()) {
        report(Operation::resize, QUuid(), false);
        return;
    }
    startReported(Operation::resize, event->id,
        resizeEvent(*event, Date::fromDateTime(newStartTime), Date::fromDateTime(newEndTime)));
}

void CalendarViewModel::createTaskBlockEvent(const QVariant &value, const QString &taskListId)
{
    const std::optional<CalendarEvent> event = CalendarEventGadget::fromVariant(value);
    if (!event) {
        report(Operation::createTaskBlock, QUuid(), false);
        return;
    }
    // A list id that cannot be read does not stop the block: the scheduler is then called without
    // a list.
    startReported(Operation::createTaskBlock, event->id,
        m_taskBlocks->createTaskBlockEvent(*event, parsedUuid(taskListId)));
}

void CalendarViewModel::startLoadScheduledTasks()
{
    m_taskBlocks->loadScheduledTasks();
}

void CalendarViewModel::startSyncToAllCalendars()
{
    // Without this check a second press would still produce a report. Its task would end at once
    // while the status is syncing, and the sync would be told as failed although the first run is
    // still working.
    if (isSyncing())
        return;
    start([](QPointer<CalendarViewModel> self) -> QCoro::Task<void> {
        // QCoro runs a task at once up to its first suspension, so self is still set here. It
        // needs a check only after the wait.
        co_await self->syncToAllCalendars();
        // The task has no result, so success is read from the status. If 1 of 5 events is still
        // pending, the status is failed and the report says false.
        if (self)
            self->report(Operation::sync, QUuid(),
                self->syncStatus().kind == CalendarSyncStatus::Kind::completed);
    }(this));
}

void CalendarViewModel::startFullSync()
{
    start([](QPointer<CalendarViewModel> self) -> QCoro::Task<void> {
        co_await self->performFullSync();
        // A failed load leaves its failure in the status, and the operation is then reported as
        // unsuccessful.
        if (self)
            self->report(Operation::fullSync, QUuid(),
                self->syncStatus().kind == CalendarSyncStatus::Kind::completed);
    }(this));
}

void CalendarViewModel::undoPendingDeletion()
{
    // Nothing is reported at this point. A restoration the router carries out is told through its
    // operationFinished, which arrives as Operation::restore.
    start(m_undoManager->performUndo());
}
