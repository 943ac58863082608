#include "Platform/DataFolderLock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

// One folder as this process holds it: the descriptor that carries the folder's own lock, and
// the lock file when one could be written.
struct DataFolderLock::Held
{
    int descriptor = -1;
    std::unique_ptr<QLockFile> file;

    ~Held()
    {
        if (file)
            file->unlock();
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

namespace {

using Failure = DataFolderLock::Failure;

// What keeps a lock file from being written in folder.
Failure writeFailure(const QString &folder, QLockFile::LockError error)
{
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs status {};
    if (::statvfs(path.constData(), &status) == 0) {
        if (status.f_flag & ST_RDONLY)
            return Failure::notWritable;
        if (status.f_bavail == 0 || status.f_favail == 0)
            return Failure::full;
    }
    if (::access(path.constData(), W_OK) != 0)
        return Failure::notWritable;
    // Qt reports a lock file that was made but could not be filled as an unknown error: the
    // space ran out in between.
    return error == QLockFile::PermissionError ? Failure::notWritable : Failure::full;
}

// A lock file that names a process still running on this machine.
bool ownerIsAlive(const QLockFile &file)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!file.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return true; // another machine's: not ours to judge
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

QString DataFolderLock::Problem::message() const
{
    switch (failure) {
    case Failure::full:
        return QStringLiteral("The data folder %1 is full. Tovrela shows your data, but changes "
                              "cannot be saved there until there is space again.")
            .arg(folder);
    case Failure::notWritable:
        return QStringLiteral("The data folder %1 cannot be written. Tovrela shows your data, "
                              "but changes cannot be saved there until it can be written again.")
            .arg(folder);
    case Failure::none:
    case Failure::inUse: break;
    }
    return QString();
}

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
    QList<std::shared_ptr<Held>> taken;
    QList<Problem> problems;
    for (const QString &folder : std::as_const(m_folders)) {
        auto held = std::make_shared<Held>();
        if (!QDir().mkpath(folder)) {
            // Nothing there to read, and nothing can be written: nobody to keep out.
            problems.push_back({folder, Failure::notWritable});
            taken.push_back(std::move(held));
            continue;
        }
        held->descriptor = ::open(
            QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A file system without advisory locks leaves the lock file alone to decide.
        if (held->descriptor >= 0 && ::flock(held->descriptor, LOCK_EX | LOCK_NB) != 0
            && errno == EWOULDBLOCK) {
            if (folderInUse)
                *folderInUse = folder;
            return false;
        }

        auto file = std::make_unique<QLockFile>(QDir(folder).filePath(lockFileName()));
        // Only a lock whose process has died is stale; a live owner keeps it however long it
        // runs.
        file->setStaleLockTime(0);
        if (file->tryLock(0)) {
            QFile::setPermissions(QDir(folder).filePath(lockFileName()),
                QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            held->file = std::move(file);
        } else if (file->error() == QLockFile::LockFailedError && ownerIsAlive(*file)) {
            if (folderInUse)
                *folderInUse = folder;
            return false;
        } else {
            // The folder's own lock keeps other launches out; the user is told what is wrong.
            problems.push_back({folder, writeFailure(folder, file->error())});
        }
        taken.push_back(std::move(held));
    }
    m_held = std::move(taken);
    m_problems = std::move(problems);
    m_locked = true;
    return true;
}

void DataFolderLock::unlock()
{
    m_held.clear();
    m_problems.clear();
    m_locked = false;
}
