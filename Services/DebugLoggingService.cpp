/*
 * Records tool runs, messages and API calls in three lists and echoes each as a console line. Each
 * record method checks the on/off switch, appends, signals the change and then passes a one-line
 * text to log(). The verbosity is tested only in log(), so a record whose line is held back is
 * still in its list and in the export. Entries are appended at the end, and the export walks the
 * lists backwards to put the newest first.
 */
#include "Services/DebugLoggingService.h"

#include "Utilities/Clock.h"
#include "Utilities/Console.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Drops the oldest entries from the front once the list outgrows its cap: with a cap of 500, the
// 501st entry pushes out the first.
template<typename T>
void appendCapped(QList<T> &list, const T &entry, qsizetype cap)
{
    list.append(entry);
    if (list.size() > cap)
        list.remove(0, list.size() - cap);
}

// Whole milliseconds of a duration in seconds; none when the figure cannot be one (not finite
// or beyond a 64-bit count), which a real call never produces.
std::optional<qint64> wholeMilliseconds(const std::optional<double> &seconds)
{
    if (!seconds)
        return std::nullopt;
    // Truncation goes toward zero, so 0.0129 seconds gives 12 ms, not 13.
    const double ms = std::trunc(*seconds * 1000.0);
    // The upper bound is 2^63, which a double holds exactly while the largest qint64 it does not;
    // hence >= above and < below. Converting a double outside this range would be undefined
    // behaviour.
    if (!std::isfinite(ms) || ms >= 9223372036854775808.0 || ms < -9223372036854775808.0)
        return std::nullopt;
    return qint64(ms);
}

// The locale's medium-length date and time: its long forms without the weekday, with the
// month abbreviated, and the time without its zone name.
QString mediumTimestamp(Date date)
{
    const QLocale locale;
    QString dateFormat = locale.dateFormat(QLocale::LongFormat);
    // Takes the weekday together with the commas and spaces on one side of it: "dddd, MMMM d,
    // yyyy" becomes "MMMM d, yyyy", and "MMM d, yyyy" after the next replacement. A single d, the
    // day of the month, does not match.
    static const QRegularExpression weekday(QStringLiteral("d{4}[,\\s]*|[,\\s]*d{4}"));
    dateFormat.remove(weekday);
    dateFormat.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Removes the zone with its leading space and optional brackets, so "h:mm:ss AP tttt" becomes
    // "h:mm:ss AP".
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?"));
    timeFormat.remove(zone);
    const QDateTime local = date.toDateTime().toLocalTime();
    return locale.toString(local, dateFormat.trimmed() + u' ' + timeFormat.trimmed());
}

} // namespace

DebugLoggingService &DebugLoggingService::shared()
{
    static DebugLoggingService *instance = new DebugLoggingService;
    return *instance;
}

DebugLoggingService::DebugLoggingService() = default;

void DebugLoggingService::setLoggingEnabled(bool enabled)
{
    // Setting the same value again emits nothing, so bound properties are not re-evaluated
    // needlessly.
    if (m_isLoggingEnabled == enabled)
        return;
    m_isLoggingEnabled = enabled;
    Q_EMIT isLoggingEnabledChanged();
}

void DebugLoggingService::setVerbosityLevel(VerbosityLevel level)
{
    if (m_verbosityLevel == level)
        return;
    m_verbosityLevel = level;
    Q_EMIT verbosityLevelChanged();
}

void DebugLoggingService::logToolExecution(const ToolExecution &execution)
{
    if (!m_isLoggingEnabled)
        return;
    appendCapped(m_recentExecutions, execution, m_maxExecutions);
    Q_EMIT recentExecutionsChanged();
    // The shortest form drops needless decimals, so 12.0 prints as "12"; a run without a time
    // prints "0".
    const QString time = execution.executionTimeMs
        ? QLocale().toString(*execution.executionTimeMs, 'g', QLocale::FloatingPointShortest)
        : QStringLiteral("0");
    log(QStringLiteral("Tool ") + execution.toolName + QStringLiteral(": ")
            + rawValue(execution.status) + QStringLiteral(" (") + time + QStringLiteral("ms)"),
        VerbosityLevel::standard);
}

void DebugLoggingService::logConversationMessage(const ConversationLog &message)
{
    if (!m_isLoggingEnabled)
        return;
    appendCapped(m_conversationLogs, message, m_maxLogs);
    Q_EMIT conversationLogsChanged();
    // The text is the user's conversation and never goes to a log; its size tells enough.
    log(QStringLiteral("💬 [") + message.role + QStringLiteral("] ")
            + QString::number(message.content.size()) + QStringLiteral(" characters"),
        VerbosityLevel::detailed);
}

void DebugLoggingService::logAPICall(const APILog &call)
{
    if (!m_isLoggingEnabled)
        return;
    appendCapped(m_apiLogs, call, m_maxLogs);
    Q_EMIT apiLogsChanged();
    // A call without a status code reads "pending" here but "N/A" in the exported report.
    const QString status
        = call.statusCode ? QString::number(*call.statusCode) : QStringLiteral("pending");
    const auto ms = wholeMilliseconds(call.duration);
    const QString duration
        = ms ? QString::number(*ms) + QStringLiteral("ms") : QStringLiteral("unknown");
    log(QStringLiteral("🌐 ") + call.method + u' ' + call.endpoint + QStringLiteral(" -> ") + status
            + QStringLiteral(" (") + duration + u')',
        VerbosityLevel::detailed);
}

void DebugLoggingService::log(const QString &message, VerbosityLevel level)
{
    // Levels are compared by number, so the enumerators of VerbosityLevel have to run from the
    // least to the most talkative.
    if (!m_isLoggingEnabled || int(level) > int(m_verbosityLevel))
        return;
    Console::print(QStringLiteral("🐛 [") + consoleTag(level) + QStringLiteral("] ") + message);
}

void DebugLoggingService::clearAllLogs()
{
    // All three lists are emptied before the first signal, so a listener to one finds the others
    // empty too.
    m_recentExecutions.clear();
    m_conversationLogs.clear();
    m_apiLogs.clear();
    Q_EMIT recentExecutionsChanged();
    Q_EMIT conversationLogsChanged();
    Q_EMIT apiLogsChanged();
    log(QStringLiteral("🗑️ All logs cleared"), VerbosityLevel::standard);
}

QString DebugLoggingService::exportLogs() const
{
    QString report;
    const auto line = [&report](const QString &text) {
        report += text;
        report += u'\n';
    };
    line(QStringLiteral("# Orbanel Debug Export"));
    line(QStringLiteral("Generated: ") + mediumTimestamp(Clock::now()));
    line(QString());

    line(QStringLiteral("## Tool Executions (%1)").arg(m_recentExecutions.size()));
    for (auto it = m_recentExecutions.crbegin(); it != m_recentExecutions.crend(); ++it) {
        line(QStringLiteral("- ") + mediumTimestamp(it->startedAt) + QStringLiteral(" | ")
            + it->toolName + QStringLiteral(" | ") + rawValue(it->status));
        if (it->summary)
            line(QStringLiteral("  Summary: ") + *it->summary);
        if (it->errorDetails)
            line(QStringLiteral("  Error: ") + *it->errorDetails);
    }

    line(QString());
    line(QStringLiteral("## Conversation (%1 messages)").arg(m_conversationLogs.size()));
    for (auto it = m_conversationLogs.crbegin(); it != m_conversationLogs.crend(); ++it) {
        line(QStringLiteral("- ") + mediumTimestamp(it->timestamp) + QStringLiteral(" | ")
            + it->role);
        // The report carries the message text in full, where the console line gives only its size.
        line(QStringLiteral("  ") + it->content);
    }

    line(QString());
    line(QStringLiteral("## API Calls (%1)").arg(m_apiLogs.size()));
    for (auto it = m_apiLogs.crbegin(); it != m_apiLogs.crend(); ++it) {
        const QString status
            = it->statusCode ? QString::number(*it->statusCode) : QStringLiteral("N/A");
        // A missing duration and one that does not fit a whole count both come out as "N/A".
        const auto ms = wholeMilliseconds(it->duration);
        const QString duration
            = ms ? QString::number(*ms) + QStringLiteral("ms") : QStringLiteral("N/A");
        line(QStringLiteral("- ") + mediumTimestamp(it->timestamp) + QStringLiteral(" | ")
            + it->method + u' ' + it->endpoint + QStringLiteral(" | ") + status
            + QStringLiteral(" | ") + duration);
        if (it->errorMessage)
            line(QStringLiteral("  Error: ") + *it->errorMessage);
    }
    return report;
}
