#pragma once

#include "Features/Calendar/Model/CalendarSyncStatus.h"
#include "Models/CalendarEvent.h"
#include "Utilities/Date.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class CalendarEventIndex;
class CalendarRangeCache;
class CalendarRangeDemand;
class CalendarRangeLoader;
class CalendarSelection;
class CalendarService;
class ClockTimer;
class GoogleAuthManager;
class GoogleCalendarService;
class LocalCalendarServiceOffline;
class PendingLocalEvents;

// The calendar's side of the Google session and what it loads: signed in, the Google calendars
// and the system store's with their events; signed out, the offline calendar. It keeps which
// session and which load may still store an answer (a load that outlives either stores
// nothing), refreshes the shown span every refreshInterval seconds, and holds the state the
// views read of it: loading, the error message, the sync status, offline mode.
//
// Loaded events go out through eventsLoaded; CalendarShownEvents publishes them, and this
// session reads the published ones back through its index.
class CalendarSession : public QObject
{
    Q_OBJECT

public:
    // What the session stands on: the front's rooms and the back ends it loads from.
    struct Context
    {
        GoogleAuthManager *auth = nullptr;
        GoogleCalendarService *google = nullptr;
        CalendarService *system = nullptr;
        LocalCalendarServiceOffline *offline = nullptr;
        CalendarSelection *selection = nullptr;
        PendingLocalEvents *localEvents = nullptr;
        CalendarRangeCache *cache = nullptr;
        const CalendarEventIndex *index = nullptr;
        // The span the views show: what loadEvents() and loadOfflineEvents() load.
        const CalendarRangeDemand *demand = nullptr;
    };

    static constexpr double refreshInterval = 300.0;

    explicit CalendarSession(Context context, QObject *parent = nullptr);
    ~CalendarSession() override;

    // Follows the auth manager from now on and shows what the session holds: the calendars
    // signed in, the offline calendar (its events not read yet) signed out.
    void begin();

    bool isSignedIn() const;
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const CalendarSyncStatus &syncStatus() const { return m_syncStatus; }
    bool needsGoogleAuth() const { return m_needsGoogleAuth; }
    bool isOfflineMode() const { return m_isOfflineMode; }
    bool hasRefreshTimer() const;

    void setErrorMessage(std::optional<QString> message);
    void setSyncStatus(CalendarSyncStatus status);
    void setNeedsGoogleAuth(bool needs);

    // A load of the calendars asked for while one runs runs after it.
    void loadCalendars();
    void loadOfflineCalendar();
    // Shows or hides a calendar and loads the shown span for the new selection.
    void toggleCalendar(const QString &id);
    // The shown span, or [from, to]: signed in from the cache or the back ends, signed out
    // from the offline store.
    QCoro::Task<void> loadEvents();
    QCoro::Task<void> loadEvents(Date from, Date to);
    QCoro::Task<void> loadOfflineEvents();
    // loadEvents() signed in, loadOfflineEvents() signed out.
    QCoro::Task<void> reloadShown();
    // The same with the cache dropped first.
    QCoro::Task<void> reloadShownAfresh();
    // Drops the cache and loads the shown span from the back ends (after a change there).
    QCoro::Task<void> reloadAfterChange();

    // Runs a task started from a slot or QML call; what it throws is logged and shown.
    void start(QCoro::Task<void> &&task);

Q_SIGNALS:
    // The events to show now, in place of the loaded ones.
    void eventsLoaded(const QList<CalendarEvent> &events);
    void isLoadingChanged();
    void errorMessageChanged();
    void syncStatusChanged();
    void needsGoogleAuthChanged();
    void isOfflineModeChanged();
    void isSignedInChanged();

private:
    bool hasAccessToken() const;
    // Who is signed in ("" when Google did not say); nothing when no one is.
    std::optional<QString> signedInAccount() const;
    void userDidChange();
    void setLoading(bool loading);
    void setOfflineMode(bool offline);
    QCoro::Task<void> runLoadCalendars();
    // runLoadCalendars(), then the load asked for while it ran.
    QCoro::Task<void> runLoadCalendarsInTurn();
    QCoro::Task<void> loadCalendarsQuietly();
    // The offline calendar as the one loaded and shown, its events not read yet; the calendars
    // chosen before stay chosen.
    void showOfflineCalendar();
    QCoro::Task<void> loadOfflineEvents(Date from, Date to);
    QString describeGoogleFailure(const std::exception &error) const;
    void fillEmptySelection(bool announce);

    Context m_context;
    QPointer<GoogleAuthManager> m_auth;
    std::unique_ptr<CalendarRangeLoader> m_loader;
    ClockTimer *m_refreshTimer = nullptr;

    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    CalendarSyncStatus m_syncStatus;
    bool m_needsGoogleAuth = false;
    bool m_isOfflineMode = false;

    // Bumped when the session changes, so a load that outlives it stores nothing. A refreshed
    // token for the same account is the same session.
    int m_sessionGeneration = 0;
    std::optional<QString> m_sessionAccount;
    // A calendar load was asked for while one ran (maybe for the session before).
    bool m_calendarLoadAsked = false;
    // Bumped when a load starts, so only the newest load stores its answer.
    int m_loadGeneration = 0;
};
