#pragma once

#include "Utilities/FileLogger.h"
#include "Utilities/LogCategory.h"
#include "Utilities/LogLevel.h"

#include <QLoggingCategory>
#include <QString>

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>

// The structured log: each message, prefixed with its source location, goes to a logging
// category named "<bundle id>.<category>" and to the file log. Never hand it a token, a key or
// the text of a chat message; log a length or an id instead.
class Logger
{
public:
    static Logger &shared();

    QString subsystem() const { return m_subsystem; }

    void debug(const QString &message, LogCategory category = LogCategory::general,
        std::source_location location = std::source_location::current());
    void info(const QString &message, LogCategory category = LogCategory::general,
        std::source_location location = std::source_location::current());
    void warning(const QString &message, LogCategory category = LogCategory::general,
        std::source_location location = std::source_location::current());
    void error(const QString &message, LogCategory category = LogCategory::general,
        std::source_location location = std::source_location::current());
    void critical(const QString &message, LogCategory category = LogCategory::general,
        std::source_location location = std::source_location::current());

    // The same path with the call site spelled out.
    void log(const QString &message, LogLevel level, LogCategory category, const QString &file,
        const QString &function, int line);

    // The category's logging category, made once on first use from whichever thread.
    const QLoggingCategory &categoryLogger(LogCategory category);

    // The log file after every queued line is written, or nothing when there is none.
    std::optional<QString> exportLogs();
    void clearLogs();
    qint64 getLogFileSize() const;

    FileLogger &fileLogger() { return m_fileLogger; }

    // "[file:line] function - message"
    static QString formatMessage(
        const QString &message, const QString &file, const QString &function, int line);

private:
    Logger();

    void log(const QString &message, LogLevel level, LogCategory category,
        const std::source_location &location);

    QString m_subsystem;
    FileLogger m_fileLogger;
    std::array<std::once_flag, allLogCategories.size()> m_loggerOnce;
    std::array<QByteArray, allLogCategories.size()> m_loggerNames;
    std::array<std::unique_ptr<QLoggingCategory>, allLogCategories.size()> m_loggers;
};
