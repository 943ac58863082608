/*
 * Fills the dashboard's counts and activity list with sample values and runs a full sync as a
 * coroutine that reports its progress through a status text and a flag. A completed sync ends by
 * loading the data again, so views refresh through the same signals whether they asked for a load
 * or a sync. Members are stored before their signal goes out, so a handler that reads a property
 * gets the new value.
 */
#include "Features/Dashboard/DashBoardViewModel.h"

#include "Models/JSONCoding.h"

#include <QPointer>

DashBoardViewModel::DashBoardViewModel(FullSyncProvider *syncService, QObject *parent)
    : QObject(parent), m_syncService(syncService)
{ }

void DashBoardViewModel::loadDashboardData()
{
    m_unreadEmailCount = 5;
    m_pendingTaskCount = 3;
    m_todayMeetingCount = 2;
    m_noteCount = 8;
    Q_EMIT countsChanged();
    m_recentActivities = {
        {QUuid::createUuid(), QStringLiteral("New email from Mara"),
            QStringLiteral("Meeting agenda for tomorrow"), QStringLiteral("envelope"),
            QStringLiteral("5m ago")},
        {QUuid::createUuid(), QStringLiteral("Task completed"),
            QStringLiteral("Review quarterly report"), QStringLiteral("checkmark.circle.fill"),
            QStringLiteral("1h ago")},
        {QUuid::createUuid(), QStringLiteral("Calendar reminder"),
            QStringLiteral("Team standup in 30 minutes"), QStringLiteral("calendar"),
            QStringLiteral("2h ago")},
    };
    Q_EMIT recentActivitiesChanged();
}

QCoro::Task<void> DashBoardViewModel::startFullSync()
{
    // The view model may be destroyed while the sync is suspended, so after the wait its members
    // are touched only if this guarded pointer is still set.
    QPointer<DashBoardViewModel> self(this);
    setIsSyncing(true);
    setSyncStatus(QStringLiteral("Starting sync..."));
    if (m_syncService)
        co_await m_syncService->startFullSync();
    if (!self)
        co_return;
    setSyncStatus(m_syncService ? m_syncService->getLastSyncStatus() : QString());
    // Read from the service and not simply set to false, so the flag stays true if a sync is still
    // reported as running; without a service it becomes false.
    setIsSyncing(m_syncService && m_syncService->isSyncing());
    loadDashboardData();
}

QVariantList DashBoardViewModel::recentActivitiesVariant() const
{
    QVariantList result;
    for (const DashboardActivity &activity : m_recentActivities) {
        result << QVariantMap {
            {QStringLiteral("id"), uuidText(activity.id)},
            {QStringLiteral("title"), activity.title},
            {QStringLiteral("subtitle"), activity.subtitle},
            {QStringLiteral("icon"), activity.icon},
            {QStringLiteral("timeAgo"), activity.timeAgo},
        };
    }
    return result;
}

void DashBoardViewModel::setSyncStatus(const QString &status)
{
    m_syncStatus = status;
    Q_EMIT syncStatusChanged();
}

void DashBoardViewModel::setIsSyncing(bool syncing)
{
    m_isSyncing = syncing;
    Q_EMIT isSyncingChanged();
}
