#pragma once

#include "Features/Calendar/CalendarSyncStatus.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class CalendarMigrationService;
class CalendarSelection;
class CalendarService;
class GoogleCalendarService;
class LocalCalendarServiceOffline;
class PendingLocalEvents;

// Takes what waits for Google there: the offline events marked for migration (through the
// migration service) and the local events made here, each written to Google and once to the
// system store. An event leaves the local events as soon as Google has it, so nothing sends it
// twice; one that failed stays for the next run. One run at a time.
class CalendarSync : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        GoogleCalendarService *google = nullptr;
        CalendarService *system = nullptr;
        LocalCalendarServiceOffline *offline = nullptr;
        CalendarMigrationService *migration = nullptr;
        PendingLocalEvents *localEvents = nullptr;
        const CalendarSelection *selection = nullptr;
        std::function<bool()> isSignedIn;
        // Drops the cache and loads the shown range from the back ends.
        std::function<QCoro::Task<void>()> reloadOnline;
        // Drops the cache and loads the shown range from wherever the session reads it.
        std::function<QCoro::Task<void>()> reloadShown;
        std::function<const CalendarSyncStatus &()> status;
        std::function<void(CalendarSyncStatus)> setStatus;
        std::function<void(const QString &)> showError;
    };

    explicit CalendarSync(Context context, QObject *parent = nullptr);

    bool isSyncing() const { return m_isSyncing; }
    QCoro::Task<void> syncToAllCalendars();
    // Reloads what is shown; the status says whether that worked.
    QCoro::Task<void> performFullSync();

Q_SIGNALS:
    void isSyncingChanged();

private:
    void setSyncing(bool syncing);

    Context m_context;
    bool m_isSyncing = false;
};
