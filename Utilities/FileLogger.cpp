/*
 * Appends log lines to a file through a pool of one thread. log formats the line and queues its
 * bytes; the worker then looks up the path, moves an oversized file aside and appends. clearLogs
 * uses the same queue, so lines logged after it land in a new file.
 */
#include "Utilities/FileLogger.h"

#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/LogCategories.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileLogger::FileLogger()
{
    // A serial queue: one thread, so appends and rotations never overlap.
    m_queue.setMaxThreadCount(1);
    // A negative expiry keeps the one thread alive between lines instead of ending it when idle.
    m_queue.setExpiryTimeout(-1);
    m_queue.setThreadPriority(QThread::LowPriority);
}

FileLogger::~FileLogger()
{
    // Queued jobs use this object, so they have to finish before its members go.
    m_queue.waitForDone();
}

QString FileLogger::logFilePath() const
{
    const QString documents = AppPaths::documentsDirectory();
    if (documents.isEmpty() || !QFileInfo(documents).isDir())
        return {};
    return QDir(documents).filePath(logFileName());
}

QString FileLogger::rotatedLogFilePath() const
{
    const QString path = logFilePath();
    return path.isEmpty() ? QString() : path + QStringLiteral(".old");
}

void FileLogger::log(const QString &text, LogLevel level, LogCategory category)
{
    // Taken on the caller's thread, so the line carries the time of the message and not that of
    // the write.
    const QString timestamp = QLocale::system().toString(
        Clock::now().toDateTime().toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QString line = u'[' + timestamp + QStringLiteral("] [") + levelToString(level)
        + QStringLiteral("] [") + logCategoryText(category) + QStringLiteral("] ") + logSafeText(text)
        + u'\n';
    QByteArray utf8 = line.toUtf8();
    m_queue.start([this, utf8 = std::move(utf8)] { writeToFile(utf8); });
}

qint64 FileLogger::getLogFileSize() const
{
    const QString path = logFilePath();
    if (path.isEmpty())
        return 0;
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return qint64(info.st_size);
}

QString FileLogger::levelToString(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return QStringLiteral("DEBUG");
    case LogLevel::info: return QStringLiteral("INFO");
    case LogLevel::error: return QStringLiteral("ERROR");
    case LogLevel::fault: return QStringLiteral("CRITICAL");
    case LogLevel::defaultLevel: break;
    }
    return QStringLiteral("DEFAULT");
}

void FileLogger::clearLogs()
{
    m_queue.start([this] {
        const QString path = logFilePath();
        if (path.isEmpty())
            return;
        QFile::remove(path);
        QFile::remove(rotatedLogFilePath());
    });
}

void FileLogger::waitForPendingWrites()
{
    m_queue.waitForDone();
}

void FileLogger::writeToFile(const QByteArray &line)
{
    const QString path = logFilePath();
    if (path.isEmpty())
        return;
    // Checked before the append, so a file of exactly maxLogFileSize bytes still takes one more
    // line and is rotated at the next.
    if (QFileInfo::exists(path) && getLogFileSize() > maxLogFileSize)
        rotateLogFile();

    // Created with owner-only access: the log may hold details of the user's data.
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    qsizetype written = 0;
    // write() may take only part of the line, so each round goes on from the first unwritten byte.
    // An interrupted call is repeated; another error gives up the rest of the line.
    while (written < line.size()) {
        const ssize_t result
            = ::write(fd, line.constData() + written, std::size_t(line.size() - written));
        if (result < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        written += result;
    }
    ::close(fd);
}

void FileLogger::rotateLogFile()
{
    const QString path = logFilePath();
    const QString rotated = rotatedLogFilePath();
    // QFile::rename does not overwrite, so the earlier .old file has to go first; one old
    // generation is kept.
    QFile::remove(rotated);
    QFile::rename(path, rotated);
}
