#pragma once

#include "Utilities/FileLogger.h"
#include "Utilities/LogCategory.h"
#include "Utilities/LogLevel.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>
#include <source_location>

// The program's one log. Each message goes to the terminal and to the file log:
// - structured messages, prefixed with their source location, through the logging category
//   "<bundle id>.<category>";
// - the console lines ("✅ Loaded 3 task lists"), word for word on standard output;
// - once installMessageHandler() ran, the lines of the program's other logging categories.
// In the file every message is one line: control characters are escaped. Never hand it a token,
// a key, a title or the text of a chat message; log a count or an id instead, and put detail
// that helps find a fault in lcDetail, which stays off the file log.
class Logger
{
public:
    static Logger &shared();

    // A console line: to the terminal as it is, to the file log as an info line of the
    // general category.
    void print(
        const QString &line, std::source_location location = std::source_location::current());
    using TerminalSink = std::function<void(const QString &)>;
    // Replaces where console lines go on the terminal; an empty sink restores standard output.
    void setTerminalSink(TerminalSink sink);

    // Copies the lines of the program's logging categories into the file log as well, ahead
    // of the handler that was installed before (the terminal by default).
    static void installMessageHandler();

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

    // The category's logging category, one of those in Utilities/LogCategories.h.
    static const QLoggingCategory &categoryLogger(LogCategory category);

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

    static void handleMessage(
        QtMsgType type, const QMessageLogContext &context, const QString &text);
    void writeTerminal(const QString &line);

    QString m_subsystem;
    FileLogger m_fileLogger;
    QMutex m_terminalMutex;
    TerminalSink m_terminalSink;
};
