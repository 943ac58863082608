#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// What the dashboard needs of the mail and calendar sync service: run a full sync (failures
// are kept in the service's own state, never thrown) and describe the outcome in one line.
class FullSyncProvider
{
public:
    virtual ~FullSyncProvider() = default;

    virtual QCoro::Task<void> startFullSync() = 0;
    virtual QString getLastSyncStatus() const = 0;
    virtual bool isSyncing() const = 0;
};
