/*
 * Holds the calendar state the views show and turns their calls into loads, writes and syncs, done
 * by helpers the constructor builds. A load runs from calendars to selection to events: the
 * loader's outcome goes through setEvents into m_index, which feeds the list models and the
 * per-day queries. Events not yet sent to Google take a second way into the same index, through
 * showLocalEvents. Writes go to m_router and syncs to m_sync, which come back through callbacks
 * and signals to reload or to set messages. Coroutines may outlive this object or their session,
 * so they check a QPointer and the generation counters after an await before they store anything.
 */
#include "Features/Calendar/CalendarViewModel.h"

#include "Features/Calendar/CalendarEventGadget.h"
#include "Features/Calendar/CalendarEventListModel.h"
#include "Features/Calendar/CalendarListModel.h"
#include "Features/Calendar/CalendarMessages.h"
#include "Features/Calendar/CalendarRangeLoader.h"
#include "Features/Calendar/CalendarSelection.h"
#include "Features/Calendar/CalendarSync.h"
#include "Features/Calendar/CalendarVisibilityStore.h"
#include "Features/Calendar/PendingLocalEvents.h"
#include "Features/Calendar/TaskBlockScheduler.h"
#include "Services/CalendarMigrationService.h"
#include "Services/CalendarService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleAuthManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Services/TaskSchedulingService.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/Console.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

using namespace CalendarMessages;

namespace {

// Text that is no UUID comes back from QUuid::fromString as the null id, so the null test covers
// malformed and empty text alike. A null id written out in full counts as no id too.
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

// Dependencies is filled by position, so a field added or moved there has to be matched here. What
// is left null or empty gets its default in the main constructor.
CalendarViewModel::CalendarViewModel(GoogleAuthManager *authManager, QObject *parent)
    : CalendarViewModel(
        Dependencies {authManager, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, {}},
        parent)
{ }

// The initialisers lean on each other: m_navigator reads m_dependencies, and m_index reads the
// time zone from m_navigator. Members are initialised in the order of their declaration, so the
// class has to declare them in this order.
CalendarViewModel::CalendarViewModel(Dependencies dependencies, QObject *parent)
    : CalendarEventOperations(parent), m_dependencies(std::move(dependencies)),
      m_navigator(m_dependencies.calendar.value_or(UserCalendar::current()), Clock::now()),
      m_index(m_navigator.calendar().timeZone)
{
    m_authManager = m_dependencies.authManager ? m_dependencies.authManager
                                               : &GoogleAuthManager::shared();
    m_googleCalendarService = m_dependencies.googleCalendarService
        ? m_dependencies.googleCalendarService
        : new GoogleCalendarService();
    // The view model becomes the owner of the Google service, and below of the system one, whether
    // it made them or was handed them. A caller that passes one in must not delete it or share it
    // beyond this object's life. The offline, migration, visibility and undo objects are not
    // reparented and stay with their owners.
    m_googleCalendarService->setParent(this);
    m_localCalendarService = m_dependencies.localCalendarService
        ? m_dependencies.localCalendarService
        : new CalendarService();
    m_localCalendarService->setParent(this);
    m_localOfflineService = m_dependencies.localOfflineService
        ? m_dependencies.localOfflineService
        : &LocalCalendarServiceOffline::shared();
    m_migrationService = m_dependencies.migrationService ? m_dependencies.migrationService
                                                         : &CalendarMigrationService::shared();
    CalendarVisibilityStore *visibilityStore = m_dependencies.visibilityStore
        ? m_dependencies.visibilityStore
        : &CalendarVisibilityStore::shared();
    m_undoManager
        = m_dependencies.undoManager ? m_dependencies.undoManager : &CalendarUndoManager::shared();

    m_taskSchedulingService = new TaskSchedulingService(this);
    // The callbacks below are kept by helpers and by coroutines that may run after this object has
    // gone. They capture the QPointer, which then reads as null, so they answer false or do
    // nothing.
    QPointer<CalendarViewModel> guarded(this);
    m_taskSchedulingService->setOwnEventRule([guarded](const CalendarEvent &event) {
        return guarded && guarded->isOwnEvent(event);
    });
    m_taskBlocks = new TaskBlockScheduler(this);
    m_taskBlocks->setCalendarViewModel(this);

    // Three models are fed from the one index: the loaded events, the local ones, and what
    // m_index.shown() gives. The last depends on both lists, so setEvents and showLocalEvents each
    // refill it.
    m_eventsModel = new CalendarEventListModel(this);
    m_localEventsModel = new CalendarEventListModel(this);
    m_shownEventsModel = new CalendarEventListModel(this);

    m_selection = new CalendarSelection(visibilityStore, this);
    connect(m_selection, &CalendarSelection::calendarsChanged, this,
        &CalendarViewModel::calendarsChanged);
    connect(m_selection, &CalendarSelection::selectedChanged, this,
        &CalendarViewModel::selectedCalendarsChanged);

    // Events made before the last quit and not synced since.
    m_localEvents = new PendingLocalEvents(
        m_dependencies.localEventsFolder.value_or(AppPaths::applicationSupportDirectory()), this);
    // Called once by hand, since the signal is connected only on the next line and what the store
    // already holds would otherwise not appear. It uses the index, the models and the offline
    // service, so all of these have to exist by now.
    showLocalEvents();
    connect(m_localEvents, &PendingLocalEvents::changed, this, &CalendarViewModel::showLocalEvents);

    // The loader gets a question to ask, not an answer fixed now: the token can come and go while
    // the loader lives. It asks for the token and not for isSignedIn, as a user can be known
    // without one.
    m_loader = std::make_unique<CalendarRangeLoader>(m_googleCalendarService,
        m_localCalendarService, m_localOfflineService, [guarded] {
            return guarded && guarded->hasAccessToken();
        });

    const auto reloadOffline = [guarded]() -> QCoro::Task<void> {
        if (guarded)
            co_await guarded->loadOfflineEvents();
    };
    // Differs from reloadOffline in that reloadAfterChange drops the cache first. A write would
    // otherwise be followed by a reload that shows the events from before it.
    const auto reloadOnline = [guarded]() -> QCoro::Task<void> {
        if (guarded)
            co_await guarded->reloadAfterChange();
    };
    const auto showError = [guarded](const QString &message) {
        if (guarded)
            guarded->setErrorMessage(message);
    };
    const auto isSignedIn = [guarded] { return guarded && guarded->isSignedIn(); };

    // The router works on this object's own m_index and m_cache through their addresses, so a
    // change on either side is seen by the other at once. Helpers it is given, such as
    // m_localEvents and m_selection, have to be built before it.
    m_router = new CalendarWriteRouter(
        CalendarWriteRouter::Context {
            .google = m_googleCalendarService,
            .system = m_localCalendarService,
            .offline = m_localOfflineService,
            .localEvents = m_localEvents,
            .selection = m_selection,
            .index = &m_index,
            .cache = &m_cache,
            .undoManager = m_undoManager,
            .auth = m_authManager,
            .calendar = m_navigator.calendar(),
            .reloadOffline = reloadOffline,
            .reloadOnline = reloadOnline,
        },
        this);
    connect(m_router, &CalendarWriteRouter::operationFinished, this, &CalendarViewModel::report);
    connect(m_router, &CalendarWriteRouter::failed, this, showError);
    connect(m_router, &CalendarWriteRouter::needsSignIn, this, &CalendarViewModel::setNeedsGoogleAuth);
    connect(m_router, &CalendarWriteRouter::eventWritten, m_taskBlocks,
        &TaskBlockScheduler::eventChanged);

    // This context is filled by position: the two reload callbacks have the same type, so swapping
    // them would compile. The first goes to the back ends, the second to whichever source the
    // session reads.
    m_sync = new CalendarSync(
        CalendarSync::Context {m_googleCalendarService, m_localCalendarService,
            m_localOfflineService, m_migrationService, m_localEvents, m_selection, isSignedIn,
            reloadOnline,
            [guarded]() -> QCoro::Task<void> {
                if (!guarded)
                    co_return;
                // Without this, reloadShown could be answered from the cache and the sync would
                // show the events from before it ran.
                guarded->clearEventCache();
                co_await guarded->reloadShown();
            },
            [this]() -> const CalendarSyncStatus & { return m_syncStatus; },
            [guarded](CalendarSyncStatus status) {
                if (guarded)
                    guarded->setSyncStatus(std::move(status));
            },
            showError},
        this);
    connect(m_sync, &CalendarSync::isSyncingChanged, this, &CalendarViewModel::isSyncingChanged);

    // Each tick calls refresh, which drops the cache, so the back ends are asked again even while
    // the cached range still counts as valid.
    m_refreshTimer = new ClockTimer(this);
    m_refreshTimer->setInterval(refreshInterval);
    connect(m_refreshTimer, &ClockTimer::timeout, this, &CalendarViewModel::refresh);
    m_refreshTimer->start();

    // The starting point for userDidChange. It is taken before the signal is connected, so a first
    // notice for the same account is recognised as the same session and does not start one anew.
    m_sessionAccount = signedInAccount();
    if (m_authManager) {
        // Delivered on a later turn of the main loop, like every other session observer.
        connect(m_authManager, &GoogleAuthManager::userChanged, this,
            &CalendarViewModel::userDidChange, Qt::QueuedConnection);
    }
    if (isSignedIn()) {
        loadCalendars();
    } else {
        setOfflineMode(true);
        // Its events are read once a view asks for the range it shows: the window may open on
        // another screen, and the offline store can be large.
        showOfflineCalendar();
    }
}

// Defined here because destroying the unique_ptr in m_loader needs the complete type
// CalendarRangeLoader, which this file includes.
CalendarViewModel::~CalendarViewModel() = default;

// --- published state -----------------------------------------------------------------------------

const QList<CalendarEvent> &CalendarViewModel::events() const
{
    return m_index.loaded();
}

const QList<CalendarEvent> &CalendarViewModel::localEvents() const
{
    return m_index.local();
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

// Moves the date and tells the views, but loads nothing. setCurrentDateTime and the week and month
// steps go through navigated() instead, which loads the new span as well.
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

bool CalendarViewModel::isSignedIn() const
{
    return m_authManager && m_authManager->isSignedIn();
}

// Kept apart from isSignedIn: a user may be known while no token is at hand. The loader and
// describeGoogleFailure need to tell these two cases apart.
bool CalendarViewModel::hasAccessToken() const
{
    return m_authManager && m_authManager->accessToken();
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

bool CalendarViewModel::hasRefreshTimer() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

// Replaces the loaded events and leaves the local ones alone. The index gets the shown span before
// the list, and the models are filled from the index, not from the argument, so they hold the same
// as the per-day queries. eventsChanged goes out at once, while shownEventsChanged may be held
// back by navigated().
void CalendarViewModel::setEvents(QList<CalendarEvent> events)
{
    const Range span = shownSpan();
    m_index.setSpan(span.start, span.end);
    m_index.setLoaded(std::move(events));
    m_eventsModel->setEvents(m_index.loaded());
    m_shownEventsModel->setEvents(m_index.shown());
    Q_EMIT eventsChanged();
    shownEventsDidChange();
}

// The counterpart of setEvents for events still waiting for Google: the same steps on the local
// half of the index. It runs whenever m_localEvents reports a change, and the loaded events stay
// as they are.
void CalendarViewModel::showLocalEvents()
{
    const Range span = shownSpan();
    m_index.setSpan(span.start, span.end);
    m_index.setLocal(m_localEvents->events());
    m_localEventsModel->setEvents(m_index.local());
    m_shownEventsModel->setEvents(m_index.shown());
    Q_EMIT localEventsChanged();
    shownEventsDidChange();
}

void CalendarViewModel::setCalendars(QList<Calendar> calendars)
{
    m_selection->setCalendars(calendars);
}

void CalendarViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void CalendarViewModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

// Unlike the setters around it, this one signals even when the status is the same as before, so
// two completed loads in a row are both announced.
void CalendarViewModel::setSyncStatus(CalendarSyncStatus status)
{
    m_syncStatus = std::move(status);
    Q_EMIT syncStatusChanged();
}

void CalendarViewModel::setNeedsGoogleAuth(bool needs)
{
    if (m_needsGoogleAuth == needs)
        return;
    m_needsGoogleAuth = needs;
    Q_EMIT needsGoogleAuthChanged();
}

void CalendarViewModel::setOfflineMode(bool offline)
{
    if (m_isOfflineMode == offline)
        return;
    m_isOfflineMode = offline;
    Q_EMIT isOfflineModeChanged();
}

// The common end of setEvents and showLocalEvents. While navigated() holds notices it only notes
// that one is due, and the upload count waits along with it. The count adds the local events to
// those the offline store marks for migration: 2 local and 3 marked give 5. A store that cannot
// tell its count adds 0.
void CalendarViewModel::shownEventsDidChange()
{
    if (m_holdingDayNotices) {
        m_dayNoticePending = true;
        return;
    }
    Q_EMIT shownEventsChanged();
    // The offline store keeps its own count: nothing is decoded or copied for it here.
    const int pending = int(localEvents().size()
        + m_localOfflineService->storage().migrationCount().value_or(0));
    if (pending != m_pendingUploadCount) {
        m_pendingUploadCount = pending;
        Q_EMIT pendingUploadCountChanged();
    }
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
    if (!date.isValid())
        return;
    // Goes to the navigator directly and not through setCurrentDate, since navigated() sends
    // currentDateChanged itself, after the load has been started. The setter would announce the
    // date a second time, and too early.
    m_navigator.setCurrentDate(Date::fromDateTime(date));
    navigated();
}

QDateTime CalendarViewModel::selectedDateTime() const
{
    return m_navigator.inZone(selectedDate());
}

// An invalid date is ignored. Selecting a day loads nothing; it only moves the selection and
// signals it.
void CalendarViewModel::setSelectedDateTime(const QDateTime &date)
{
    if (date.isValid())
        setSelectedDate(Date::fromDateTime(date));
}

CalendarViewModel::SyncState CalendarViewModel::syncState() const
{
    // There is no default case, so a compiler can warn when a new kind is not handled here. The
    // return after the switch serves a value outside the four.
    switch (m_syncStatus.kind) {
    case CalendarSyncStatus::Kind::idle: return SyncState::idle;
    case CalendarSyncStatus::Kind::syncing: return SyncState::syncing;
    case CalendarSyncStatus::Kind::completed: return SyncState::completed;
    case CalendarSyncStatus::Kind::failed: return SyncState::failed;
    }
    return SyncState::idle;
}

// Gives text only for a failed status. In the other states the string is empty, even if the status
// carries a message.
QString CalendarViewModel::syncStatusMessage() const
{
    return m_syncStatus.kind == CalendarSyncStatus::Kind::failed ? m_syncStatus.message
                                                                  : QString();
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

// Wraps each date for QML after inZone has put it in the navigator's zone, in the order given. The
// list properties below share it, so they agree with today() and weekStart() on the zone.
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
    return dateList(monthGridDays());
}

// --- per-day queries -----------------------------------------------------------------------------

QList<CalendarEvent> CalendarViewModel::eventsFor(Date date) const
{
    return m_index.eventsOn(m_navigator.dayOf(date));
}

// Together with timedEventsFor this splits eventsFor(date) by isAllDay: an event of that day is in
// exactly one of the two lists.
QList<CalendarEvent> CalendarViewModel::allDayEventsFor(Date date) const
{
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
    return m_index.startingBetween(from, to);
}

std::optional<CalendarEvent> CalendarViewModel::findEvent(const QUuid &id) const
{
    return m_index.find(id);
}

// --- navigation ----------------------------------------------------------------------------------

// One navigation is one load of the shown span, which holds the week and the month grid, so
// the views start none of their own. A load answered at once (offline, or from the cache) is in
// place before the views hear of the new date: each day model is then built once, from its new
// date and that day's events, and the notice of the new events that follows changes nothing.
void CalendarViewModel::navigated()
{
    {
        // The inner block ends the hold before the check below it. Were shownEventsDidChange
        // called inside the block, it would just set the pending flag again and the views would
        // hear nothing. The rollback also restores the flag if something throws.
        const QScopedValueRollback hold(m_holdingDayNotices, true);
        // A QCoro task runs at once up to its first suspension. An offline or cached load is
        // therefore finished when this line returns, while a load that has to wait ends after the
        // hold is over and announces its events itself.
        start(reloadShown());
        Q_EMIT currentDateChanged();
    }
    // The exchange reads and clears the flag in one step. However many changes were held back, one
    // notice makes up for them.
    if (std::exchange(m_dayNoticePending, false))
        shownEventsDidChange();
}

void CalendarViewModel::previousWeek()
{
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
    m_navigator.setCurrentDate(Clock::now());
    navigated();
}

// Chooses the source by session at the time of the call. It does not drop the cache, so a
// signed-in reload may be answered from it; callers that need fresh events clear the cache first.
QCoro::Task<void> CalendarViewModel::reloadShown()
{
    if (isSignedIn())
        co_await loadEvents();
    else
        co_await loadOfflineEvents();
}

// The cache has to go first: loadEvents would otherwise find the range covered and return the
// events from before the change.
QCoro::Task<void> CalendarViewModel::reloadAfterChange()
{
    clearEventCache();
    co_await loadEvents();
}

void CalendarViewModel::refresh()
{
    clearEventCache();
    start(reloadShown());
}
// --- session -------------------------------------------------------------------------------------

std::optional<QString> CalendarViewModel::signedInAccount() const
{
    // Three answers matter here. No value means no session; an empty string means a user whose
    // profile is not there, which still is a session; otherwise it is the address. userDidChange
    // compares these values to see whether the session changed.
    if (!isSignedIn() || !m_authManager->user())
        return std::nullopt;
    const std::optional<GoogleUser::Profile> &profile = m_authManager->user()->profile;
    return profile ? profile->email : QString();
}

void CalendarViewModel::userDidChange()
{
    // A refreshed token (or a new grant of scopes) for the same account is the same session:
    // loads under way go on and store what they bring back. Only calendars that could not load
    // before (for want of a token) are asked for now.
    const std::optional<QString> account = signedInAccount();
    // Two signed-out states compare equal as well, so a repeated signed-out notice ends here and
    // loads nothing.
    if (account == m_sessionAccount) {
        const QList<Calendar> &shown = calendars();
        const bool googleLoaded = std::any_of(shown.cbegin(), shown.cend(),
            [](const Calendar &calendar) { return calendar.googleCalendarId.has_value(); });
        // A retry needs a signed-in account, no load under way and no Google calendar in the list.
        // If a sign-in came before its token and the first load failed, the notice that brings the
        // token starts the second one.
        if (account && !m_isLoading && !googleLoaded)
            loadCalendars();
        return;
    }
    m_sessionAccount = account;
    // A load started for the previous session must not store what it brings back.
    ++m_sessionGeneration;
    // The new account and the raised generation are in place before loadCalendars runs, because
    // the load remembers the generation it starts with. If an older load is still running, the
    // call is noted and carried out after it.
    if (isSignedIn()) {
        Console::print(QStringLiteral("🔄 User signed in - reloading calendars"));
        setOfflineMode(false);
        // The cache was filled for the previous session and would otherwise answer for the new
        // one.
        clearEventCache();
        loadCalendars();
        Q_EMIT isSignedInChanged();
        return;
    }
    Console::print(QStringLiteral("🔄 User signed out - switching to offline mode"));
    setOfflineMode(true);
    QList<Calendar> remaining = calendars();
    // Google's calendars, and below its events, disappear from the views straight away.
    // loadOfflineCalendar then replaces what remains with the offline calendar and its events.
    remaining.removeIf([](const Calendar &calendar) { return calendar.googleCalendarId.has_value(); });
    setCalendars(remaining);
    QList<CalendarEvent> kept = events();
    kept.removeIf([](const CalendarEvent &event) { return event.googleEventId.has_value(); });
    setEvents(kept);
    clearEventCache();
    // The sign-in answer of a signed-in session no longer applies.
    setErrorMessage(std::nullopt);
    setNeedsGoogleAuth(false);
    loadOfflineCalendar();
    // Sent last, so a listener that reads the state on this signal already finds offline mode, the
    // offline calendar and no leftover error.
    Q_EMIT isSignedInChanged();
}

// --- loading -------------------------------------------------------------------------------------

void CalendarViewModel::loadCalendars()
{
    // One calendar load runs at a time. A call that comes during it sets a flag, not a counter, so
    // three such calls lead to one further load.
    if (m_isLoading) {
        Console::print(
            QStringLiteral("🔍 DEBUG: Already loading calendars, skipping duplicate call"));
        // The load under way may belong to a session that has ended since: this one runs after.
        m_calendarLoadAsked = true;
        return;
    }
    // Set before the task starts, so a second call in the same turn is refused.
    setLoading(true);
    start(runLoadCalendarsInTurn());
}

// Runs one load and then, if another was asked for meanwhile, starts the next. This relies on
// runLoadCalendars clearing the loading flag before each return it makes while the object lives;
// with the flag still set, loadCalendars would refuse the repeat. After the await only self is
// used, as the object may have gone.
QCoro::Task<void> CalendarViewModel::runLoadCalendarsInTurn()
{
    QPointer<CalendarViewModel> self(this);
    auto loading = runLoadCalendars();
    co_await std::move(loading);
    if (self && std::exchange(self->m_calendarLoadAsked, false))
        self->loadCalendars();
}

// Fetches the Google calendars and then the system ones, puts both into the selection, repairs the
// selection and loads the events. A Google failure ends the load and leaves the calendar list as
// it was, while a system failure costs only the system calendars if Google returned some.
QCoro::Task<void> CalendarViewModel::runLoadCalendars()
{
    QPointer<CalendarViewModel> self(this);
    Console::print(QStringLiteral("🔍 DEBUG: Starting calendar load..."));
    const bool signedIn = isSignedIn();
    Console::print(QStringLiteral("🔍 DEBUG: Auth check - isAuthenticated: ")
        + (signedIn ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(", user: ") + (signedIn ? QStringLiteral("present") : QStringLiteral("nil")));
    if (!signedIn) {
        // Signed out the offline calendar is the source; that is no error.
        Console::print(
            QStringLiteral("🔍 DEBUG: Not authenticated - no user or configuration issue"));
        setLoading(false);
        loadOfflineCalendar();
        co_return;
    }
    Console::print(QStringLiteral("🔍 DEBUG: Authentication confirmed"));
    Console::print(QStringLiteral("🔍 DEBUG: Fetching Google calendars..."));
    // Taken before the first await, so that the test after the fetches can tell whether the
    // session that asked is still the current one.
    const int session = m_sessionGeneration;
    QList<Calendar> googleCalendars;
    QList<Calendar> systemCalendars;
    std::optional<QString> failure;
    try {
        googleCalendars = co_await m_googleCalendarService->fetchCalendars();
        if (!self)
            co_return;
        Console::print(QStringLiteral("🔍 DEBUG: Found %1 Google calendars").arg(googleCalendars.size()));
        for (qsizetype i = 0; i < googleCalendars.size(); ++i)
            detail(QStringLiteral("Calendar %1: %2 (ID: %3)")
                       .arg(i + 1)
                       .arg(googleCalendars.at(i).name, googleCalendars.at(i).id));
    } catch (const std::exception &error) {
        // The object can be gone when a fetch throws, just as when it returns, so the check comes
        // before describeGoogleFailure, which is a member.
        if (!self)
            co_return;
        failure = describeGoogleFailure(error);
    }
    if (!failure) {
        Console::print(QStringLiteral("🔍 DEBUG: Fetching local calendars..."));
        try {
            systemCalendars = co_await m_localCalendarService->fetchCalendars();
            if (!self)
                co_return;
            Console::print(
                QStringLiteral("🔍 DEBUG: Found %1 local calendars").arg(systemCalendars.size()));
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            // The Google calendars still count: a refused system store hides only its own.
            Console::print(QStringLiteral("🔍 DEBUG: Local calendars unavailable: ")
                + describe(error));
            // The failure is kept for the end and not shown yet. If Google gave 3 calendars and
            // the system store refused, the 3 are loaded and shown first and the message follows.
            // If Google gave none, there is nothing to go on with and the load ends here.
            failure = QStringLiteral("Failed to load calendars: ") + describe(error);
            systemCalendars.clear();
            if (googleCalendars.isEmpty()) {
                setErrorMessage(failure);
                setLoading(false);
                co_return;
            }
        }
    } else {
        setErrorMessage(failure);
        Console::print(QStringLiteral("🔍 DEBUG: Calendar load failed with error: ") + *failure);
        setLoading(false);
        Console::print(QStringLiteral("🔍 DEBUG: Calendar load completed. Loading: false"));
        co_return;
    }
    // The two tests catch different cases. The generation notices a change of account even though
    // someone is signed in again. isSignedIn notices a sign-out whose queued userDidChange has not
    // run yet, when the generation is still the old one.
    if (session != m_sessionGeneration || !isSignedIn()) {
        // Signed out (or in as someone else) meanwhile: these calendars belong to no one now.
        setLoading(false);
        co_return;
    }
    QList<Calendar> all = googleCalendars;
    all.append(systemCalendars);
    setCalendars(all);
    Console::print(QStringLiteral("🔍 DEBUG: Total calendars loaded: %1").arg(all.size()));

    // Pruning comes after setCalendars, since the selection is measured against the new list, and
    // before the filling, since it can leave the selection empty. If the one selected calendar no
    // longer exists, it is removed here and fillEmptySelection picks another.
    if (const int removed = m_selection->pruneUnknown(); removed > 0)
        Console::print(
            QStringLiteral("🔍 DEBUG: Pruned invalid selections: %1 removed").arg(removed));
    fillEmptySelection(true);

    // The loading flag stays set until the events are in as well, so a loadCalendars call during
    // this wait is put off until the whole load has ended.
    co_await loadEvents();
    if (!self)
        co_return;
    if (failure && session == m_sessionGeneration) {
        // Shown after the event load, which clears messages when it succeeds.
        setErrorMessage(failure);
        setSyncStatus(CalendarSyncStatus::failed(*failure));
    }
    setLoading(false);
    Console::print(QStringLiteral("🔍 DEBUG: Calendar load completed. Loading: false"));
}

// The sign-in text needs both a denied access and a missing token. A denial with a token at hand
// is described like any other failure.
QString CalendarViewModel::describeGoogleFailure(const std::exception &error) const
{
    // Without a Google token the permission text would send the user to the wrong place.
    if (isAccessDenied(error) && !hasAccessToken())
        return QStringLiteral("Please sign in to Google to access your calendars");
    return QStringLiteral("Failed to load calendars: ") + describe(error);
}

// Used by loadEvents when it finds no calendars. It touches neither the loading flag nor the error
// message. Both fetches have to succeed: if either throws, the calendar list and the selection
// stay as they were.
QCoro::Task<void> CalendarViewModel::loadCalendarsQuietly()
{
    QPointer<CalendarViewModel> self(this);
    QList<Calendar> all;
    try {
        QList<Calendar> google = co_await m_googleCalendarService->fetchCalendars();
        if (!self)
            co_return;
        QList<Calendar> system = co_await m_localCalendarService->fetchCalendars();
        if (!self)
            co_return;
        all = google;
        all.append(system);
    } catch (const std::exception &) {
        co_return;
    }
    if (!self || !isSignedIn())
        co_return;
    setCalendars(all);
    fillEmptySelection(false);
}

// An empty choice means the selection was not changed, so the cache still fits it and is kept.
// announce only decides about the log lines; the selection is filled and the cache dropped either
// way.
void CalendarViewModel::fillEmptySelection(bool announce)
{
    const std::optional<CalendarSelection::Choice> choice = m_selection->fillEmpty();
    if (!choice)
        return;
    // The cache was filled for the selection before, as after a toggle.
    clearEventCache();
    if (!announce)
        return;
    Console::print(choice->primary ? QStringLiteral("🔍 DEBUG: Auto-selected primary calendar")
                                   : QStringLiteral("🔍 DEBUG: Auto-selected first calendar"));
    detail(QStringLiteral("Auto-selected calendar: ") + choice->calendar.name);
}

void CalendarViewModel::loadOfflineCalendar()
{
    showOfflineCalendar();
    start(loadOfflineEvents());
}

// Replaces both the calendar list and the selection with the one offline calendar and reads no
// events. The constructor uses just this half, while loadOfflineCalendar adds the event load.
void CalendarViewModel::showOfflineCalendar()
{
    Console::print(QStringLiteral("📱 Loading offline calendar"));
    const Calendar offline = m_localOfflineService->getLocalCalendar();
    setCalendars({offline});
    setSelectedCalendars({offline.id});
}

QCoro::Task<void> CalendarViewModel::loadOfflineEvents()
{
    const Range range = shownSpan();
    auto awaited1 = loadOfflineEvents(range.start, range.end);
    co_await std::move(awaited1);
}

// Nothing is awaited in here, so the task is finished as soon as the call returns. navigated()
// counts on that to have the events in place before the new date is announced.
QCoro::Task<void> CalendarViewModel::loadOfflineEvents(Date from, Date to)
{
    m_localEvents->pickUp();
    const QList<CalendarEvent> stored = m_loader->loadOffline(from, to);
    if (isSignedIn())
        co_return; // signed in meanwhile: the online load owns `events` now
    setEvents(stored);
    Console::print(QStringLiteral("📱 Loaded %1 offline events").arg(stored.size()));
    co_return;
}

void CalendarViewModel::toggleCalendar(const QString &id)
{
    // The cache is checked by range and time, not by selection. Without the clearing below, the
    // reload would return the events of the calendars selected before the toggle.
    m_selection->toggle(id);
    // The cache was filled for the old selection.
    clearEventCache();
    start(reloadShown());
}

bool CalendarViewModel::isCalendarVisible(const QString &id) const
{
    return m_selection->isVisible(id);
}

QCoro::Task<void> CalendarViewModel::loadEvents()
{
    const Range range = shownSpan();
    auto awaited2 = loadEvents(range.start, range.end);
    co_await std::move(awaited2);
}

bool CalendarViewModel::isCacheValid() const
{
    return m_cache.isValid(Clock::now());
}

bool CalendarViewModel::cacheCovers(Date from, Date to) const
{
    return m_cache.covers(from, to, Clock::now());
}

void CalendarViewModel::clearEventCache()
{
    m_cache.clear();
}

// Tries the sources from near to far: signed out the offline store, then the cache if it covers
// the range, then the back ends. The first two end without touching the sync status. A load from
// the back ends stores its result only if the object, the session and its place as the newest load
// still hold when the answer arrives.
QCoro::Task<void> CalendarViewModel::loadEvents(Date from, Date to)
{
    QPointer<CalendarViewModel> self(this);
    // Every load shows the local events as stored now: the other window may have changed them.
    m_localEvents->pickUp();
    if (!isSignedIn()) {
        // Signed out the offline store answers, without a sign-in error.
        auto offline = loadOfflineEvents(from, to);
        co_await std::move(offline);
        co_return;
    }
    if (cacheCovers(from, to)) {
        Console::print(QStringLiteral("📦 Using cached events"));
        setEvents(m_cache.answer(from, to));
        co_return;
    }

    const int session = m_sessionGeneration;
    // Numbers the loads so that the newest wins whatever the order of the answers. If load 4 is
    // waiting when load 5 starts, load 4 finds 4 against 5 on its return and drops its events,
    // even if it comes back last.
    const int load = ++m_loadGeneration;
    setSyncStatus(CalendarSyncStatus::syncing());

    // A view can ask for events before a calendar load has finished, and with an empty list
    // nothing could be chosen below. If the quiet load fails, the list stays empty and the load
    // goes on with no chosen calendars.
    if (calendars().isEmpty()) {
        co_await loadCalendarsQuietly();
        if (!self)
            co_return;
    }

    QList<Calendar> chosen;
    // An id with no matching calendar in the list is left out, so the loader is handed only
    // calendars that are known now.
    for (const QString &id : m_selection->validSelection()) {
        if (const std::optional<Calendar> calendar = m_selection->calendarWithId(id))
            chosen.append(*calendar);
    }
    auto loading = m_loader->load(chosen, m_selection->loadedPrimaryGoogleCalendar(), from, to);
    const CalendarRangeLoader::Outcome outcome = co_await std::move(loading);
    if (!self || outcome.abandoned)
        co_return;
    if (session != m_sessionGeneration || !isSignedIn() || load != m_loadGeneration) {
        // Signed out meanwhile, or a newer load has started: that one decides what is shown.
        co_return;
    }

    // The outcome is given the events shown now, because a calendar that failed keeps its old
    // ones. They have to be read before setEvents replaces them.
    setEvents(outcome.eventsToShow(events()));
    if (outcome.complete) {
        // Only a complete outcome gets here. The cache stores the range that was asked for, so a
        // later request inside it can be answered, and the time at which the answer came, so its
        // age counts from then.
        m_cache.fill(outcome.events, Range {from, to}, Clock::now());
        setSyncStatus(CalendarSyncStatus::completed());
        setErrorMessage(std::nullopt);
        co_return;
    }
    // The calendars that loaded are shown afresh, those that did not keep what they showed; the
    // message names them. Nothing is cached, so the next load asks the failed calendars again.
    setErrorMessage(outcome.errorMessage);
    setSyncStatus(CalendarSyncStatus::failed(outcome.statusMessage));
}

QCoro::Task<void> CalendarViewModel::loadRange(Date from, Date to)
{
    auto awaited5 = loadEvents(from, to);
    co_await std::move(awaited5);
}

// Entry for views that ask for a range of their own. If either end is invalid the call is dropped
// without a load or a report.
void CalendarViewModel::startLoadRange(const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return;
    start(loadRange(Date::fromDateTime(from), Date::fromDateTime(to)));
}

void CalendarViewModel::startLoadEvents()
{
    start(reloadShown());
}

// --- writes --------------------------------------------------------------------------------------

QCoro::Task<bool> CalendarViewModel::createEvent(CalendarEvent event)
{
    // This wrapper and the writes below hand the event to the router and return its answer. After
    // the await they read only their own local result, not a member, so they need no check that
    // the view model still lives.
    auto creation = m_router->createEvent(std::move(event));
    const bool created = co_await std::move(creation);
    co_return created;
}

// Drops the router's result, so a failure reaches the views only through the router's signals,
// such as failed, which sets the error message.
QCoro::Task<void> CalendarViewModel::addEvent(CalendarEvent event)
{
    auto creation = m_router->createEvent(std::move(event));
    co_await std::move(creation);
}

QCoro::Task<bool> CalendarViewModel::updateEvent(
    CalendarEvent event, bool registerUndo, std::optional<CalendarEvent> base)
{
    auto update = m_router->updateEvent(std::move(event), registerUndo, std::move(base));
    const bool updated = co_await std::move(update);
    co_return updated;
}

QCoro::Task<bool> CalendarViewModel::deleteEvent(CalendarEvent event)
{
    auto deletion = m_router->deleteEvent(std::move(event));
    const bool deleted = co_await std::move(deletion);
    co_return deleted;
}

QCoro::Task<bool> CalendarViewModel::moveEvent(CalendarEvent event, Date to)
{
    auto move = m_router->moveEvent(std::move(event), to);
    const bool moved = co_await std::move(move);
    co_return moved;
}

QCoro::Task<bool> CalendarViewModel::resizeEvent(
    CalendarEvent event, Date newStartTime, Date newEndTime)
{
    auto resize = m_router->resizeEvent(std::move(event), newStartTime, newEndTime);
    const bool resized = co_await std::move(resize);
    co_return resized;
}

QCoro::Task<bool> CalendarViewModel::restoreDeletedEvent(CalendarEvent event)
{
    auto restore = m_router->restoreDeletedEvent(std::move(event));
    const bool restored = co_await std::move(restore);
    co_return restored;
}

QCoro::Task<bool> CalendarViewModel::deleteEventWithUndo(CalendarEvent event)
{
    auto deletion = m_router->deleteEventWithUndo(std::move(event));
    const bool deleted = co_await std::move(deletion);
    co_return deleted;
}

// --- task blocks ---------------------------------------------------------------------------------

QCoro::Task<bool> CalendarViewModel::createTaskBlockEvent(
    CalendarEvent event, std::optional<QUuid> taskListId)
{
    // Needed because the event creation can outlast the view model: the answer can still be
    // returned then, but the scheduled tasks can no longer be loaded.
    QPointer<CalendarViewModel> self(this);
    CalendarEvent block = event;
    // metadata is optional and has to hold a value before the inserts below reach through it.
    // Entries the event already had are kept.
    if (!block.metadata)
        block.metadata = QHash<QString, QString> {};
    block.metadata->insert(QStringLiteral("isTaskBlock"), QStringLiteral("true"));
    if (taskListId)
        block.metadata->insert(QStringLiteral("taskListId"), idText(*taskListId));
    if (block.title.isEmpty())
        block.title = QStringLiteral("Task Block");
    // The marks of a local event are removed, since the block goes through createEventAndSync to
    // Google and the system store and is not meant to wait among the local events.
    block.isLocalOnly = false;
    block.needsMigration = false;
    block.localId.reset();
    auto creation = createEventAndSync(block);
    const EventCreationResult result = co_await std::move(creation);
    if (!self)
        co_return result.appleSuccess || result.googleSuccess;
    // One store is enough: if the system store refuses and Google accepts, the block exists and
    // the answer is true. Only when both fail does the call end without reloading the scheduled
    // tasks.
    if (!result.appleSuccess && !result.googleSuccess)
        co_return false;
    // Covers the week of currentDate. A block created in another week gets its tasks when
    // loadScheduledTasks runs with that week current.
    co_await loadScheduledTasks();
    co_return true;
}

QCoro::Task<void> CalendarViewModel::loadScheduledTasks()
{
    // The week of currentDate, whichever day or range the calling view shows.
    for (const Date &day : daysInWeek()) {
        // The service works through the day before the signal for that day goes out. eventsFor
        // reads the index, so the events of the week should be loaded before this runs.
        m_taskSchedulingService->loadAndScheduleTasksForEvents(day, eventsFor(day));
        Q_EMIT scheduledTasksNeeded(m_navigator.inZone(day));
    }
    co_return;
}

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
    auto creation = m_router->createEventAndSync(std::move(event));
    const EventCreationResult result = co_await std::move(creation);
    co_return result;
}

QCoro::Task<void> CalendarViewModel::syncToAllCalendars()
{
    co_await m_sync->syncToAllCalendars();
}

QCoro::Task<void> CalendarViewModel::performFullSync()
{
    co_await m_sync->performFullSync();
}

// --- QML entry points ----------------------------------------------------------------------------

std::optional<CalendarEvent> CalendarViewModel::eventForId(const QString &eventId) const
{
    // A malformed id and an id the index does not know give the same empty answer, so callers have
    // a single failure to handle.
    const std::optional<QUuid> id = parsedUuid(eventId);
    if (!id)
        return std::nullopt;
    return findEvent(*id);
}

QVariant CalendarViewModel::eventById(const QString &eventId) const
{
    return CalendarEventGadget::toVariant(eventForId(eventId));
}

// Makes a draft for the views; nothing is stored or sent until addEvent is called with it. Without
// a valid start the event keeps its default start time.
QVariant CalendarViewModel::newEvent(const QDateTime &start, const QDateTime &end) const
{
    CalendarEvent event;
    event.title = QStringLiteral("New Event");
    if (start.isValid())
        event.startTime = Date::fromDateTime(start);
    // Without a valid end the event lasts 3600 seconds from its start: 14:00 gives 15:00. The
    // start therefore has to be set first.
    event.endTime = end.isValid() ? Date::fromDateTime(end) : event.startTime.addingTimeInterval(3600);
    event.color = ColorTheme::defaultCategoryColorHex();
    return CalendarEventGadget::toVariant(event);
}

// The router's results and those of the QML calls both leave through this signal. A call that
// failed before it had an event reports the null id.
void CalendarViewModel::report(const QString &operation, const QUuid &id, bool success)
{
    Q_EMIT operationFinished(operation, idText(id), success);
}

// Awaits a write that returns a result and reports it under the given name and id. If the write
// throws, no report is sent; the exception goes on to start(), which logs it and sets the error
// message.
void CalendarViewModel::startReported(
    const QString &operation, const QUuid &id, QCoro::Task<bool> &&task)
{
    // The lambda takes all it needs as parameters and captures nothing. Parameters are kept in the
    // coroutine's frame, while captures belong to the lambda object, which is gone after this
    // statement although the coroutine may still be waiting.
    start([](QPointer<CalendarViewModel> self, QString operation, QUuid id,
              QCoro::Task<bool> task) -> QCoro::Task<void> {
        const bool success = co_await std::move(task);
        if (self)
            self->report(operation, id, success);
    }(this, operation, id, std::move(task)));
}

void CalendarViewModel::addEvent(const QVariant &value)
{
    const std::optional<CalendarEvent> event = CalendarEventGadget::fromVariant(value);
    if (!event) {
        report(QStringLiteral("add"), QUuid(), false);
        return;
    }
    startReported(QStringLiteral("add"), event->id, createEvent(*event));
}

void CalendarViewModel::updateEvent(const QVariant &value, bool registerUndo)
{
    const std::optional<CalendarEvent> event = CalendarEventGadget::fromVariant(value);
    // The event has to be in the index as well as readable, so an update for one that has been
    // deleted or is no longer loaded is reported as failed and not sent.
    if (!event || !findEvent(event->id)) {
        report(QStringLiteral("update"), QUuid(), false);
        return;
    }
    startReported(QStringLiteral("update"), event->id, updateEvent(*event, registerUndo));
}

void CalendarViewModel::deleteEvent(const QString &eventId)
{
    // QML passes only the id, and the event sent on is the index's own copy, not one a view may
    // have held since an earlier load. An id that is not loaded is reported as failed.
    const std::optional<CalendarEvent> event = eventForId(eventId);
    if (!event) {
        report(QStringLiteral("delete"), QUuid(), false);
        return;
    }
    startReported(QStringLiteral("delete"), event->id, deleteEvent(*event));
}

void CalendarViewModel::deleteEventWithUndo(const QString &eventId)
{
    const std::optional<CalendarEvent> event = eventForId(eventId);
    if (!event) {
        report(QStringLiteral("delete"), QUuid(), false);
        return;
    }
    // It reports "delete" itself, before the toast is offered.
    start([](QCoro::Task<bool> task) -> QCoro::Task<void> {
        co_await std::move(task);
    }(deleteEventWithUndo(*event)));
}

void CalendarViewModel::moveEvent(const QString &eventId, const QDateTime &to)
{
    const std::optional<CalendarEvent> event = eventForId(eventId);
    // The unknown event and the invalid date share one report, which carries the null id in both
    // cases.
    if (!event || !to.isValid()) {
        report(QStringLiteral("move"), QUuid(), false);
        return;
    }
    startReported(QStringLiteral("move"), event->id, moveEvent(*event, Date::fromDateTime(to)));
}

void CalendarViewModel::resizeEvent(
    const QString &eventId, const QDateTime &newStartTime, const QDateTime &newEndTime)
{
    const std::optional<CalendarEvent> event = eventForId(eventId);
    if (!event || !newStartTime.isValid() || !newEndTime.isValid()) {
        report(QStringLiteral("resize"), QUuid(), false);
        return;
    }
    startReported(QStringLiteral("resize"), event->id,
        resizeEvent(*event, Date::fromDateTime(newStartTime), Date::fromDateTime(newEndTime)));
}

void CalendarViewModel::createTaskBlockEvent(const QVariant &value, const QString &taskListId)
{
    const std::optional<CalendarEvent> event = CalendarEventGadget::fromVariant(value);
    if (!event) {
        report(QStringLiteral("createTaskBlock"), QUuid(), false);
        return;
    }
    // A list id that is empty or unreadable becomes no value, so the block is still created, just
    // without the taskListId entry.
    startReported(QStringLiteral("createTaskBlock"), event->id,
        createTaskBlockEvent(*event, parsedUuid(taskListId)));
}

void CalendarViewModel::startLoadScheduledTasks()
{
    start(loadScheduledTasks());
}

void CalendarViewModel::startSyncToAllCalendars()
{
    // A second request during a sync is dropped without a report, so a view should follow
    // isSyncing and not wait for an answer to each call.
    if (isSyncing())
        return;
    start([](QPointer<CalendarViewModel> self) -> QCoro::Task<void> {
        // The coroutine starts within this call, while the object exists, so self can be used here
        // unchecked. After the await it may be null and has to be tested.
        co_await self->syncToAllCalendars();
        // The sync returns no result, so success is read from the status it left behind: completed
        // counts as success, anything else as failure.
        if (self)
            self->report(QStringLiteral("sync"), QUuid(),
                self->m_syncStatus.kind == CalendarSyncStatus::Kind::completed);
    }(this));
}

void CalendarViewModel::startFullSync()
{
    // Reports under its own name, so views can tell it from a sync to all calendars. Success is
    // read from the status here too, as performFullSync returns nothing.
    start([](QPointer<CalendarViewModel> self) -> QCoro::Task<void> {
        co_await self->performFullSync();
        if (self)
            self->report(QStringLiteral("fullSync"), QUuid(),
                self->m_syncStatus.kind == CalendarSyncStatus::Kind::completed);
    }(this));
}

void CalendarViewModel::undoPendingDeletion()
{
    start(m_undoManager->performUndo());
}

// Takes over coroutines nobody awaits. The task may have finished or may still be waiting when
// this returns, so callers must not rely on its result. A failure is seen in the log and the error
// message, not by the caller.
void CalendarViewModel::start(QCoro::Task<void> &&task)
{
    // Nothing may escape into the event loop: a throw is logged and shown.
    DetachedTask::start(std::move(task), lcData, QStringLiteral("Calendar operation"), this,
        [this](const QString &description) {
            Console::print(QStringLiteral("❌ Calendar operation failed: ") + description);
            setErrorMessage(QStringLiteral("Calendar operation failed: ") + description);
        });
}

