#include "Features/Calendar/CalendarViewModel.h"

#include "Features/Calendar/TaskBlockScheduler.h"

#include "Features/Calendar/CalendarEventListModel.h"
#include "Features/Calendar/CalendarListModel.h"
#include "Features/Calendar/CalendarVisibilityStore.h"
#include "Features/Calendar/EventUndoActions.h"
#include "Features/Calendar/TaskBlockScheduler.h"
#include "Services/AppUndoManager.h"
#include "Services/CalendarError.h"
#include "Services/CalendarMigrationService.h"
#include "Services/CalendarService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleAuthManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Services/PendingLocalEventStore.h"
#include "Services/TaskSchedulingService.h"
#include "Services/TransportError.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorTheme.h"
#include "Utilities/Console.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace {

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

void detail(const QString &line)
{
    qCDebug(lcCalendarDetail).noquote() << logSafeText(line);
}

// The text the user sees for a failed back-end call.
QString describe(const std::exception &error)
{
    if (const auto *calendarError = dynamic_cast<const CalendarError *>(&error))
        return calendarError->errorDescription();
    if (const auto *transport = dynamic_cast<const TransportError *>(&error))
        return transport->localizedDescription();
    return QString::fromUtf8(error.what());
}

bool isCalendarError(const std::exception &error)
{
    return dynamic_cast<const CalendarError *>(&error) != nullptr;
}

bool isAccessDenied(const std::exception &error)
{
    const auto *calendarError = dynamic_cast<const CalendarError *>(&error);
    return calendarError && calendarError->isAccessDenied();
}

QDateTime inZone(Date date, const QTimeZone &zone)
{
    return date.toDateTime().toTimeZone(zone);
}

Date addDays(Date date, int days, const UserCalendar &calendar)
{
    const QDateTime local = inZone(date, calendar.timeZone);
    const QDateTime moved = local.addDays(days);
    return moved.isValid() ? Date::fromDateTime(moved) : date;
}

Date addMonths(Date date, int months, const UserCalendar &calendar)
{
    const QDateTime local = inZone(date, calendar.timeZone);
    const QDateTime moved = local.addMonths(months);
    return moved.isValid() ? Date::fromDateTime(moved) : date;
}

QDate dayOf(Date date, const UserCalendar &calendar)
{
    return inZone(date, calendar.timeZone).date();
}

Date dayStart(const QDate &day, const UserCalendar &calendar, Date fallback)
{
    const QDateTime start = day.startOfDay(calendar.timeZone);
    return start.isValid() ? Date::fromDateTime(start) : fallback;
}

QList<CalendarEvent> sortedByStart(QList<CalendarEvent> events)
{
    std::stable_sort(events.begin(), events.end(),
        [](const CalendarEvent &a, const CalendarEvent &b) { return a.startTime < b.startTime; });
    return events;
}

bool overlapsOrStartsIn(const CalendarEvent &event, Date from, Date to)
{
    if (event.startTime >= from && event.startTime <= to)
        return true;
    return event.startTime < to && event.endTime > from;
}

std::optional<QUuid> parsedUuid(const QString &text)
{
    const QUuid id = QUuid::fromString(text.trimmed());
    if (id.isNull())
        return std::nullopt;
    return id;
}

QVariantList dateList(const QList<Date> &dates, const QTimeZone &zone)
{
    QVariantList list;
    list.reserve(dates.size());
    for (const Date &date : dates)
        list.append(inZone(date, zone));
    return list;
}

// The local events as their file holds them, and which of them a sync has written to the
// system store already.
struct StoredLocalEvents
{
    QList<CalendarEvent> events;
    QSet<QUuid> writtenToSystemStore;
};

StoredLocalEvents fromEntries(const QList<PendingLocalEventStore::Entry> &entries)
{
    StoredLocalEvents stored;
    stored.events.reserve(entries.size());
    for (const PendingLocalEventStore::Entry &entry : entries) {
        stored.events.append(entry.event);
        if (entry.writtenToSystemCalendar)
            stored.writtenToSystemStore.insert(entry.event.id);
    }
    return stored;
}

} // namespace

// --- construction --------------------------------------------------------------------------------

CalendarViewModel::CalendarViewModel(QObject *parent) : CalendarViewModel(Dependencies {}, parent)
{ }

CalendarViewModel::CalendarViewModel(GoogleAuthManager *authManager, QObject *parent)
    : CalendarViewModel(
        Dependencies {authManager, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, {}},
        parent)
{ }

CalendarViewModel::CalendarViewModel(Dependencies dependencies, QObject *parent)
    : CalendarEventOperations(parent), m_dependencies(std::move(dependencies))
{
    m_authManager = m_dependencies.authManager ? m_dependencies.authManager
                                               : &GoogleAuthManager::shared();
    m_calendar = m_dependencies.calendar.value_or(UserCalendar::current());
    m_googleCalendarService = m_dependencies.googleCalendarService
        ? m_dependencies.googleCalendarService
        : new GoogleCalendarService();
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
    m_visibilityStore = m_dependencies.visibilityStore ? m_dependencies.visibilityStore
                                                       : &CalendarVisibilityStore::shared();
    m_undoManager
        = m_dependencies.undoManager ? m_dependencies.undoManager : &CalendarUndoManager::shared();

    m_taskSchedulingService = new TaskSchedulingService(this);
    QPointer<CalendarViewModel> guarded(this);
    m_taskSchedulingService->setOwnEventRule([guarded](const CalendarEvent &event) {
        return guarded && guarded->isOwnEvent(event);
    });
    m_taskBlocks = new TaskBlockScheduler(this);
    m_taskBlocks->setCalendarViewModel(this);

    m_eventsModel = new CalendarEventListModel(this);
    m_localEventsModel = new CalendarEventListModel(this);
    m_shownEventsModel = new CalendarEventListModel(this);
    m_calendarsModel = new CalendarListModel(this);

    // Events made before the last quit and not synced since.
    m_localEventStore = std::make_unique<PendingLocalEventStore>(
        m_dependencies.localEventsFolder.value_or(AppPaths::applicationSupportDirectory()));
    StoredLocalEvents stored = fromEntries(m_localEventStore->load());
    if (!stored.events.isEmpty())
        Console::print(
            QStringLiteral("📝 Loaded %1 local events (not yet synced)").arg(stored.events.size()));
    showStoredLocalEvents(std::move(stored.events), std::move(stored.writtenToSystemStore));

    m_currentDate = Clock::now();
    m_selectedDate = Clock::now();

    m_selectedCalendars = m_visibilityStore->visibleIDs();
    m_calendarsModel->setVisibleIDs(m_selectedCalendars);

    m_refreshTimer = new ClockTimer(this);
    m_refreshTimer->setInterval(refreshInterval);
    connect(m_refreshTimer, &ClockTimer::timeout, this, &CalendarViewModel::refresh);
    m_refreshTimer->start();

    if (m_authManager) {
        // Delivered on a later turn of the main loop, like every other session observer.
        connect(m_authManager, &GoogleAuthManager::userChanged, this,
            &CalendarViewModel::userDidChange, Qt::QueuedConnection);
    }
    if (isSignedIn()) {
        loadCalendars();
    } else {
        setOfflineMode(true);
        loadOfflineCalendar();
    }
}

CalendarViewModel::~CalendarViewModel() = default;

// --- published state -----------------------------------------------------------------------------

const QList<CalendarEvent> &CalendarViewModel::events() const
{
    return m_eventsModel->events();
}

const QList<CalendarEvent> &CalendarViewModel::localEvents() const
{
    return m_localEventsModel->events();
}

const QList<Calendar> &CalendarViewModel::calendars() const
{
    return m_calendarsModel->calendars();
}

void CalendarViewModel::setSelectedCalendars(const QSet<QString> &ids)
{
    m_selectedCalendars = ids;
    m_calendarsModel->setVisibleIDs(m_selectedCalendars);
    // Every assignment is remembered, also an unchanged one.
    m_visibilityStore->setVisibleIDs(m_selectedCalendars);
    Q_EMIT selectedCalendarsChanged();
}

void CalendarViewModel::setCurrentDate(Date date)
{
    m_currentDate = date;
    Q_EMIT currentDateChanged();
}

void CalendarViewModel::setSelectedDate(Date date)
{
    m_selectedDate = date;
    Q_EMIT selectedDateChanged();
}

bool CalendarViewModel::isSignedIn() const
{
    return m_authManager && m_authManager->isSignedIn();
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
    return m_calendarsModel->count();
}

bool CalendarViewModel::hasRefreshTimer() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

void CalendarViewModel::setEvents(QList<CalendarEvent> events)
{
    m_eventsModel->setEvents(events);
    QList<CalendarEvent> shown = m_eventsModel->events();
    shown.append(m_localEventsModel->events());
    m_shownEventsModel->setEvents(shown);
    Q_EMIT eventsChanged();
    bumpRevision();
}

void CalendarViewModel::setLocalEvents(QList<CalendarEvent> events)
{
    m_localEventsModel->setEvents(events);
    QList<CalendarEvent> shown = m_eventsModel->events();
    shown.append(m_localEventsModel->events());
    m_shownEventsModel->setEvents(shown);
    Q_EMIT localEventsChanged();
    bumpRevision();
}

void CalendarViewModel::showStoredLocalEvents(
    QList<CalendarEvent> events, QSet<QUuid> writtenToSystemStore)
{
    m_writtenToSystemStore = std::move(writtenToSystemStore);
    if (events == localEvents())
        return;
    setLocalEvents(std::move(events));
}

void CalendarViewModel::commitLocalEvents(const QList<CalendarEvent> &events)
{
    QList<PendingLocalEventStore::Entry> entries;
    entries.reserve(events.size());
    for (const CalendarEvent &event : events)
        entries.append({event, m_writtenToSystemStore.contains(event.id)});
    StoredLocalEvents stored = fromEntries(m_localEventStore->save(entries));
    // Always published: the caller's change is the news, even when the merged list equals it.
    m_writtenToSystemStore = std::move(stored.writtenToSystemStore);
    setLocalEvents(std::move(stored.events));
}

void CalendarViewModel::pickUpStoredLocalEvents()
{
    if (!m_localEventStore->hasChangedSinceSeen())
        return;
    StoredLocalEvents stored = fromEntries(m_localEventStore->load());
    showStoredLocalEvents(std::move(stored.events), std::move(stored.writtenToSystemStore));
}

void CalendarViewModel::setCalendars(QList<Calendar> calendars)
{
    m_calendarsModel->setCalendars(calendars);
    Q_EMIT calendarsChanged();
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

void CalendarViewModel::setSyncing(bool syncing)
{
    if (m_isSyncing == syncing)
        return;
    m_isSyncing = syncing;
    Q_EMIT isSyncingChanged();
}

void CalendarViewModel::bumpRevision()
{
    ++m_eventsRevision;
    Q_EMIT eventsRevisionChanged();
}

QStringList CalendarViewModel::selectedCalendarList() const
{
    QStringList list(m_selectedCalendars.cbegin(), m_selectedCalendars.cend());
    list.sort();
    return list;
}

QDateTime CalendarViewModel::currentDateTime() const
{
    return inZone(m_currentDate, m_calendar.timeZone);
}

void CalendarViewModel::setCurrentDateTime(const QDateTime &date)
{
    if (date.isValid())
        setCurrentDate(Date::fromDateTime(date));
}

QDateTime CalendarViewModel::selectedDateTime() const
{
    return inZone(m_selectedDate, m_calendar.timeZone);
}

void CalendarViewModel::setSelectedDateTime(const QDateTime &date)
{
    if (date.isValid())
        setSelectedDate(Date::fromDateTime(date));
}

CalendarViewModel::SyncState CalendarViewModel::syncState() const
{
    switch (m_syncStatus.kind) {
    case CalendarSyncStatus::Kind::idle: return SyncState::idle;
    case CalendarSyncStatus::Kind::syncing: return SyncState::syncing;
    case CalendarSyncStatus::Kind::completed: return SyncState::completed;
    case CalendarSyncStatus::Kind::failed: return SyncState::failed;
    }
    return SyncState::idle;
}

QString CalendarViewModel::syncStatusMessage() const
{
    return m_syncStatus.kind == CalendarSyncStatus::Kind::failed ? m_syncStatus.message
                                                                  : QString();
}

// --- date ranges ---------------------------------------------------------------------------------

CalendarViewModel::Range CalendarViewModel::weekRange() const
{
    const Date start = startOfWeek(m_currentDate, m_calendar);
    const QDate firstDay = dayOf(start, m_calendar);
    return {start, dayStart(firstDay.addDays(7), m_calendar, start)};
}

QList<Date> CalendarViewModel::daysInWeek() const
{
    const QDate firstDay = dayOf(startOfWeek(m_currentDate, m_calendar), m_calendar);
    QList<Date> days;
    for (int offset = 0; offset < 7; ++offset) {
        const QDateTime start = firstDay.addDays(offset).startOfDay(m_calendar.timeZone);
        if (start.isValid())
            days.append(Date::fromDateTime(start));
    }
    return days;
}

QList<Date> CalendarViewModel::daysInMonth() const
{
    const QDate first = dayOf(startOfMonth(m_currentDate, m_calendar), m_calendar);
    QList<Date> days;
    if (!first.isValid())
        return days;
    for (QDate day = first; day.month() == first.month(); day = day.addDays(1)) {
        const QDateTime start = day.startOfDay(m_calendar.timeZone);
        if (!start.isValid())
            break;
        days.append(Date::fromDateTime(start));
    }
    return days;
}

QList<Date> CalendarViewModel::monthGridDays() const
{
    const QDate first = dayOf(startOfMonth(m_currentDate, m_calendar), m_calendar);
    QList<Date> days;
    if (!first.isValid())
        return days;
    const int firstWeekday = int(m_calendar.firstDayOfWeek);
    const int lead = (first.dayOfWeek() - firstWeekday + 7) % 7;
    const QDate last = first.addDays(first.daysInMonth() - 1);
    const int lastWeekday = (firstWeekday + 5) % 7 + 1;
    const int trail = (lastWeekday - last.dayOfWeek() + 7) % 7;
    for (QDate day = first.addDays(-lead); day <= last.addDays(trail); day = day.addDays(1)) {
        const QDateTime start = day.startOfDay(m_calendar.timeZone);
        if (start.isValid())
            days.append(Date::fromDateTime(start));
    }
    return days;
}

QString CalendarViewModel::currentMonthYear() const
{
    return QLocale().toString(inZone(m_currentDate, m_calendar.timeZone).date(),
        QStringLiteral("MMMM yyyy"));
}

QString CalendarViewModel::weekTitle() const
{
    const QDate first = dayOf(startOfWeek(m_currentDate, m_calendar), m_calendar);
    const QLocale locale;
    return QStringLiteral("Week of ") + locale.toString(first, QStringLiteral("MMM d"))
        + QStringLiteral("-") + locale.toString(first.addDays(6), QStringLiteral("MMM d"));
}

QDateTime CalendarViewModel::today() const
{
    return inZone(Clock::now(), m_calendar.timeZone);
}

int CalendarViewModel::pendingUploadCount() const
{
    return int(localEvents().size() + m_localOfflineService->getEventsForMigration().size());
}

QDateTime CalendarViewModel::weekStart() const
{
    return inZone(weekRange().start, m_calendar.timeZone);
}

QDateTime CalendarViewModel::weekEnd() const
{
    return inZone(weekRange().end, m_calendar.timeZone);
}

QVariantList CalendarViewModel::daysInWeekList() const
{
    return dateList(daysInWeek(), m_calendar.timeZone);
}

QVariantList CalendarViewModel::daysInMonthList() const
{
    return dateList(daysInMonth(), m_calendar.timeZone);
}

QVariantList CalendarViewModel::monthGridDaysList() const
{
    return dateList(monthGridDays(), m_calendar.timeZone);
}

CalendarViewModel::Range CalendarViewModel::shownSpan() const
{
    // The weeks of the month grid around currentDate: they hold the shown week as well, so
    // the week page and the month grid are served by one load.
    const QList<Date> grid = monthGridDays();
    if (grid.isEmpty())
        return weekRange();
    const Date end = dayStart(dayOf(grid.last(), m_calendar).addDays(1), m_calendar, grid.last());
    Range range {grid.first(), end};
    const Range week = weekRange();
    range.start = std::min(range.start, week.start);
    range.end = std::max(range.end, week.end);
    return range;
}

// --- per-day queries -----------------------------------------------------------------------------

QList<CalendarEvent> CalendarViewModel::eventsFor(Date date) const
{
    const QDate day = dayOf(date, m_calendar);
    QList<CalendarEvent> result;
    for (const CalendarEvent &event : m_shownEventsModel->events()) {
        if (dayOf(event.startTime, m_calendar) == day)
            result.append(event);
    }
    return result;
}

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
    QList<CalendarEvent> result;
    for (const CalendarEvent &event : m_shownEventsModel->events()) {
        if (event.startTime >= from && event.startTime < to)
            result.append(event);
    }
    return result;
}

std::optional<CalendarEvent> CalendarViewModel::findEvent(const QUuid &id) const
{
    for (const CalendarEvent &event : m_eventsModel->events()) {
        if (event.id == id)
            return event;
    }
    for (const CalendarEvent &event : m_localEventsModel->events()) {
        if (event.id == id)
            return event;
    }
    return std::nullopt;
}

// --- navigation ----------------------------------------------------------------------------------

void CalendarViewModel::previousWeek()
{
    setCurrentDate(addDays(m_currentDate, -7, m_calendar));
    start(reloadShown());
}

void CalendarViewModel::nextWeek()
{
    setCurrentDate(addDays(m_currentDate, 7, m_calendar));
    start(reloadShown());
}

void CalendarViewModel::previousMonth()
{
    setCurrentDate(addMonths(m_currentDate, -1, m_calendar));
    start(reloadShown());
}

void CalendarViewModel::nextMonth()
{
    setCurrentDate(addMonths(m_currentDate, 1, m_calendar));
    start(reloadShown());
}

void CalendarViewModel::goToToday()
{
    setCurrentDate(Clock::now());
    start(reloadShown());
}

QCoro::Task<void> CalendarViewModel::reloadShown()
{
    if (isSignedIn())
        co_await loadEvents();
    else
        co_await loadOfflineEvents();
}

void CalendarViewModel::refresh()
{
    clearEventCache();
    start(reloadShown());
}

// --- session -------------------------------------------------------------------------------------

void CalendarViewModel::userDidChange()
{
    // A load started for the previous session must not store what it brings back.
    ++m_sessionGeneration;
    if (isSignedIn()) {
        Console::print(QStringLiteral("🔄 User signed in - reloading calendars"));
        setOfflineMode(false);
        clearEventCache();
        loadCalendars();
        Q_EMIT isSignedInChanged();
        return;
    }
    Console::print(QStringLiteral("🔄 User signed out - switching to offline mode"));
    setOfflineMode(true);
    QList<Calendar> remaining = calendars();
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
    Q_EMIT isSignedInChanged();
}

// --- loading -------------------------------------------------------------------------------------

void CalendarViewModel::loadCalendars()
{
    if (m_isLoading) {
        Console::print(
            QStringLiteral("🔍 DEBUG: Already loading calendars, skipping duplicate call"));
        return;
    }
    // Set before the task starts, so a second call in the same turn is refused.
    setLoading(true);
    start(runLoadCalendars());
}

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
    if (session != m_sessionGeneration || !isSignedIn()) {
        // Signed out (or in as someone else) meanwhile: these calendars belong to no one now.
        setLoading(false);
        co_return;
    }
    QList<Calendar> all = googleCalendars;
    all.append(systemCalendars);
    setCalendars(all);
    Console::print(QStringLiteral("🔍 DEBUG: Total calendars loaded: %1").arg(all.size()));

    QSet<QString> known;
    for (const Calendar &calendar : all)
        known.insert(calendar.id);
    const QSet<QString> before = m_selectedCalendars;
    const QSet<QString> pruned = before & known;
    setSelectedCalendars(pruned);
    if (pruned != before)
        Console::print(QStringLiteral("🔍 DEBUG: Pruned invalid selections: %1 removed")
                .arg(before.size() - pruned.size()));
    fillEmptySelection(true);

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

QString CalendarViewModel::describeGoogleFailure(const std::exception &error) const
{
    // Without a Google token the permission text would send the user to the wrong place.
    if (isAccessDenied(error) && !(m_authManager && m_authManager->accessToken()))
        return QStringLiteral("Please sign in to Google to access your calendars");
    return QStringLiteral("Failed to load calendars: ") + describe(error);
}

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

void CalendarViewModel::fillEmptySelection(bool announce)
{
    if (!m_selectedCalendars.isEmpty() || calendars().isEmpty())
        return;
    const Calendar *chosen = nullptr;
    for (const Calendar &calendar : calendars()) {
        if (calendar.isPrimary) {
            chosen = &calendar;
            break;
        }
    }
    const bool primary = chosen != nullptr;
    if (!chosen)
        chosen = &calendars().first();
    const QString id = chosen->id;
    if (announce) {
        Console::print(primary ? QStringLiteral("🔍 DEBUG: Auto-selected primary calendar")
                               : QStringLiteral("🔍 DEBUG: Auto-selected first calendar"));
        detail(QStringLiteral("Auto-selected calendar: ") + chosen->name);
    }
    QSet<QString> selection = m_selectedCalendars;
    selection.insert(id);
    setSelectedCalendars(selection);
}

void CalendarViewModel::loadOfflineCalendar()
{
    Console::print(QStringLiteral("📱 Loading offline calendar"));
    const Calendar offline = m_localOfflineService->getLocalCalendar();
    setCalendars({offline});
    setSelectedCalendars({offline.id});
    start(loadOfflineEvents());
}

QCoro::Task<void> CalendarViewModel::loadOfflineEvents()
{
    const Range range = shownSpan();
    auto awaited1 = loadOfflineEvents(range.start, range.end);
    co_await std::move(awaited1);
}

QCoro::Task<void> CalendarViewModel::loadOfflineEvents(Date from, Date to)
{
    pickUpStoredLocalEvents();
    const QList<CalendarEvent> stored
        = m_localOfflineService->storage().getLocalEvents(from, to);
    if (isSignedIn())
        co_return; // signed in meanwhile: the online load owns `events` now
    setEvents(sortedByStart(stored));
    Console::print(QStringLiteral("📱 Loaded %1 offline events").arg(stored.size()));
    co_return;
}

void CalendarViewModel::toggleCalendar(const QString &id)
{
    QSet<QString> selection = m_selectedCalendars;
    if (selection.contains(id))
        selection.remove(id);
    else
        selection.insert(id);
    setSelectedCalendars(selection);
    // The cache was filled for the old selection.
    clearEventCache();
    start(reloadShown());
}

bool CalendarViewModel::isCalendarVisible(const QString &id) const
{
    return m_selectedCalendars.contains(id);
}

QCoro::Task<void> CalendarViewModel::loadEvents()
{
    const Range range = shownSpan();
    auto awaited2 = loadEvents(range.start, range.end);
    co_await std::move(awaited2);
}

bool CalendarViewModel::isCacheValid() const
{
    return m_cacheExpirationDate && Clock::now() < *m_cacheExpirationDate && m_cacheRange;
}

bool CalendarViewModel::cacheCovers(Date from, Date to) const
{
    return isCacheValid() && m_cacheRange->start <= from && to <= m_cacheRange->end;
}

void CalendarViewModel::clearEventCache()
{
    m_eventCache.clear();
    m_eventCacheOrder.clear();
    m_cacheExpirationDate.reset();
    m_cacheRange.reset();
}

QCoro::Task<void> CalendarViewModel::loadEvents(Date from, Date to)
{
    QPointer<CalendarViewModel> self(this);
    // Every load shows the local events as stored now: the other window may have changed them.
    pickUpStoredLocalEvents();
    if (!isSignedIn()) {
        // Signed out the offline store answers, without a sign-in error.
        auto awaited3 = loadOfflineEvents(from, to);
        co_await std::move(awaited3);
        co_return;
    }
    if (cacheCovers(from, to)) {
        Console::print(QStringLiteral("📦 Using cached events"));
        QList<CalendarEvent> cached;
        for (const QUuid &id : std::as_const(m_eventCacheOrder)) {
            const CalendarEvent &event = m_eventCache[id];
            if (overlapsOrStartsIn(event, from, to))
                cached.append(event);
        }
        setEvents(sortedByStart(cached));
        co_return;
    }

    const int session = m_sessionGeneration;
    const int load = ++m_loadGeneration;
    setSyncStatus(CalendarSyncStatus::syncing());

    if (calendars().isEmpty()) {
        co_await loadCalendarsQuietly();
        if (!self)
            co_return;
    }

    QStringList validSelection;
    for (const QString &id : selectedCalendarList()) {
        if (std::any_of(calendars().cbegin(), calendars().cend(),
                [&id](const Calendar &calendar) { return calendar.id == id; }))
            validSelection.append(id);
    }

    QList<CalendarEvent> fetched;
    QStringList failures;
    std::optional<QString> firstError;
    bool transportOnly = true;
    bool anyFailure = false;
    std::optional<QList<CalendarEvent>> systemEvents;

    // The calendars whose fetch failed; empty while only "primary" was asked.
    QSet<QString> failedCalendars;
    const auto recordFailure = [&](const QString &name, const std::exception &error) {
        anyFailure = true;
        const QString description = isAccessDenied(error)
                && !(m_authManager && m_authManager->accessToken())
            ? QStringLiteral("Please sign in to Google to access your calendar events")
            : describe(error);
        if (isCalendarError(error))
            transportOnly = false;
        failures.append(name.isEmpty() ? description : name + QStringLiteral(": ") + description);
        if (!firstError)
            firstError = description;
    };

    if (validSelection.isEmpty()) {
        try {
            const QString primaryId = loadedPrimaryGoogleCalendar();
            auto fetch = m_googleCalendarService->fetchEvents(primaryId, from, to);
            QList<CalendarEvent> primary = co_await std::move(fetch);
            if (!self)
                co_return;
            fetched.append(primary);
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            recordFailure(QString(), error);
        }
    } else {
        for (const QString &id : std::as_const(validSelection)) {
            const auto found = std::find_if(calendars().cbegin(), calendars().cend(),
                [&id](const Calendar &calendar) { return calendar.id == id; });
            if (found == calendars().cend())
                continue;
            const Calendar calendar = *found;
            try {
                if (calendar.googleCalendarId) {
                    const QString googleId = *calendar.googleCalendarId;
                    auto fetch = m_googleCalendarService->fetchEvents(googleId, from, to);
                    QList<CalendarEvent> list = co_await std::move(fetch);
                    if (!self)
                        co_return;
                    fetched.append(list);
                } else {
                    // One store query serves every selected system calendar of this load.
                    if (!systemEvents) {
                        auto fetch = m_localCalendarService->getEventsForDateRange(from, to);
                        QList<CalendarEvent> list = co_await std::move(fetch);
                        if (!self)
                            co_return;
                        systemEvents = std::move(list);
                    }
                    for (const CalendarEvent &event : std::as_const(*systemEvents)) {
                        if (event.calendarId == calendar.id)
                            fetched.append(event);
                    }
                }
            } catch (const std::exception &error) {
                if (!self)
                    co_return;
                failedCalendars.insert(calendar.id);
                recordFailure(calendar.name, error);
            }
        }
    }

    if (session != m_sessionGeneration || !isSignedIn() || load != m_loadGeneration) {
        // Signed out meanwhile, or a newer load has started: that one decides what is shown.
        co_return;
    }

    if (!anyFailure) {
        setEvents(sortedByStart(fetched));
        m_eventCache.clear();
        m_eventCacheOrder.clear();
        for (const CalendarEvent &event : std::as_const(fetched)) {
            if (!m_eventCache.contains(event.id))
                m_eventCacheOrder.append(event.id);
            m_eventCache.insert(event.id, event);
        }
        m_cacheExpirationDate = Clock::now().addingTimeInterval(cacheExpirationInterval);
        m_cacheRange = Range {from, to};
        setSyncStatus(CalendarSyncStatus::completed());
        setErrorMessage(std::nullopt);
        co_return;
    }
    // The calendars that loaded are shown afresh; a calendar that failed keeps the events it
    // showed, so a failed reload never blanks the screen. The message names what failed.
    // Nothing is cached, so the next load asks the failed calendars again.
    QList<CalendarEvent> shown = fetched;
    for (const CalendarEvent &event : events()) {
        if (validSelection.isEmpty()
            || (event.calendarId && failedCalendars.contains(*event.calendarId)))
            shown.append(event);
    }
    setEvents(sortedByStart(shown));
    QString message;
    if (failures.size() == 1 && validSelection.size() <= 1) {
        message = transportOnly ? QStringLiteral("Failed to load events: ") + *firstError
                                : *firstError;
    } else if (failures.size() == validSelection.size()) {
        message = QStringLiteral("No calendar could be loaded: ")
            + failures.join(QStringLiteral("; "));
    } else {
        message = QStringLiteral("Some calendars could not be loaded: ")
            + failures.join(QStringLiteral("; "));
    }
    setErrorMessage(message);
    setSyncStatus(CalendarSyncStatus::failed(transportOnly ? *firstError : message));
}

QCoro::Task<void> CalendarViewModel::loadRange(Date from, Date to)
{
    auto awaited5 = loadEvents(from, to);
    co_await std::move(awaited5);
}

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
    CalendarEvent local = event;
    local.googleEventId.reset();
    local.calendarId = localCalendarIdentifier();
    local.created = Clock::now();
    local.updated = Clock::now();
    local.etag.reset();
    local.metadata.reset();
    local.isLocalOnly = false;
    local.needsMigration = false;
    local.localId.reset();
    QList<CalendarEvent> list = localEvents();
    list.append(local);
    commitLocalEvents(list);
    Console::print(QStringLiteral("📝 Created local event (not yet synced)"));
    detail(QStringLiteral("Created local event: ") + local.title);
    EventUndoActions::registerEventCreation(local, this);
    co_return true;
}

QCoro::Task<void> CalendarViewModel::addEvent(CalendarEvent event)
{
    auto awaited6 = createEvent(std::move(event));
    co_await std::move(awaited6);
}

std::optional<Calendar> CalendarViewModel::calendarWithId(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    for (const Calendar &calendar : calendars()) {
        if (calendar.id == *id)
            return calendar;
    }
    return std::nullopt;
}

QCoro::Task<bool> CalendarViewModel::updateEvent(CalendarEvent event, bool registerUndo)
{
    QPointer<CalendarViewModel> self(this);
    // A local event is changed as stored now, so one the other window made is found too.
    if (event.calendarId == localCalendarIdentifier())
        pickUpStoredLocalEvents();
    const std::optional<CalendarEvent> oldCopy = findEvent(event.id);

    if (event.calendarId == localCalendarIdentifier()) {
        // Not uploaded yet: the change is made where the event lives, in the local events.
        QList<CalendarEvent> list = localEvents();
        const auto found = std::find_if(list.begin(), list.end(),
            [&event](const CalendarEvent &local) { return local.id == event.id; });
        if (found == list.end())
            co_return false;
        event.updated = Clock::now();
        *found = event;
        commitLocalEvents(list);
        m_taskBlocks->eventChanged(oldCopy, event);
        if (registerUndo && oldCopy)
            EventUndoActions::registerEventUpdate(*oldCopy, event, this);
        co_return true;
    }

    if (!isSignedIn()) {
        auto awaited7 = m_localOfflineService->updateLocalEvent(event);
        const bool updated = co_await std::move(awaited7);
        if (!self || !updated)
            co_return false;
        co_await loadOfflineEvents();
        if (!self)
            co_return true;
        m_taskBlocks->eventChanged(oldCopy, event);
        if (registerUndo && oldCopy)
            EventUndoActions::registerEventUpdate(*oldCopy, event, this);
        co_return true;
    }

    const std::optional<Calendar> calendar = calendarWithId(event.calendarId);
    if (!calendar)
        co_return false;
    bool updated = false;
    try {
        if (calendar->googleCalendarId) {
            const QString calendarId = *event.calendarId;
            auto update = m_googleCalendarService->updateEvent(event, calendarId);
            updated = co_await std::move(update);
        } else {
            auto update = m_localCalendarService->updateEvent(event);
            updated = co_await std::move(update);
        }
    } catch (const std::exception &error) {
        if (self)
            setErrorMessage(QStringLiteral("Failed to update event: ") + describe(error));
        co_return false;
    }
    if (!self || !updated)
        co_return false;
    clearEventCache();
    co_await loadEvents();
    if (!self)
        co_return true;
    m_taskBlocks->eventChanged(oldCopy, event);
    if (registerUndo && oldCopy)
        EventUndoActions::registerEventUpdate(*oldCopy, event, this);
    co_return true;
}

QCoro::Task<bool> CalendarViewModel::deleteEvent(CalendarEvent event)
{
    auto awaited8 = performDeletion(event);
    const bool deleted = co_await std::move(awaited8);
    if (deleted)
        EventUndoActions::registerEventDeletion(event, this);
    co_return deleted;
}

QCoro::Task<bool> CalendarViewModel::performDeletion(CalendarEvent event)
{
    QPointer<CalendarViewModel> self(this);
    // An event brought back by an undo lives under a new identity in its back end.
    if (const auto restored = m_restoredCopies.constFind(event.id);
        restored != m_restoredCopies.cend()) {
        const CalendarEvent current = restored.value();
        m_restoredCopies.remove(event.id);
        auto awaited9 = performDeletion(current);
        const bool deleted = co_await std::move(awaited9);
        co_return deleted;
    }

    if (event.calendarId == localCalendarIdentifier()) {
        pickUpStoredLocalEvents();
        QList<CalendarEvent> list = localEvents();
        const qsizetype removed = list.removeIf(
            [&event](const CalendarEvent &local) { return local.id == event.id; });
        if (removed == 0)
            co_return false;
        m_eventCache.remove(event.id);
        m_writtenToSystemStore.remove(event.id);
        commitLocalEvents(list);
        co_return true;
    }

    if (!isSignedIn()) {
        auto awaited10 = m_localOfflineService->deleteLocalEvent(event);
        const bool deleted = co_await std::move(awaited10);
        if (!self || !deleted)
            co_return false;
        co_await loadOfflineEvents();
        co_return true;
    }

    m_eventCache.remove(event.id);
    bool deleted = false;
    bool fromGoogle = false;
    try {
        if (event.googleEventId) {
            fromGoogle = true;
            const std::optional<Calendar> calendar = calendarWithId(event.calendarId);
            const QString target = calendar && calendar->googleCalendarId
                ? *calendar->googleCalendarId
                : loadedPrimaryGoogleCalendar();
            auto awaited11 = m_googleCalendarService->deleteEvent(event, target);
            deleted = co_await std::move(awaited11);
        } else if (event.calendarId) {
            auto awaited12 = m_localCalendarService->deleteEvent(event);
            deleted = co_await std::move(awaited12);
        } else {
            co_return false;
        }
    } catch (const std::exception &error) {
        if (self) {
            setErrorMessage(QStringLiteral("Failed to delete event: ") + describe(error));
            Console::print(QStringLiteral("❌ Delete event error: ") + describe(error));
        }
        co_return false;
    }
    if (!self || !deleted)
        co_return false;
    Console::print(fromGoogle
            ? QStringLiteral("✅ Successfully deleted event from Google Calendar")
            : QStringLiteral("✅ Successfully deleted event from Apple Calendar"));
    clearEventCache();
    co_await loadEvents();
    co_return true;
}

QCoro::Task<bool> CalendarViewModel::moveEvent(CalendarEvent event, Date to)
{
    QPointer<CalendarViewModel> self(this);
    const Date oldStart = event.startTime;
    const Date oldEnd = event.endTime;
    const double length = oldEnd.timeIntervalSince(oldStart);
    const Date newStart = roundedToNearest(to, 15, RoundingRule::down, m_calendar);
    // The length is kept exactly: only the start snaps to the grid.
    const Date newEnd = newStart.addingTimeInterval(std::max(length, 0.0));
    CalendarEvent moved = event;
    moved.startTime = newStart;
    moved.endTime = newEnd;
    moved.isLocalOnly = false;
    moved.needsMigration = false;
    moved.localId.reset();
    if (event.calendarId == LocalCalendarServiceOffline::calendarIdentifier()) {
        // The offline store's own bookkeeping stays with its events.
        moved.isLocalOnly = event.isLocalOnly;
        moved.needsMigration = event.needsMigration;
        moved.localId = event.localId;
    }
    auto awaited13 = updateEvent(moved, false);
    const bool updated = co_await std::move(awaited13);
    if (!self || !updated)
        co_return false;
    EventUndoActions::registerEventMove(event, oldStart, oldEnd, newStart, newEnd, this);
    co_return true;
}

QCoro::Task<bool> CalendarViewModel::resizeEvent(
    CalendarEvent event, Date newStartTime, Date newEndTime)
{
    QPointer<CalendarViewModel> self(this);
    const Date oldStart = event.startTime;
    const Date oldEnd = event.endTime;
    const Date newStart = roundedToNearest(newStartTime, 15, RoundingRule::down, m_calendar);
    Date newEnd = roundedToNearest(newEndTime, 15, RoundingRule::up, m_calendar);
    if (newEnd < newStart.addingTimeInterval(minimumEventLength))
        newEnd = newStart.addingTimeInterval(minimumEventLength);
    CalendarEvent resized = event;
    resized.startTime = newStart;
    resized.endTime = newEnd;
    resized.isLocalOnly = false;
    resized.needsMigration = false;
    resized.localId.reset();
    if (event.calendarId == LocalCalendarServiceOffline::calendarIdentifier()) {
        resized.isLocalOnly = event.isLocalOnly;
        resized.needsMigration = event.needsMigration;
        resized.localId = event.localId;
    }
    auto awaited14 = updateEvent(resized, false);
    const bool updated = co_await std::move(awaited14);
    if (!self || !updated)
        co_return false;
    EventUndoActions::registerEventMove(event, oldStart, oldEnd, newStart, newEnd, this);
    co_return true;
}

QCoro::Task<bool> CalendarViewModel::restoreDeletedEvent(CalendarEvent event)
{
    QPointer<CalendarViewModel> self(this);
    auto awaited15 = performRestore(event);
    const bool restored = co_await std::move(awaited15);
    if (self)
        report(QStringLiteral("restore"), event.id, restored);
    co_return restored;
}

QCoro::Task<bool> CalendarViewModel::performRestore(CalendarEvent event)
{
    QPointer<CalendarViewModel> self(this);
    if (event.calendarId == localCalendarIdentifier()) {
        if (findEvent(event.id))
            co_return false;
        QList<CalendarEvent> list = localEvents();
        list.append(event);
        commitLocalEvents(list);
        co_return true;
    }
    if (event.calendarId == LocalCalendarServiceOffline::calendarIdentifier()) {
        // The offline store keeps the record whole: same id, same markers.
        if (isSignedIn()) {
            // Offline events are not shown while signed in; it waits in the store.
            auto awaited16 = m_localOfflineService->createLocalEvent(event);
            co_await std::move(awaited16);
            co_return true;
        }
        auto awaited17 = m_localOfflineService->createLocalEvent(event);
        co_await std::move(awaited17);
        if (!self)
            co_return true;
        co_await loadOfflineEvents();
        co_return true;
    }
    if (!isSignedIn()) {
        // Its Google or system calendar is out of reach now: keep it as a local event, with
        // its markers, until the next sync.
        CalendarEvent local = event;
        local.googleEventId.reset();
        local.etag.reset();
        local.calendarId = localCalendarIdentifier();
        QList<CalendarEvent> list = localEvents();
        list.append(local);
        commitLocalEvents(list);
        co_return true;
    }

    const std::optional<Calendar> calendar = calendarWithId(event.calendarId);
    bool created = false;
    try {
        if (event.googleEventId || (calendar && calendar->googleCalendarId)) {
            const QString target = calendar && calendar->googleCalendarId
                ? *calendar->googleCalendarId
                : loadedPrimaryGoogleCalendar();
            QSet<QString> knownIds;
            for (const CalendarEvent &loaded : events()) {
                if (loaded.googleEventId)
                    knownIds.insert(*loaded.googleEventId);
            }
            CalendarEvent copy = event;
            copy.googleEventId.reset();
            copy.etag.reset();
            auto awaited18 = m_googleCalendarService->createEvent(copy, target);
            created = co_await std::move(awaited18);
            if (!self)
                co_return created;
            if (created) {
                clearEventCache();
                co_await loadEvents();
                if (!self)
                    co_return true;
                // Google gave it a new id: remember the copy so a redo deletes that one.
                for (const CalendarEvent &loaded : events()) {
                    if (loaded.googleEventId && !knownIds.contains(*loaded.googleEventId)
                        && loaded.calendarId == event.calendarId && loaded.title == event.title
                        && loaded.startTime == event.startTime) {
                        m_restoredCopies.insert(event.id, loaded);
                        break;
                    }
                }
            }
            co_return created;
        }
        auto awaited19 = m_localCalendarService->createEvent(event);
        created = co_await std::move(awaited19);
    } catch (const std::exception &error) {
        if (self)
            setErrorMessage(QStringLiteral("Failed to restore event: ") + describe(error));
        co_return false;
    }
    if (!self || !created)
        co_return created;
    clearEventCache();
    co_await loadEvents();
    co_return true;
}

QCoro::Task<bool> CalendarViewModel::deleteEventWithUndo(CalendarEvent event)
{
    QPointer<CalendarViewModel> self(this);
    auto awaited20 = performDeletion(event);
    const bool deleted = co_await std::move(awaited20);
    if (!self)
        co_return deleted;
    report(QStringLiteral("delete"), event.id, deleted);
    if (!deleted)
        co_return false;
    // One record for the toast and the app-wide Undo: whichever is used first restores it.
    QPointer<CalendarViewModel> weak(this);
    CalendarUndoManager::Action restoreAction = [weak, event]() -> QCoro::Task<void> {
        if (weak) {
            auto restore = weak->restoreDeletedEvent(event);
            co_await std::move(restore);
        }
    };
    auto schedule = m_undoManager->scheduleEventDeletion(event, {}, restoreAction);
    const std::shared_ptr<CalendarUndoManager::Deletion> deletion = co_await std::move(schedule);
    if (!self)
        co_return true;
    QPointer<CalendarUndoManager> undoManager(m_undoManager);
    AppUndoManager::shared().registerAction(UndoableAction(
        QStringLiteral("Delete Event: ") + event.title,
        [undoManager, deletion]() -> QCoro::Task<void> {
            if (undoManager) {
                auto restore = undoManager->restore(deletion);
                co_await std::move(restore);
            }
        },
        [weak, event]() -> QCoro::Task<void> {
            if (weak) {
                auto deletion = weak->performDeletion(event);
                co_await std::move(deletion);
            }
        }));
    co_return true;
}

// --- task blocks ---------------------------------------------------------------------------------

QCoro::Task<bool> CalendarViewModel::createTaskBlockEvent(
    CalendarEvent event, std::optional<QUuid> taskListId)
{
    QPointer<CalendarViewModel> self(this);
    CalendarEvent block = event;
    if (!block.metadata)
        block.metadata = QHash<QString, QString> {};
    block.metadata->insert(QStringLiteral("isTaskBlock"), QStringLiteral("true"));
    if (taskListId)
        block.metadata->insert(QStringLiteral("taskListId"), idText(*taskListId));
    if (block.title.isEmpty())
        block.title = QStringLiteral("Task Block");
    block.isLocalOnly = false;
    block.needsMigration = false;
    block.localId.reset();
    auto awaited21 = createEventAndSync(block);
    const EventCreationResult result = co_await std::move(awaited21);
    if (!self)
        co_return result.appleSuccess || result.googleSuccess;
    if (!result.appleSuccess && !result.googleSuccess)
        co_return false;
    co_await loadScheduledTasks();
    co_return true;
}

QCoro::Task<void> CalendarViewModel::loadScheduledTasks()
{
    // The week of currentDate, whichever day or range the calling view shows.
    for (const Date &day : daysInWeek()) {
        m_taskSchedulingService->loadAndScheduleTasksForEvents(day, eventsFor(day));
        Q_EMIT scheduledTasksNeeded(inZone(day, m_calendar.timeZone));
    }
    co_return;
}

void CalendarViewModel::setTaskStore(TaskStore *store)
{
    m_taskBlocks->setTaskStore(store);
}

bool CalendarViewModel::isOwnEvent(const CalendarEvent &event) const
{
    if (event.calendarId == localCalendarIdentifier()
        || event.calendarId == LocalCalendarServiceOffline::calendarIdentifier())
        return true;
    const std::optional<Calendar> calendar = calendarWithId(event.calendarId);
    return calendar
        && (calendar->accessRole == CalendarAccessRole::owner
            || calendar->accessRole == CalendarAccessRole::writer);
}

// --- synchronisation -----------------------------------------------------------------------------

QCoro::Task<CalendarViewModel::EventCreationResult> CalendarViewModel::createEventAndSync(
    CalendarEvent event)
{
    QPointer<CalendarViewModel> self(this);
    if (!isSignedIn()) {
        auto awaited22 = m_localOfflineService->createLocalEvent(event);
        CalendarEvent stored = co_await std::move(awaited22);
        if (self)
            co_await loadOfflineEvents();
        co_return EventCreationResult {stored, true, false};
    }
    bool appleSuccess = false;
    try {
        auto awaited23 = m_localCalendarService->createEvent(event);
        appleSuccess = co_await std::move(awaited23);
        if (appleSuccess)
            Console::print(QStringLiteral("✅ Successfully created event in Apple Calendar"));
    } catch (const std::exception &error) {
        Console::print(
            QStringLiteral("❌ Failed to create event in Apple Calendar: ") + describe(error));
    }
    if (!self)
        co_return EventCreationResult {event, appleSuccess, false};

    bool googleSuccess = false;
    if (!isSignedIn()) {
        Console::print(QStringLiteral(
            "ℹ️ Not authenticated with Google - skipping Google Calendar sync"));
        setNeedsGoogleAuth(true);
    } else {
        const std::optional<Calendar> calendar = calendarWithId(event.calendarId);
        const QString target = calendar && calendar->googleCalendarId
            ? *calendar->googleCalendarId
            : loadedPrimaryGoogleCalendar();
        try {
            auto awaited24 = m_googleCalendarService->createEvent(event, target);
            googleSuccess = co_await std::move(awaited24);
            if (!self)
                co_return EventCreationResult {event, appleSuccess, googleSuccess};
            if (googleSuccess) {
                Console::print(QStringLiteral("✅ Successfully created event in Google Calendar"));
                setNeedsGoogleAuth(false);
            }
        } catch (const std::exception &error) {
            if (!self)
                co_return EventCreationResult {event, appleSuccess, false};
            Console::print(
                QStringLiteral("❌ Failed to create event in Google Calendar: ") + describe(error));
            if (isAccessDenied(error))
                setNeedsGoogleAuth(true);
        }
    }
    if (appleSuccess || googleSuccess) {
        clearEventCache();
        co_await loadEvents();
    }
    co_return EventCreationResult {event, appleSuccess, googleSuccess};
}

std::optional<QString> CalendarViewModel::googleTargetForLocalEvents() const
{
    // The calendar the migration uses: the first selected calendar may be one the user can only
    // read, where Google refuses every upload and the events would wait for good.
    return CalendarMigrationService::migrationTargetCalendarId(calendars());
}

QString CalendarViewModel::loadedPrimaryGoogleCalendar() const
{
    // "primary" names the same calendar at Google; the loaded id says so without relying on it.
    for (const Calendar &calendar : calendars()) {
        if (calendar.isPrimary && calendar.googleCalendarId)
            return *calendar.googleCalendarId;
    }
    return primaryCalendarIdentifier();
}

QString CalendarViewModel::migrationTarget() const
{
    return googleTargetForLocalEvents().value_or(primaryCalendarIdentifier());
}

QCoro::Task<void> CalendarViewModel::syncToAllCalendars()
{
    QPointer<CalendarViewModel> self(this);
    if (m_isSyncing) {
        // A sync is running: a second one would upload the same events again.
        Console::print(QStringLiteral("⏳ Sync already running"));
        co_return;
    }
    setSyncing(true);
    setSyncStatus(CalendarSyncStatus::syncing());
    // Events the other window made count too: they wait in the same file.
    pickUpStoredLocalEvents();

    const QList<CalendarEvent> awaitingMigration = m_localOfflineService->getEventsForMigration();
    const qsizetype total = awaitingMigration.size() + localEvents().size();
    if (total == 0) {
        setSyncStatus(CalendarSyncStatus::completed());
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
        m_localOfflineService->storage().markEventsForMigration();
        auto awaited25 = m_migrationService->startMigration(migrationTarget());
        co_await std::move(awaited25);
        if (!self)
            co_return;
        const CalendarMigrationService::MigrationStatus &status
            = m_migrationService->migrationStatus();
        if (status.kind == CalendarMigrationService::MigrationStatus::Kind::completed) {
            googleSuccesses = status.successCount;
            pending = status.failureCount;
        } else {
            // Whatever did not reach Google is still waiting in the offline store.
            pending = int(m_localOfflineService->getEventsForMigration().size());
        }
    }

    pickUpStoredLocalEvents();
    const QList<CalendarEvent> run = localEvents();
    for (const CalendarEvent &listed : run) {
        // Another window may have sent it (or the user deleted it) while this run waited, and
        // one that another window is sending right now is left to that window.
        pickUpStoredLocalEvents();
        const auto current = std::find_if(localEvents().cbegin(), localEvents().cend(),
            [&listed](const CalendarEvent &local) { return local.id == listed.id; });
        if (current == localEvents().cend())
            continue;
        const std::shared_ptr<void> upload = m_localEventStore->claimUpload(listed.id);
        if (!upload)
            continue;
        const CalendarEvent event = *current;
        bool googleWritten = false;
        if (!isSignedIn()) {
            Console::print(QStringLiteral(
                "ℹ️ Not authenticated with Google – skipping Google sync for one event"));
        } else if (const std::optional<QString> target = googleTargetForLocalEvents(); !target) {
            Console::print(QStringLiteral("⚠️ No Google calendar available to sync an event"));
        } else {
            try {
                auto awaited26 = m_googleCalendarService->createEvent(event, *target);
                googleWritten = co_await std::move(awaited26);
            } catch (const std::exception &error) {
                Console::print(QStringLiteral("⚠️ Failed to sync an event to Google: ")
                    + describe(error));
            }
            if (!self)
                co_return;
        }
        bool systemWritten = m_writtenToSystemStore.contains(event.id);
        if (!systemWritten) {
            try {
                auto awaited27 = m_localCalendarService->createEvent(event);
                systemWritten = co_await std::move(awaited27);
            } catch (const std::exception &error) {
                Console::print(QStringLiteral("⚠️ Failed to sync an event to Apple Calendar: ")
                    + describe(error));
            }
            if (!self)
                co_return;
            if (systemWritten && !googleWritten) {
                // Kept with the event, so no later sync (in this window or another, or after
                // a restart) writes it to the system store again.
                m_writtenToSystemStore.insert(event.id);
                commitLocalEvents(localEvents());
            }
        }
        detail(QStringLiteral("Synced event: ") + event.title);
        if (googleWritten) {
            ++googleSuccesses;
            Console::print(systemWritten ? QStringLiteral("✅ Synced an event to Google and Apple")
                                         : QStringLiteral("✅ Synced an event to Google"));
            // It leaves the local events at once, so nothing later can send it again.
            QList<CalendarEvent> remaining = localEvents();
            remaining.removeIf(
                [&event](const CalendarEvent &local) { return local.id == event.id; });
            m_writtenToSystemStore.remove(event.id);
            commitLocalEvents(remaining);
        } else {
            ++pending;
            Console::print(QStringLiteral(
                "❌ Google sync failed for an event. Keeping local copy for retry."));
        }
    }

    if (googleSuccesses > 0) {
        clearEventCache();
        co_await loadEvents();
        if (!self)
            co_return;
    }
    Console::print(QStringLiteral("🔄 Sync completed: %1 Google successes, %2 pending")
            .arg(googleSuccesses)
            .arg(pending));
    if (pending > 0) {
        const QString notice = QStringLiteral(
            "%1 event(s) still need Google sync – press Sync again after fixing issues.")
                                   .arg(pending);
        setErrorMessage(notice);
        setSyncStatus(CalendarSyncStatus::failed(notice));
    } else if (m_syncStatus.kind == CalendarSyncStatus::Kind::failed) {
        // The reload failed: that stands.
    } else {
        setSyncStatus(CalendarSyncStatus::completed());
    }
    setSyncing(false);
}

QCoro::Task<void> CalendarViewModel::performFullSync()
{
    QPointer<CalendarViewModel> self(this);
    setSyncStatus(CalendarSyncStatus::syncing());
    clearEventCache();
    co_await reloadShown();
    if (!self)
        co_return;
    // A failed load keeps its failure.
    if (m_syncStatus.kind != CalendarSyncStatus::Kind::failed)
        setSyncStatus(CalendarSyncStatus::completed());
}

// --- QML entry points ----------------------------------------------------------------------------

QVariantList CalendarViewModel::eventList(const QList<CalendarEvent> &events) const
{
    QVariantList list;
    list.reserve(events.size());
    for (const CalendarEvent &event : events)
        list.append(eventToMap(event));
    return list;
}

QVariantList CalendarViewModel::eventsForDate(const QDateTime &date) const
{
    return date.isValid() ? eventList(eventsFor(Date::fromDateTime(date))) : QVariantList();
}

QVariantList CalendarViewModel::allDayEventsForDate(const QDateTime &date) const
{
    return date.isValid() ? eventList(allDayEventsFor(Date::fromDateTime(date))) : QVariantList();
}

QVariantList CalendarViewModel::timedEventsForDate(const QDateTime &date) const
{
    return date.isValid() ? eventList(timedEventsFor(Date::fromDateTime(date))) : QVariantList();
}

QVariantList CalendarViewModel::eventsInRange(const QDateTime &from, const QDateTime &to) const
{
    if (!from.isValid() || !to.isValid())
        return {};
    return eventList(eventsStartingBetween(Date::fromDateTime(from), Date::fromDateTime(to)));
}

std::optional<CalendarEvent> CalendarViewModel::eventForId(const QString &eventId) const
{
    const std::optional<QUuid> id = parsedUuid(eventId);
    if (!id)
        return std::nullopt;
    return findEvent(*id);
}

QVariantMap CalendarViewModel::eventById(const QString &eventId) const
{
    const std::optional<CalendarEvent> event = eventForId(eventId);
    return event ? eventToMap(*event) : QVariantMap();
}

QVariantMap CalendarViewModel::newEventMap(const QDateTime &start, const QDateTime &end) const
{
    CalendarEvent event;
    event.title = QStringLiteral("New Event");
    if (start.isValid())
        event.startTime = Date::fromDateTime(start);
    event.endTime = end.isValid() ? Date::fromDateTime(end) : event.startTime.addingTimeInterval(3600);
    event.color = ColorTheme::defaultCategoryColorHex();
    return eventToMap(event);
}

void CalendarViewModel::report(const QString &operation, const QUuid &id, bool success)
{
    Q_EMIT operationFinished(operation, idText(id), success);
}

void CalendarViewModel::addEvent(const QVariantMap &map)
{
    CalendarEvent base;
    if (const auto id = parsedUuid(map.value(QStringLiteral("id")).toString()))
        base.id = *id;
    const CalendarEvent event = eventFromMap(map, base);
    start([](QPointer<CalendarViewModel> self, CalendarEvent event) -> QCoro::Task<void> {
        auto awaited28 = self->createEvent(event);
        const bool created = co_await std::move(awaited28);
        if (self)
            self->report(QStringLiteral("add"), event.id, created);
    }(this, event));
}

void CalendarViewModel::updateEvent(const QVariantMap &map, bool registerUndo)
{
    const std::optional<CalendarEvent> stored
        = eventForId(map.value(QStringLiteral("id")).toString());
    if (!stored) {
        report(QStringLiteral("update"), QUuid(), false);
        return;
    }
    const CalendarEvent event = eventFromMap(map, *stored);
    start([](QPointer<CalendarViewModel> self, CalendarEvent event,
              bool registerUndo) -> QCoro::Task<void> {
        auto awaited29 = self->updateEvent(event, registerUndo);
        const bool updated = co_await std::move(awaited29);
        if (self)
            self->report(QStringLiteral("update"), event.id, updated);
    }(this, event, registerUndo));
}

void CalendarViewModel::deleteEvent(const QString &eventId)
{
    const std::optional<CalendarEvent> event = eventForId(eventId);
    if (!event) {
        report(QStringLiteral("delete"), QUuid(), false);
        return;
    }
    start([](QPointer<CalendarViewModel> self, CalendarEvent event) -> QCoro::Task<void> {
        auto awaited30 = self->deleteEvent(event);
        const bool deleted = co_await std::move(awaited30);
        if (self)
            self->report(QStringLiteral("delete"), event.id, deleted);
    }(this, *event));
}

void CalendarViewModel::deleteEventWithUndo(const QString &eventId)
{
    const std::optional<CalendarEvent> event = eventForId(eventId);
    if (!event) {
        report(QStringLiteral("delete"), QUuid(), false);
        return;
    }
    start([](QPointer<CalendarViewModel> self, CalendarEvent event) -> QCoro::Task<void> {
        auto awaited31 = self->deleteEventWithUndo(event);
        co_await std::move(awaited31);
    }(this, *event));
}

void CalendarViewModel::moveEvent(const QString &eventId, const QDateTime &to)
{
    const std::optional<CalendarEvent> event = eventForId(eventId);
    if (!event || !to.isValid()) {
        report(QStringLiteral("move"), QUuid(), false);
        return;
    }
    start([](QPointer<CalendarViewModel> self, CalendarEvent event,
              Date to) -> QCoro::Task<void> {
        auto awaited32 = self->moveEvent(event, to);
        const bool moved = co_await std::move(awaited32);
        if (self)
            self->report(QStringLiteral("move"), event.id, moved);
    }(this, *event, Date::fromDateTime(to)));
}

void CalendarViewModel::resizeEvent(
    const QString &eventId, const QDateTime &newStartTime, const QDateTime &newEndTime)
{
    const std::optional<CalendarEvent> event = eventForId(eventId);
    if (!event || !newStartTime.isValid() || !newEndTime.isValid()) {
        report(QStringLiteral("resize"), QUuid(), false);
        return;
    }
    start([](QPointer<CalendarViewModel> self, CalendarEvent event, Date from,
              Date to) -> QCoro::Task<void> {
        auto awaited33 = self->resizeEvent(event, from, to);
        const bool resized = co_await std::move(awaited33);
        if (self)
            self->report(QStringLiteral("resize"), event.id, resized);
    }(this, *event, Date::fromDateTime(newStartTime), Date::fromDateTime(newEndTime)));
}

void CalendarViewModel::createTaskBlockEvent(const QVariantMap &map, const QString &taskListId)
{
    CalendarEvent base;
    if (const auto id = parsedUuid(map.value(QStringLiteral("id")).toString()))
        base.id = *id;
    const CalendarEvent event = eventFromMap(map, base);
    start([](QPointer<CalendarViewModel> self, CalendarEvent event,
              std::optional<QUuid> listId) -> QCoro::Task<void> {
        auto awaited34 = self->createTaskBlockEvent(event, listId);
        const bool created = co_await std::move(awaited34);
        if (self)
            self->report(QStringLiteral("createTaskBlock"), event.id, created);
    }(this, event, parsedUuid(taskListId)));
}

void CalendarViewModel::startLoadScheduledTasks()
{
    start(loadScheduledTasks());
}

void CalendarViewModel::startSyncToAllCalendars()
{
    if (m_isSyncing)
        return;
    start([](QPointer<CalendarViewModel> self) -> QCoro::Task<void> {
        co_await self->syncToAllCalendars();
        if (self)
            self->report(QStringLiteral("sync"), QUuid(),
                self->m_syncStatus.kind == CalendarSyncStatus::Kind::completed);
    }(this));
}

void CalendarViewModel::startFullSync()
{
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

void CalendarViewModel::start(QCoro::Task<void> &&task)
{
    // Nothing may escape into the event loop: a throw is logged and shown.
    DetachedTask::start(std::move(task), lcData, QStringLiteral("Calendar operation"), this,
        [this](const QString &description) {
            Console::print(QStringLiteral("❌ Calendar operation failed: ") + description);
            setErrorMessage(QStringLiteral("Calendar operation failed: ") + description);
        });
}

// --- maps ----------------------------------------------------------------------------------------

QVariantMap CalendarViewModel::eventToMap(const CalendarEvent &event)
{
    QVariantMap map;
    map.insert(QStringLiteral("id"), idText(event.id));
    map.insert(QStringLiteral("googleEventId"), event.googleEventId.value_or(QString()));
    map.insert(QStringLiteral("calendarId"), event.calendarId.value_or(QString()));
    map.insert(QStringLiteral("title"), event.title);
    map.insert(QStringLiteral("description"), event.description.value_or(QString()));
    map.insert(QStringLiteral("location"), event.location.value_or(QString()));
    map.insert(QStringLiteral("startTime"), event.startTime.toDateTime().toLocalTime());
    map.insert(QStringLiteral("endTime"), event.endTime.toDateTime().toLocalTime());
    map.insert(QStringLiteral("isAllDay"), event.isAllDay);
    map.insert(QStringLiteral("timeZone"), event.timeZone.value_or(QString()));
    map.insert(QStringLiteral("recurrenceRule"), event.recurrenceRule.value_or(QString()));
    map.insert(QStringLiteral("color"), event.color.value_or(QString()));
    map.insert(QStringLiteral("isTaskBlock"), event.isTaskBlock());
    const auto listId = event.taskListId();
    map.insert(QStringLiteral("taskListId"), listId ? idText(*listId) : QString());
    map.insert(QStringLiteral("isLocalOnly"), event.isLocalOnly);
    map.insert(QStringLiteral("needsMigration"), event.needsMigration);
    QVariantMap metadata;
    if (event.metadata) {
        for (auto it = event.metadata->cbegin(); it != event.metadata->cend(); ++it)
            metadata.insert(it.key(), it.value());
    }
    map.insert(QStringLiteral("metadata"), metadata);
    return map;
}

CalendarEvent CalendarViewModel::eventFromMap(const QVariantMap &map, CalendarEvent base)
{
    const auto optionalText = [&map](const QString &key, std::optional<QString> &field) {
        if (!map.contains(key))
            return;
        const QString text = map.value(key).toString();
        field = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    if (map.contains(QStringLiteral("title")))
        base.title = map.value(QStringLiteral("title")).toString();
    optionalText(QStringLiteral("description"), base.description);
    optionalText(QStringLiteral("location"), base.location);
    optionalText(QStringLiteral("calendarId"), base.calendarId);
    optionalText(QStringLiteral("timeZone"), base.timeZone);
    optionalText(QStringLiteral("recurrenceRule"), base.recurrenceRule);
    optionalText(QStringLiteral("color"), base.color);
    const QDateTime start = map.value(QStringLiteral("startTime")).toDateTime();
    if (start.isValid())
        base.startTime = Date::fromDateTime(start);
    const QDateTime end = map.value(QStringLiteral("endTime")).toDateTime();
    if (end.isValid())
        base.endTime = Date::fromDateTime(end);
    if (map.contains(QStringLiteral("isAllDay")))
        base.isAllDay = map.value(QStringLiteral("isAllDay")).toBool();
    if (map.contains(QStringLiteral("metadata"))) {
        const QVariantMap metadata = map.value(QStringLiteral("metadata")).toMap();
        if (metadata.isEmpty()) {
            base.metadata.reset();
        } else {
            QHash<QString, QString> entries;
            for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
                entries.insert(it.key(), it.value().toString());
            base.metadata = entries;
        }
    }
    return base;
}
