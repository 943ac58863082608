#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// One process owns Tovrela's data folders. Each folder is held twice: by an advisory lock on the
// folder itself, which needs nothing written and so also holds a folder that is full or
// read-only, and by a lock file inside it (mode 0600), which names the owner for other tools.
// Two launches that share the folders see each other whatever their runtime folder or session;
// a lock left by a process that has died is taken over.
class DataFolderLock
{
public:
    static QString lockFileName() { return QStringLiteral(".Tovrela.lock"); }

    // Why a folder was not taken.
    enum class Failure {
        none,
        inUse, // another process holds it
        full, // no space left for the lock file
        notWritable, // read-only, or not ours to write
    };

    // A folder that this process holds, but cannot write to: the data in it can be read, and
    // nothing saved there will succeed until the cause is gone.
    struct Problem
    {
        QString folder;
        Failure failure = Failure::none;
        // "The data folder ... is full" and the like, for the user.
        QString message() const;
    };

    explicit DataFolderLock(QStringList folders);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Takes every folder, or none of them. Fails only when another process holds a folder,
    // naming it; a full or read-only folder is held all the same and listed in problems().
    bool tryLock(QString *folderInUse = nullptr);
    void unlock();
    bool isLocked() const { return m_locked; }
    const QStringList &folders() const { return m_folders; }
    // The folders held without a lock file, after tryLock() succeeded.
    const QList<Problem> &problems() const { return m_problems; }

private:
    struct Held;

    QStringList m_folders;
    QList<std::shared_ptr<Held>> m_held;
    QList<Problem> m_problems;
    bool m_locked = false;
};
