#pragma once

#include "Utilities/LogCategory.h"
#include "Utilities/LogLevel.h"

#include <QString>
#include <QThreadPool>

// The plain-text log "app_logs.txt" in Documents, one line per message (control characters in a
// message are escaped). Lines are formatted on the caller's thread and appended on one
// background thread, one append or rotation at a time, so lines never interleave and no append
// races a rotation. Every failure drops the line silently: logging must never
// disturb the caller.
class FileLogger
{
public:
    static constexpr qint64 maxLogFileSize = 10485760; // 10 MiB

    FileLogger();
    ~FileLogger();

    QString logFileName() const { return QStringLiteral("app_logs.txt"); }
    // Empty when there is no Documents folder (then there is no file log).
    QString logFilePath() const;
    QString rotatedLogFilePath() const;

    void log(const QString &text, LogLevel level, LogCategory category);
    qint64 getLogFileSize() const;
    static QString levelToString(LogLevel level);

    // Queued behind the appends already handed over.
    void clearLogs();
    // Blocks until every line handed over so far is written.
    void waitForPendingWrites();

private:
    void writeToFile(const QByteArray &line);
    void rotateLogFile();

    QThreadPool m_queue;
};
