#include "Features/Calendar/Rooms/CalendarSession.h"

#include "Features/Calendar/Model/CalendarMessages.h"
#include "Features/Calendar/Rooms/CalendarEventIndex.h"
#include "Features/Calendar/Rooms/CalendarRangeCache.h"
#include "Features/Calendar/Rooms/CalendarRangeDemand.h"
#include "Features/Calendar/Rooms/CalendarRangeLoader.h"
#include "Features/Calendar/Rooms/CalendarSelection.h"
#include "Features/Calendar/Rooms/PendingLocalEvents.h"
#include "Services/CalendarService.h"
#include "Services/GoogleAuthManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <algorithm>
#include <utility>

using namespace CalendarMessages;

CalendarSession::CalendarSession(Context context, QObject *parent)
    : QObject(parent), m_context(context), m_auth(context.auth),
      m_loader(std::make_unique<CalendarRangeLoader>(
          context.google, context.system, context.offline, context.auth))
{
    m_refreshTimer = new ClockTimer(this);
    m_refreshTimer->setInterval(refreshInterval);
    connect(m_refreshTimer, &ClockTimer::timeout, this, [this] { start(reloadShownAfresh()); });
    m_refreshTimer->start();
}

CalendarSession::~CalendarSession() = default;

void CalendarSession::begin()
{
    m_sessionAccount = signedInAccount();
    if (m_auth) {
        // Delivered on a later turn of the main loop, like every other session observer.
        connect(m_auth, &GoogleAuthManager::userChanged, this, &CalendarSession::userDidChange,
            Qt::QueuedConnection);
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

// --- state ---------------------------------------------------------------------------------------

bool CalendarSession::isSignedIn() const
{
    return m_auth && m_auth->isSignedIn();
}

bool CalendarSession::hasAccessToken() const
{
    return m_auth && m_auth->accessToken();
}

bool CalendarSession::hasRefreshTimer() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

void CalendarSession::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void CalendarSession::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void CalendarSession::setSyncStatus(CalendarSyncStatus status)
{
    m_syncStatus = std::move(status);
    Q_EMIT syncStatusChanged();
}

void CalendarSession::setNeedsGoogleAuth(bool needs)
{
    if (m_needsGoogleAuth == needs)
        return;
    m_needsGoogleAuth = needs;
    Q_EMIT needsGoogleAuthChanged();
}

void CalendarSession::setOfflineMode(bool offline)
{
    if (m_isOfflineMode == offline)
        return;
    m_isOfflineMode = offline;
    Q_EMIT isOfflineModeChanged();
}

void CalendarSession::start(QCoro::Task<void> &&task)
{
    // Nothing may escape into the event loop: a throw is logged and shown.
    DetachedTask::start(std::move(task), lcData, QStringLiteral("Calendar operation"), this,
        [this](const QString &description) {
            Console::print(QStringLiteral("❌ Calendar operation failed: ") + description);
            setErrorMessage(QStringLiteral("Calendar operation failed: ") + description);
        });
}

// --- session -------------------------------------------------------------------------------------

std::optional<QString> CalendarSession::signedInAccount() const
{
    if (!isSignedIn() || !m_auth->user())
        return std::nullopt;
    const std::optional<GoogleUser::Profile> &profile = m_auth->user()->profile;
    return profile ? profile->email : QString();
}

void CalendarSession::userDidChange()
{
    CalendarSelection *selection = m_context.selection;
    // A refreshed token (or a new grant of scopes) for the same account is the same session:
    // loads under way go on and store what they bring back. Only calendars that could not load
    // before (for want of a token) are asked for now.
    const std::optional<QString> account = signedInAccount();
    if (account == m_sessionAccount) {
        const QList<Calendar> &shown = selection->calendars();
        const bool googleLoaded = std::any_of(shown.cbegin(), shown.cend(),
            [](const Calendar &calendar) { return calendar.googleCalendarId.has_value(); });
        if (account && !m_isLoading && !googleLoaded)
            loadCalendars();
        return;
    }
    m_sessionAccount = account;
    // A load started for the previous session must not store what it brings back, and an edit
    // in this one starts from no copy that session read.
    ++m_sessionGeneration;
    m_context.google->forgetSeenEvents();
    if (isSignedIn()) {
        Console::print(QStringLiteral("🔄 User signed in - reloading calendars"));
        setOfflineMode(false);
        m_context.cache->clear();
        loadCalendars();
        Q_EMIT isSignedInChanged();
        return;
    }
    Console::print(QStringLiteral("🔄 User signed out - switching to offline mode"));
    setOfflineMode(true);
    QList<Calendar> remaining = selection->calendars();
    remaining.removeIf([](const Calendar &calendar) { return calendar.googleCalendarId.has_value(); });
    selection->setCalendars(remaining);
    QList<CalendarEvent> kept = m_context.index->loaded();
    kept.removeIf([](const CalendarEvent &event) { return event.googleEventId.has_value(); });
    Q_EMIT eventsLoaded(kept);
    m_context.cache->clear();
    // The sign-in answer of a signed-in session no longer applies.
    setErrorMessage(std::nullopt);
    setNeedsGoogleAuth(false);
    loadOfflineCalendar();
    Q_EMIT isSignedInChanged();
}

// --- calendars -----------------------------------------------------------------------------------

void CalendarSession::loadCalendars()
{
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

QCoro::Task<void> CalendarSession::runLoadCalendarsInTurn()
{
    QPointer<CalendarSession> self(this);
    auto loading = runLoadCalendars();
    co_await std::move(loading);
    if (self && std::exchange(self->m_calendarLoadAsked, false))
        self->loadCalendars();
}

QCoro::Task<void> CalendarSession::runLoadCalendars()
{
    QPointer<CalendarSession> self(this);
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
        googleCalendars = co_await m_context.google->fetchCalendars();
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
            systemCalendars = co_await m_context.system->fetchCalendars();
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
    const QStringList shownBefore = m_context.selection->validSelection();
    m_context.selection->setCalendars(all);
    Console::print(QStringLiteral("🔍 DEBUG: Total calendars loaded: %1").arg(all.size()));

    // Only a whole list tells which chosen calendars are gone: with the system store refused
    // its calendars are merely not loaded, and stay chosen for when it answers again.
    if (!failure) {
        if (const int removed = m_context.selection->pruneUnknown(); removed > 0)
            Console::print(
                QStringLiteral("🔍 DEBUG: Pruned invalid selections: %1 removed").arg(removed));
    }
    fillEmptySelection(true);
    // A load that ran before these calendars were known (the week opened while signing in)
    // cached the calendars shown then, as after a toggle.
    if (m_context.selection->validSelection() != shownBefore)
        m_context.cache->clear();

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

QString CalendarSession::describeGoogleFailure(const std::exception &error) const
{
    // Without a Google token the permission text would send the user to the wrong place.
    if (isAccessDenied(error) && !hasAccessToken())
        return QStringLiteral("Please sign in to Google to access your calendars");
    return QStringLiteral("Failed to load calendars: ") + describe(error);
}

QCoro::Task<void> CalendarSession::loadCalendarsQuietly()
{
    QPointer<CalendarSession> self(this);
    QList<Calendar> all;
    try {
        QList<Calendar> google = co_await m_context.google->fetchCalendars();
        if (!self)
            co_return;
        QList<Calendar> system = co_await m_context.system->fetchCalendars();
        if (!self)
            co_return;
        all = google;
        all.append(system);
    } catch (const std::exception &) {
        co_return;
    }
    if (!self || !isSignedIn())
        co_return;
    m_context.selection->setCalendars(all);
    fillEmptySelection(false);
}

void CalendarSession::fillEmptySelection(bool announce)
{
    const std::optional<CalendarSelection::Choice> choice = m_context.selection->fillEmpty();
    if (!choice)
        return;
    // The cache was filled for the selection before, as after a toggle.
    m_context.cache->clear();
    if (!announce)
        return;
    Console::print(choice->primary ? QStringLiteral("🔍 DEBUG: Auto-selected primary calendar")
                                   : QStringLiteral("🔍 DEBUG: Auto-selected first calendar"));
    detail(QStringLiteral("Auto-selected calendar: ") + choice->calendar.name);
}

void CalendarSession::loadOfflineCalendar()
{
    showOfflineCalendar();
    start(loadOfflineEvents());
}

void CalendarSession::showOfflineCalendar()
{
    Console::print(QStringLiteral("📱 Loading offline calendar"));
    const Calendar offline = m_context.offline->getLocalCalendar();
    m_context.selection->setCalendars({offline});
    // The calendars the user chose stay chosen (and stored) for when they load again: a start
    // shows this calendar until the saved session is restored, and a sign-out until the next
    // sign-in. Only their events are not shown meanwhile, as they are not loaded.
    QSet<QString> selection = m_context.selection->selected();
    selection.insert(offline.id);
    m_context.selection->setSelected(selection);
}

void CalendarSession::toggleCalendar(const QString &id)
{
    m_context.selection->toggle(id);
    // The cache was filled for the old selection.
    start(reloadShownAfresh());
}

// --- events --------------------------------------------------------------------------------------

QCoro::Task<void> CalendarSession::reloadShown()
{
    if (isSignedIn())
        co_await loadEvents();
    else
        co_await loadOfflineEvents();
}

QCoro::Task<void> CalendarSession::reloadShownAfresh()
{
    m_context.cache->clear();
    return reloadShown();
}

QCoro::Task<void> CalendarSession::reloadAfterChange()
{
    m_context.cache->clear();
    return loadEvents();
}

QCoro::Task<void> CalendarSession::loadOfflineEvents()
{
    const CalendarRange range = m_context.demand->shownSpan();
    return loadOfflineEvents(range.start, range.end);
}

QCoro::Task<void> CalendarSession::loadOfflineEvents(Date from, Date to)
{
    m_context.localEvents->pickUp();
    const QList<CalendarEvent> stored = m_loader->loadOffline(from, to);
    if (isSignedIn())
        co_return; // signed in meanwhile: the online load owns the loaded events now
    Q_EMIT eventsLoaded(stored);
    Console::print(QStringLiteral("📱 Loaded %1 offline events").arg(stored.size()));
    co_return;
}

QCoro::Task<void> CalendarSession::loadEvents()
{
    const CalendarRange range = m_context.demand->shownSpan();
    return loadEvents(range.start, range.end);
}

QCoro::Task<void> CalendarSession::loadEvents(Date from, Date to)
{
    QPointer<CalendarSession> self(this);
    // Every load shows the local events as stored now: the other window may have changed them.
    m_context.localEvents->pickUp();
    if (!isSignedIn()) {
        // Signed out the offline store answers, without a sign-in error.
        auto offline = loadOfflineEvents(from, to);
        co_await std::move(offline);
        co_return;
    }
    CalendarRangeCache *cache = m_context.cache;
    if (cache->covers(from, to, Clock::now())) {
        Console::print(QStringLiteral("📦 Using cached events"));
        Q_EMIT eventsLoaded(cache->answer(from, to));
        co_return;
    }

    const int session = m_sessionGeneration;
    const int load = ++m_loadGeneration;
    setSyncStatus(CalendarSyncStatus::syncing());

    const CalendarSelection *selection = m_context.selection;
    if (selection->calendars().isEmpty()) {
        co_await loadCalendarsQuietly();
        if (!self)
            co_return;
    }

    QList<Calendar> chosen;
    for (const QString &id : selection->validSelection()) {
        if (const std::optional<Calendar> calendar = selection->calendarWithId(id))
            chosen.append(*calendar);
    }
    auto loading = m_loader->load(chosen, selection->loadedPrimaryGoogleCalendar(), from, to);
    const CalendarRangeLoader::Outcome outcome = co_await std::move(loading);
    if (!self || outcome.abandoned)
        co_return;
    if (session != m_sessionGeneration || !isSignedIn() || load != m_loadGeneration) {
        // Signed out meanwhile, or a newer load has started: that one decides what is shown.
        co_return;
    }

    Q_EMIT eventsLoaded(outcome.eventsToShow(m_context.index->loaded()));
    if (outcome.complete) {
        cache->fill(outcome.events, CalendarRange {from, to}, Clock::now());
        setSyncStatus(CalendarSyncStatus::completed());
        setErrorMessage(std::nullopt);
        co_return;
    }
    // The calendars that loaded are shown afresh, those that did not keep what they showed; the
    // message names them. Nothing is cached, so the next load asks the failed calendars again.
    setErrorMessage(outcome.errorMessage);
    setSyncStatus(CalendarSyncStatus::failed(outcome.statusMessage));
}
