/*
 * Sends messages to the terminal and to the file log without writing them to the file twice.
 * Structured messages are formatted, passed to a Qt logging category and then handed to the file
 * logger directly; console lines skip the categories. Once installed, the message handler copies
 * lines of the program's other categories to the file, except the detail ones, and passes each
 * message on to the handler before it. A per-thread flag links the two paths: while it is set, the
 * handler leaves the file to log().
 */
#include "Utilities/Logger.h"

#include "Utilities/AppPaths.h"
#include "Utilities/LogCategories.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

// The compiler's function text carries the return type, scope and parameters
// ("QCoro::Task<void> AssistantAgent::streamResponse(const QString &)"); the log wants the name.
QString plainFunctionName(const char *signature)
{
    // The parameters go first, since they may hold "::" or spaces of their own. The example then
    // loses everything up to its last "::" and leaves streamResponse; a free function such as "int
    // main()" has no scope and is cut at the space to main.
    QString text = QString::fromUtf8(signature);
    const qsizetype paren = text.indexOf(u'(');
    if (paren >= 0)
        text.truncate(paren);
    const qsizetype scope = text.lastIndexOf(QStringLiteral("::"));
    if (scope >= 0)
        text = text.mid(scope + 2);
    const qsizetype space = text.lastIndexOf(u' ');
    if (space >= 0)
        text = text.mid(space + 1);
    return text;
}

// Set while the Logger itself hands a message to a logging category, so the message handler
// does not write to the file log what the Logger already wrote there.
thread_local bool writingOwnMessage = false;

QtMessageHandler previousMessageHandler = nullptr;

// The reverse of the switch in log(), where error and fault both go out as critical: here critical
// reads back as error, and only a fatal message as fault.
LogLevel levelOfMessage(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return LogLevel::debug;
    case QtInfoMsg: return LogLevel::info;
    case QtWarningMsg: return LogLevel::defaultLevel;
    case QtCriticalMsg: return LogLevel::error;
    case QtFatalMsg: return LogLevel::fault;
    }
    return LogLevel::defaultLevel;
}

// "com.Halvern.Tovrela.UI.Symbols" belongs to UI; a category outside the six words to General,
// with its own name kept in front of the message.
LogCategory categoryOfName(QStringView area, QString &label)
{
    // The area comes without the bundle prefix. "UI.Symbols" gives ui with the label "Symbols",
    // "UpdateController" gives general with the whole name as label, and an exact word leaves the
    // label untouched. The dot in the second test keeps out longer words that merely begin with
    // "UI".
    for (const LogCategory category : allLogCategories) {
        const QString word = logCategoryText(category);
        if (area == word)
            return category;
        if (area.startsWith(word + u'.')) {
            label = area.mid(word.size() + 1).toString();
            return category;
        }
    }
    label = area.toString();
    return LogCategory::general;
}

} // namespace

Logger &Logger::shared()
{
    // Never deleted, so messages logged while other statics are being destroyed still find a live
    // logger.
    static Logger *instance = new Logger;
    return *instance;
}

Logger::Logger() : m_subsystem(AppPaths::bundleIdentifier())
{
    if (m_subsystem.isEmpty())
        m_subsystem = QStringLiteral("Orbanel");
}

void Logger::debug(const QString &message, LogCategory category, std::source_location location)
{
    log(message, LogLevel::debug, category, location);
}

void Logger::info(const QString &message, LogCategory category, std::source_location location)
{
    log(message, LogLevel::info, category, location);
}

void Logger::warning(const QString &message, LogCategory category, std::source_location location)
{
    log(message, LogLevel::defaultLevel, category, location);
}

void Logger::error(const QString &message, LogCategory category, std::source_location location)
{
    log(message, LogLevel::error, category, location);
}

void Logger::critical(const QString &message, LogCategory category, std::source_location location)
{
    log(message, LogLevel::fault, category, location);
}

void Logger::log(const QString &message, LogLevel level, LogCategory category,
    const std::source_location &location)
{
    log(message, level, category, QString::fromUtf8(location.file_name()),
        plainFunctionName(location.function_name()), int(location.line()));
}

void Logger::log(const QString &message, LogLevel level, LogCategory category, const QString &file,
    const QString &function, int line)
{
    const QString text = formatMessage(message, file, function, line);
    const QLoggingCategory &logger = categoryLogger(category);
    // Each statement below calls the message handler on this thread before it ends, so the flag
    // must cover the whole switch. Messages from other threads are still copied to the file
    // meanwhile.
    writingOwnMessage = true;
    switch (level) {
    case LogLevel::debug: qCDebug(logger).noquote() << text; break;
    case LogLevel::info: qCInfo(logger).noquote() << text; break;
    case LogLevel::defaultLevel: qCWarning(logger).noquote() << text; break;
    // qCFatal would end the process, so a fault goes out as critical; the file log still gets the
    // exact level.
    case LogLevel::error:
    case LogLevel::fault: qCCritical(logger).noquote() << text; break;
    }
    writingOwnMessage = false;
    // Not tied to the switch: the file logger is given the message even when logging rules silence
    // the category.
    m_fileLogger.log(text, level, category);
}

void Logger::print(const QString &line, std::source_location location)
{
    writeTerminal(line);
    m_fileLogger.log(formatMessage(line, QString::fromUtf8(location.file_name()),
                         plainFunctionName(location.function_name()), int(location.line())),
        LogLevel::info, LogCategory::general);
}

void Logger::setTerminalSink(TerminalSink sink)
{
    QMutexLocker lock(&m_terminalMutex);
    m_terminalSink = std::move(sink);
}

void Logger::writeTerminal(const QString &line)
{
    // The lock stays held while the sink runs and QMutex is not recursive, so a sink must not call
    // print() or setTerminalSink() itself.
    QMutexLocker lock(&m_terminalMutex);
    if (m_terminalSink) {
        m_terminalSink(line);
        return;
    }
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
    // Shows the line at once even when standard output is a pipe and buffered in blocks.
    std::fflush(stdout);
}

void Logger::installMessageHandler()
{
    shared();
    QtMessageHandler previous = qInstallMessageHandler(&Logger::handleMessage);
    // On a second call the handler found is this one; storing it would make handleMessage() call
    // itself without end.
    if (previous == &Logger::handleMessage)
        return;
    previousMessageHandler = previous;
    // The last lines of a run reach the file before the process ends.
    qAddPostRoutine([] { shared().fileLogger().waitForPendingWrites(); });
}

void Logger::handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    static const QByteArray prefix = QByteArrayLiteral(TOVRELA_BUNDLE_ID ".");
    const char *name = context.category ? context.category : "";
    const bool ours = std::strncmp(name, prefix.constData(), std::size_t(prefix.size())) == 0;
    // Detail (lcDetail and any other "….Detail" category) may name the user's events and lists:
    // it is for the terminal of whoever enabled it, never for a file that outlives the session.
    const QByteArrayView category(name);
    if (ours && !writingOwnMessage && !category.endsWith(".Detail")) {
        QString label;
        const LogCategory category = categoryOfName(QString::fromUtf8(name + prefix.size()), label);
        shared().m_fileLogger.log(
            label.isEmpty() ? text : u'[' + label + QStringLiteral("] ") + text,
            levelOfMessage(type), category);
    }
    // Still null if a message arrives between the install call and the assignment after it; such a
    // message is printed here instead of being lost.
    if (previousMessageHandler)
        previousMessageHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

const QLoggingCategory &Logger::categoryLogger(LogCategory category)
{
    switch (category) {
    case LogCategory::ui: return lcUI();
    case LogCategory::network: return lcNetwork();
    case LogCategory::data: return lcData();
    case LogCategory::auth: return lcAuth();
    case LogCategory::sync: return lcSync();
    case LogCategory::general: break;
    }
    return lcGeneral();
}

std::optional<QString> Logger::exportLogs()
{
    m_fileLogger.waitForPendingWrites();
    const QString path = m_fileLogger.logFilePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

void Logger::clearLogs()
{
    m_fileLogger.clearLogs();
}

qint64 Logger::getLogFileSize() const
{
    return m_fileLogger.getLogFileSize();
}

QString Logger::formatMessage(
    const QString &message, const QString &file, const QString &function, int line)
{
    return u'[' + QFileInfo(file).fileName() + u':' + QString::number(line) + QStringLiteral("] ")
        + function + QStringLiteral(" - ") + message;
}
