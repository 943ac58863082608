/*
 * Keeps the dashboard's state in plain members and shows it to QML as read-only properties, with
 * signals that tell bindings when to read again. Loading and syncing change the members, and QML
 * only reads them. The four counts share one signal, so a load updates them together.
 */
#pragma once

#include "Features/Dashboard/DashboardActivity.h"
#include "Features/Dashboard/FullSyncProvider.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The state of a summary dashboard: counts, recent activity (sample values) and a full sync.
class DashBoardViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with its sync service")
    Q_PROPERTY(int unreadEmailCount READ unreadEmailCount NOTIFY countsChanged)
    Q_PROPERTY(int pendingTaskCount READ pendingTaskCount NOTIFY countsChanged)
    Q_PROPERTY(int todayMeetingCount READ todayMeetingCount NOTIFY countsChanged)
    Q_PROPERTY(int noteCount READ noteCount NOTIFY countsChanged)
    // Each activity as a map: id, title, subtitle, icon, timeAgo.
    Q_PROPERTY(
        QVariantList recentActivities READ recentActivitiesVariant NOTIFY recentActivitiesChanged)
    Q_PROPERTY(QString syncStatus READ syncStatus NOTIFY syncStatusChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)

public:
    // syncService is not owned and must outlive the view model.
    explicit DashBoardViewModel(FullSyncProvider *syncService, QObject *parent = nullptr);

    int unreadEmailCount() const { return m_unreadEmailCount; }
    int pendingTaskCount() const { return m_pendingTaskCount; }
    int todayMeetingCount() const { return m_todayMeetingCount; }
    int noteCount() const { return m_noteCount; }
    // For C++ callers: a reference to the live list, whose contents the next load replaces. QML
    // gets a separate list of maps instead.
    const QList<DashboardActivity> &recentActivities() const { return m_recentActivities; }
    QString syncStatus() const { return m_syncStatus; }
    bool isSyncing() const { return m_isSyncing; }

    Q_INVOKABLE void loadDashboardData();
    // Not invokable from QML. It runs at once up to its first suspension, so isSyncing is already
    // true if the call returns with the sync still waiting.
    QCoro::Task<void> startFullSync();

Q_SIGNALS:
    void countsChanged();
    void recentActivitiesChanged();
    void syncStatusChanged();
    void isSyncingChanged();

private:
    QVariantList recentActivitiesVariant() const;
    // Emits even when the text is unchanged.
    void setSyncStatus(const QString &status);
    void setIsSyncing(bool syncing);

    int m_unreadEmailCount = 0;
    int m_pendingTaskCount = 0;
    int m_todayMeetingCount = 0;
    int m_noteCount = 0;
    QList<DashboardActivity> m_recentActivities;
    QString m_syncStatus;
    bool m_isSyncing = false;
    // May be null: a sync then skips the wait and ends with an empty status.
    FullSyncProvider *m_syncService;
};
