#include "Services/Persistence/StoreFile.h"

#include "Services/Persistence/StorageError.h"
#include "Services/Persistence/StorageStatus.h"
#include "Utilities/Clock.h"
#include "Utilities/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<StoreFile>> files;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

StoreFile::Identity identityFromStat(const struct stat &status)
{
    StoreFile::Identity identity;
    identity.device = quint64(status.st_dev);
    identity.inode = quint64(status.st_ino);
    identity.size = qint64(status.st_size);
    identity.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    identity.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return identity;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The file a path stands for: a symbolic link is followed to its target (which may not exist
// yet), so a write replaces the target and the link stays.
QString followLinks(const QString &path)
{
    QString current = path;
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return current;
        current = target;
    }
    return current;
}

// Opens path for reading only when it is a regular file: a FIFO or a device in place of a store
// file would block the reader forever, or feed it without end. Answers the descriptor (its
// status in status) or -1 with errno set.
int openRegularFile(const QString &path, struct stat &status)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

QString notRegularOr(int error)
{
    return error == EINVAL ? QStringLiteral("not a regular file") : systemError(error);
}

// Makes a rename or a new link in folder durable: without it, a power cut soon after can bring
// back the old file even though the new one was complete.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// "20250301T093000Z": sorts by time and holds no character a file name could trip over.
QString asideStamp()
{
    return Clock::now().toDateTime().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

} // namespace

std::shared_ptr<StoreFile> StoreFile::at(const QString &path)
{
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    Registry &files = registry();
    QMutexLocker lock(&files.mutex);
    std::shared_ptr<StoreFile> &entry = files.files[key];
    if (!entry)
        entry = std::make_shared<StoreFile>(key);
    return entry;
}

void StoreFile::forgetAll()
{
    Registry &files = registry();
    QMutexLocker lock(&files.mutex);
    files.files.clear();
}

QString StoreFile::fileName() const
{
    return nameOf(m_path);
}

std::optional<StoreFile::Identity> StoreFile::identityOf(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return identityFromStat(status);
}

bool StoreFile::exists() const
{
    return identityOf(m_path).has_value();
}

StoreFile::Contents StoreFile::read() const
{
    struct stat status
    {
    };
    const int fd = openRegularFile(m_path, status);
    if (fd < 0)
        throw StorageError(fileName() + QStringLiteral(": ") + notRegularOr(errno));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw StorageError(fileName() + QStringLiteral(": ") + file.errorString());
    }
    Contents contents;
    contents.identity = identityFromStat(status);
    contents.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StorageError(fileName() + QStringLiteral(": ") + file.errorString());
    return contents;
}

std::optional<QString> StoreFile::keepUnreadableAside(const Validator &validator)
{
    const std::optional<Identity> current = identityOf(m_path);
    if (!current)
        return std::nullopt;
    if (m_readable && *m_readable == *current)
        return std::nullopt;

    QString problem;
    try {
        const Contents contents = read();
        const std::optional<QString> error = validator(contents.bytes);
        if (!error) {
            m_readable = contents.identity;
            return std::nullopt;
        }
        problem = *error;
    } catch (const StorageError &error) {
        // A file we cannot even read is no more ours to overwrite than one we cannot decode.
        problem = error.description();
    }

    // Through a link, the file that does not decode is its target: that is what is kept aside,
    // and the link will lead to the new file.
    const QString actual = followLinks(m_path);
    const QString base = actual + QStringLiteral(".unreadable-") + asideStamp();
    QString target = base;
    for (int attempt = 1;; ++attempt) {
        QFile file(actual);
        if (file.rename(target)) {
            clearCache();
            m_readable.reset();
            Logger::shared().error(QStringLiteral("Kept unreadable store file %1 aside as %2: %3")
                                       .arg(fileName(), nameOf(target), problem),
                LogCategory::data);
            StorageStatus::shared().reportNotice(m_path,
                QStringLiteral("%1 could not be read (%2). It was moved to %3.")
                    .arg(fileName(), problem, target));
            return target;
        }
        if (!QFileInfo::exists(actual) && !QFileInfo(actual).isSymLink())
            return std::nullopt;
        if (!QFileInfo(target).exists() || attempt > 100)
            throw StorageError(fileName()
                + QStringLiteral(": unreadable file could not be kept aside: ")
                + file.errorString());
        target = base + u'-' + QString::number(attempt);
    }
}

StoreFile::Identity StoreFile::write(const QByteArray &bytes, const Validator &validator)
{
    keepUnreadableAside(validator);
    QDir().mkpath(QFileInfo(followLinks(m_path)).absolutePath());
    if (!m_sweptTemporaries) {
        m_sweptTemporaries = true;
        sweepTemporaries();
    }
    replaceAtomically(bytes);
    const std::optional<Identity> written = identityOf(m_path);
    m_readable = written;
    return written.value_or(Identity {});
}

QString StoreFile::temporaryPrefix() const
{
    return u'.' + fileName() + QStringLiteral(".tmp-");
}

void StoreFile::sweepTemporaries() const
{
    // A writer killed between naming its finished copy and the rename leaves that copy behind;
    // once its process is gone nobody else will finish the job.
    const QString prefix = temporaryPrefix();
    const QDir folder = QFileInfo(followLinks(m_path)).absoluteDir();
    const QStringList names
        = folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString rest = name.mid(prefix.size());
        bool ok = false;
        const qint64 pid = rest.left(rest.indexOf(u'-')).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == qint64(::getpid()))
            continue;
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(name));
    }
}

void StoreFile::replaceAtomically(const QByteArray &bytes) const
{
    // A link is written through: the new bytes replace its target, in the target's folder.
    const QString actual = followLinks(m_path);
    const QString actualFolder = QFileInfo(actual).absolutePath();
    const QByteArray folder = QFile::encodeName(actualFolder);
    const QByteArray target = QFile::encodeName(actual);
    const auto fail = [this](int error) {
        throw StorageError(fileName() + QStringLiteral(": ") + systemError(error));
    };
    static std::atomic<quint64> counter {0};
    const auto temporaryName = [this, &actualFolder] {
        return QFile::encodeName(actualFolder + u'/' + temporaryPrefix()
            + QString::number(::getpid()) + u'-' + QString::number(++counter));
    };

    // The new bytes are written to an unnamed file, so a crash while writing leaves nothing
    // behind. Only the finished file gets a (hidden) name, for the instant until the rename
    // puts it in place of the old one.
    bool named = false;
    QByteArray temporary;
    // The user's data: a new file is for the user alone; a file that exists keeps its mode.
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            fail(errno);
        temporary = temporaryName();
        fd = ::open(temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0)
            fail(errno);
        named = true;
    }
    const auto discard = [&](int error) {
        ::close(fd);
        if (named)
            ::unlink(temporary.constData());
        fail(error);
    };

    struct stat existing
    {
    };
    if (::stat(target.constData(), &existing) == 0 && ::fchmod(fd, existing.st_mode & 07777) != 0)
        discard(errno);
    if (!writeAll(fd, bytes) || ::fdatasync(fd) != 0)
        discard(errno);

    if (!named) {
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
        for (;;) {
            temporary = temporaryName();
            if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, temporary.constData(),
                    AT_SYMLINK_FOLLOW)
                == 0)
                break;
            if (errno != EEXIST)
                discard(errno);
        }
        named = true;
    }
    if (::rename(temporary.constData(), target.constData()) != 0)
        discard(errno);
    ::close(fd);
    syncFolder(folder);
}

void StoreFile::remove()
{
    clearCache();
    QFile file(m_path);
    if (!file.exists())
        throw StorageError(fileName() + QStringLiteral(": No such file or directory"));
    if (!file.remove())
        throw StorageError(fileName() + QStringLiteral(": ") + file.errorString());
    m_readable.reset();
}

void StoreFile::copyWithoutReplacing(const QString &source, const QString &destination)
{
    struct stat status
    {
    };
    const int inputFd = openRegularFile(source, status);
    if (inputFd < 0)
        throw StorageError(nameOf(source) + QStringLiteral(": ") + notRegularOr(errno));
    QFile input;
    if (!input.open(inputFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(inputFd);
        throw StorageError(nameOf(source) + QStringLiteral(": ") + input.errorString());
    }
    const QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        throw StorageError(nameOf(source) + QStringLiteral(": ") + input.errorString());

    if (QFileInfo::exists(destination))
        throw StorageError(nameOf(destination) + QStringLiteral(": File exists"));
    const QByteArray folder = QFile::encodeName(QFileInfo(destination).absolutePath());
    const QByteArray target = QFile::encodeName(destination);
    const auto fail = [&](int error) {
        throw StorageError(nameOf(destination) + QStringLiteral(": ") + systemError(error));
    };

    // An unnamed file linked in under its name only when complete: a crash leaves no partial
    // copy, and the link fails instead of replacing a copy that is there already.
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool written = writeAll(fd, bytes) && ::fdatasync(fd) == 0;
        const int writeError = errno;
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
        const int linked = written ? ::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD,
                               target.constData(), AT_SYMLINK_FOLLOW)
                                   : -1;
        const int linkError = errno;
        ::close(fd);
        if (!written)
            fail(writeError);
        if (linked == 0) {
            syncFolder(folder);
            return;
        }
        if (linkError != ENOENT)
            fail(linkError);
        // No /proc to link through: fall through to a named temporary file.
    }

    QTemporaryFile temporary(
        QFileInfo(destination).absolutePath() + QStringLiteral("/.copy-XXXXXX"));
    if (!temporary.open())
        throw StorageError(nameOf(destination) + QStringLiteral(": ") + temporary.errorString());
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        throw StorageError(nameOf(destination) + QStringLiteral(": ") + temporary.errorString());
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ::fdatasync(temporary.handle());
    if (::link(QFile::encodeName(temporary.fileName()).constData(), target.constData()) != 0)
        fail(errno);
    syncFolder(folder);
}

void StoreFile::keepVersionWithoutReplacing(const QString &destination)
{
    const QByteArray from = QFile::encodeName(m_path);
    const QByteArray to = QFile::encodeName(destination);
    struct stat status
    {
    };
    if (::stat(from.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1
        && (status.st_mode & 077) == 0) {
        const Identity before = identityFromStat(status);
        if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW)
            == 0) {
            // A new name changes the file's status time and nothing else: the bytes known to
            // decode, or cached, are still the file's.
            const std::optional<Identity> after = identityOf(m_path);
            if (after && after->device == before.device && after->inode == before.inode
                && after->size == before.size && after->modifiedNs == before.modifiedNs) {
                if (m_readable == before)
                    m_readable = after;
                if (cacheIdentity == before)
                    cacheIdentity = after;
            }
            return;
        }
        if (errno == EEXIST)
            throw StorageError(nameOf(destination) + QStringLiteral(": File exists"));
        // No link here (another file system, or one without links): a copy will do.
    }
    copyWithoutReplacing(m_path, destination);
}

void StoreFile::clearCache()
{
    cache.reset();
    cacheTime.reset();
    cacheIdentity.reset();
    cachedFragments.reset();
    cachedBytes.clear();
}
