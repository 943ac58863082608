/*
 * Prints a two-part self-test report to the console and, apart from that, keeps a list of results
 * with counts. Both checks only log and hand back a fixed "disabled" answer, and the run awaits
 * them one after the other. Report lines are printed directly, while lines sent through the shared
 * logger are filtered by level. The run does not add to the results list; appendResult does.
 */
#include "Services/AssistantDebugUtility.h"

#include "Utilities/Console.h"

namespace {

using LogLevel = AssistantDebugUtility::DebugLogger::LogLevel;

QString prefix(LogLevel level)
{
    switch (level) {
    case LogLevel::verbose: return QStringLiteral("🔍");
    case LogLevel::detailed: return QStringLiteral("📋");
    case LogLevel::standard: return QStringLiteral("ℹ️");
    // Leaves the switch for the return below, which therefore also covers a value outside the
    // enumerators.
    case LogLevel::important: break;
    }
    return QStringLiteral("⚠️");
}

// Console lines carry no line break of their own, so a text that starts or ends with one is
// printed as its separate lines.
void printText(const QString &text)
{
    // A line break followed by a rule gives an empty line and then the rule; an empty text still
    // prints one empty line.
    for (const QString &line : text.split(u'\n'))
        Console::print(line);
}

const QString disabledDetails = QStringLiteral("API testing is temporarily disabled");

} // namespace

std::optional<LogLevel> AssistantDebugUtility::DebugLogger::levelFromRawValue(int rawValue)
{
    // Checked before the cast, so only 0 to 3 become a level; -1 or 4 gives no value.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return LogLevel(rawValue);
}

void AssistantDebugUtility::DebugLogger::log(const QString &message, LogLevel level) const
{
    // A higher number is more urgent: with standard (2) current, detailed (1) is dropped and
    // important (3) is printed.
    if (int(level) >= int(m_currentLevel))
        Console::print(prefix(level) + u' ' + message);
}

AssistantDebugUtility::AssistantDebugUtility(QObject *parent) : QObject(parent)
{ }

AssistantDebugUtility::DebugLogger &AssistantDebugUtility::debugLogger()
{
    // One logger for the whole process, so a level set through it applies to all later callers.
    static DebugLogger logger;
    return logger;
}

QCoro::Task<AssistantDebugUtility::DirectAPIResult> AssistantDebugUtility::testDirectAPICall()
{
    debugLogger().log(QStringLiteral("🎯 Starting direct API test"), LogLevel::important);
    // The metrics stay empty, which makes runAllTests leave out its "Metrics" line.
    co_return DirectAPIResult {QStringLiteral("disabled"), disabledDetails, {}};
}

QCoro::Task<void> AssistantDebugUtility::testAssistantAgent()
{
    debugLogger().log(QStringLiteral("🎯 Starting AssistantAgent test"), LogLevel::important);
    debugLogger().log(disabledDetails, LogLevel::important);
    co_return;
}

QCoro::Task<void> AssistantDebugUtility::runAllTests()
{
    const QString rule(50, u'=');
    const QString dashes(30, u'-');
    // The level stays set after the run. The checks log as important, the highest level, so their
    // lines would show under any setting.
    debugLogger().setCurrentLevel(LogLevel::standard);
    printText(u'\n' + rule);
    printText(QStringLiteral("🚀 ASSISTANT DEBUG UTILITY"));
    printText(rule + u'\n');
    printText(QStringLiteral("📌 Test 1: Direct OpenAI API"));
    printText(dashes);
    QCoro::Task<DirectAPIResult> direct = testDirectAPICall();
    const DirectAPIResult result = co_await std::move(direct);
    printText(QStringLiteral("Status: ") + result.status);
    printText(QStringLiteral("Details: ") + result.details);
    if (!result.metrics.isEmpty()) {
        QStringList entries;
        // A QVariantMap iterates in key order, so the entries come out sorted by name.
        for (auto it = result.metrics.cbegin(); it != result.metrics.cend(); ++it)
            entries << it.key() + QStringLiteral(": ") + it.value().toString();
        printText(QStringLiteral("Metrics: [") + entries.join(QStringLiteral(", ")) + u']');
    }
    printText(QStringLiteral("\n📌 Test 2: Assistant Agent with Tools"));
    printText(dashes);
    QCoro::Task<void> agent = testAssistantAgent();
    co_await std::move(agent);
    printText(u'\n' + rule);
    printText(QStringLiteral("✅ All tests completed"));
    printText(rule + u'\n');
}

QString AssistantDebugUtility::getSummary() const
{
    // Only successes are counted and the rest are failures: 3 successes among 5 results read "3
    // succeeded, 2 failed".
    qsizetype succeeded = 0;
    for (const DebugResult &result : m_debugResults)
        succeeded += result.success ? 1 : 0;
    return QStringLiteral("Results: %1 succeeded, %2 failed")
        .arg(succeeded)
        .arg(m_debugResults.size() - succeeded);
}

void AssistantDebugUtility::clearResults()
{
    m_debugResults.clear();
    Q_EMIT debugResultsChanged();
}

void AssistantDebugUtility::appendResult(const DebugResult &result)
{
    m_debugResults.append(result);
    Q_EMIT debugResultsChanged();
}
