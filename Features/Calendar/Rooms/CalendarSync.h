#pragma once

#include "Features/Calendar/Model/CalendarSyncStatus.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class CalendarMigrationService;
class CalendarSelection;
class CalendarService;
class CalendarSession;
class GoogleCalendarService;
class LocalCalendarServiceOffline;
class PendingLocalEvents;

// Takes what waits for Google there: the offline events marked for migration (through the
// migration service) and the local events made here, each written to Google and once to the
// system store. An event leaves the local events as soon as Google has it, so nothing sends it
// twice; one that failed stays for the next run. One run at a time. How a run goes is told
// through statusChanged and failed; the session reloads what is shown and keeps the status.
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
        CalendarSession *session = nullptr;
    };

    explicit CalendarSync(Context context, QObject *parent = nullptr);

    bool isSyncing() const { return m_isSyncing; }
    QCoro::Task<void> syncToAllCalendars();
    // Reloads what is shown; the status says whether that worked.
    QCoro::Task<void> performFullSync();

Q_SIGNALS:
    void isSyncingChanged();
    void statusChanged(const CalendarSyncStatus &status);
    // Events are still waiting for Google after a run; message says how many.
    void failed(const QString &message);

private:
    void setSyncing(bool syncing);

    Context m_context;
    bool m_isSyncing = false;
};
