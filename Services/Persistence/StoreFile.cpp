#include "Services/Persistence/StoreFile.h"

#include "Services/Persistence/StorageError.h"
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
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw StorageError(fileName() + QStringLiteral(": ") + file.errorString());
    struct stat status
    {
    };
    if (::fstat(file.handle(), &status) != 0)
        throw StorageError(fileName() + QStringLiteral(": ") + systemError(errno));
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

    const QString base = m_path + QStringLiteral(".unreadable-") + asideStamp();
    QString target = base;
    for (int attempt = 1;; ++attempt) {
        QFile file(m_path);
        if (file.rename(target)) {
            clearCache();
            m_readable.reset();
            Logger::shared().error(QStringLiteral("Kept unreadable store file %1 aside as %2: %3")
                                       .arg(fileName(), nameOf(target), problem),
                LogCategory::data);
            return target;
        }
        if (!QFile::exists(m_path))
            return std::nullopt;
        if (!QFile::exists(target) || attempt > 100)
            throw StorageError(fileName()
                + QStringLiteral(": unreadable file could not be kept aside: ")
                + file.errorString());
        target = base + u'-' + QString::number(attempt);
    }
}

StoreFile::Identity StoreFile::write(const QByteArray &bytes, const Validator &validator)
{
    keepUnreadableAside(validator);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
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
    const QDir folder = QFileInfo(m_path).absoluteDir();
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
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const QByteArray target = QFile::encodeName(m_path);
    const auto fail = [this](int error) {
        throw StorageError(fileName() + QStringLiteral(": ") + systemError(error));
    };
    static std::atomic<quint64> counter {0};
    const auto temporaryName = [this] {
        return QFile::encodeName(QFileInfo(m_path).absolutePath() + u'/' + temporaryPrefix()
            + QString::number(::getpid()) + u'-' + QString::number(++counter));
    };

    // The new bytes are written to an unnamed file, so a crash while writing leaves nothing
    // behind. Only the finished file gets a (hidden) name, for the instant until the rename
    // puts it in place of the old one.
    bool named = false;
    QByteArray temporary;
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            fail(errno);
        temporary = temporaryName();
        fd = ::open(temporary.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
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
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        throw StorageError(nameOf(source) + QStringLiteral(": ") + input.errorString());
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
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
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
        if (linked == 0)
            return;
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
    ::fdatasync(temporary.handle());
    if (::link(QFile::encodeName(temporary.fileName()).constData(), target.constData()) != 0)
        fail(errno);
}

void StoreFile::clearCache()
{
    cache.reset();
    cacheTime.reset();
    cacheIdentity.reset();
    cachedFragments.reset();
    cachedBytes.clear();
}
