#include "Utilities/Logger.h"

#include "Utilities/AppPaths.h"

#include <QFileInfo>

namespace {

// The compiler's function text carries the return type, scope and parameters
// ("QCoro::Task<void> AssistantAgent::streamResponse(const QString &)"); the log wants the name.
QString plainFunctionName(const char *signature)
{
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

} // namespace

Logger &Logger::shared()
{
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
    switch (level) {
    case LogLevel::debug: qCDebug(logger).noquote() << text; break;
    case LogLevel::info: qCInfo(logger).noquote() << text; break;
    case LogLevel::defaultLevel: qCWarning(logger).noquote() << text; break;
    case LogLevel::error:
    case LogLevel::fault: qCCritical(logger).noquote() << text; break;
    }
    m_fileLogger.log(text, level, category);
}

const QLoggingCategory &Logger::categoryLogger(LogCategory category)
{
    const auto index = std::size_t(category);
    std::call_once(m_loggerOnce[index], [&] {
        // QLoggingCategory keeps the pointer to its name, so the name lives beside it.
        m_loggerNames[index] = (m_subsystem + u'.' + logCategoryText(category)).toUtf8();
        m_loggers[index] = std::make_unique<QLoggingCategory>(m_loggerNames[index].constData());
    });
    return *m_loggers[index];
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
