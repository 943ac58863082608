#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// One process owns Tovrela's data folders. The lock is a file inside each folder itself, so
// two launches that share the folders see each other whatever their runtime folder or session;
// a lock left by a process that has died is taken over.
class DataFolderLock
{
public:
    static QString lockFileName() { return QStringLiteral(".Tovrela.lock"); }

    explicit DataFolderLock(QStringList folders);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Takes every folder's lock, or none of them. On failure, names the folder in use.
    bool tryLock(QString *folderInUse = nullptr);
    void unlock();
    bool isLocked() const { return m_locked; }
    const QStringList &folders() const { return m_folders; }

private:
    QStringList m_folders;
    QList<std::shared_ptr<QLockFile>> m_locks;
    bool m_locked = false;
};
