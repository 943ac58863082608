#include "Platform/DataFolderLock.h"

#include <QDir>
#include <QLockFile>

DataFolderLock::DataFolderLock(QStringList folders) : m_folders(std::move(folders))
{
    m_folders.removeDuplicates();
}

DataFolderLock::~DataFolderLock()
{
    unlock();
}

bool DataFolderLock::tryLock(QString *folderInUse)
{
    if (m_locked)
        return true;
    QList<std::shared_ptr<QLockFile>> taken;
    for (const QString &folder : std::as_const(m_folders)) {
        QDir().mkpath(folder);
        auto lock = std::make_shared<QLockFile>(QDir(folder).filePath(lockFileName()));
        // Only a lock whose process has died is stale; a live owner keeps it however long it
        // runs.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            if (folderInUse)
                *folderInUse = folder;
            for (const auto &each : std::as_const(taken))
                each->unlock();
            return false;
        }
        taken.push_back(std::move(lock));
    }
    m_locks = std::move(taken);
    m_locked = true;
    return true;
}

void DataFolderLock::unlock()
{
    for (const auto &lock : std::as_const(m_locks))
        lock->unlock();
    m_locks.clear();
    m_locked = false;
}
