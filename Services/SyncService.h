#pragma once

#include "Services/SyncError.h"
#include "Utilities/Date.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class CalendarService;
class GmailService;
class GoogleAuthManager;

// One full sync: the signed-in check, the recent Gmail threads, the system calendar's events
// around today and the notes step, with the outcome kept for a one-line status text.
class SyncService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)

public:
    enum class SyncStatus { idle, syncing, completed, cancelled, failed };

    // Counts the system calendar's events between two dates; throws when access is refused.
    using CalendarEventsFetcher = std::function<QCoro::Task<qsizetype>(Date from, Date to)>;

    explicit SyncService(QObject *parent = nullptr);
    SyncService(
        GoogleAuthManager *authManager, const QString &gmailBaseURL, QObject *parent = nullptr);
    ~SyncService() override;

    bool isSyncing() const { return m_isSyncing; }
    const std::optional<Date> &lastSyncDate() const { return m_lastSyncDate; }
    SyncStatus syncStatus() const { return m_syncStatus; }
    const std::optional<SyncError> &failure() const { return m_failure; }

    // The calendar step over the system calendar store: counts the service's events of the
    // range (and throws what the service throws when access is refused). Nothing once the
    // service is gone.
    static CalendarEventsFetcher systemCalendarFetcher(CalendarService *service);

    void setCalendarEventsFetcher(CalendarEventsFetcher fetcher)
    {
        m_calendarFetcher = std::move(fetcher);
    }

    QCoro::Task<void> startFullSync();
    QCoro::Task<void> syncEmails();
    QCoro::Task<void> syncCalendar();
    QCoro::Task<void> syncNotes();
    QCoro::Task<void> forceSyncEmails();
    QCoro::Task<void> forceSyncCalendar();
    void scheduleBackgroundSync();
    void cancelSync();
    double getSyncProgress() const;
    QCoro::Task<void> resolveConflicts();
    QString getLastSyncStatus() const;

    // "5 minutes ago", "in 2 hours": the English relative form of a point in time.
    static QString relativeDescription(Date date, Date now);
    // One month before and after now, by calendar months.
    static std::pair<Date, Date> calendarWindow(Date now);

Q_SIGNALS:
    void isSyncingChanged();
    void lastSyncDateChanged();
    void syncStatusChanged();

private:
    void setSyncing(bool syncing);
    void setStatus(SyncStatus status, std::optional<SyncError> failure = std::nullopt);

    bool m_isSyncing = false;
    std::optional<Date> m_lastSyncDate;
    SyncStatus m_syncStatus = SyncStatus::idle;
    std::optional<SyncError> m_failure;
    std::unique_ptr<GmailService> m_gmailService;
    CalendarEventsFetcher m_calendarFetcher;
    QPointer<GoogleAuthManager> m_authManager;
};
