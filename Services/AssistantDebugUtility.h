#pragma once

#include "Utilities/Date.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <optional>

// A developer self-test of the assistant: a direct chat-API check and an agent check, both
// switched off while the model call is, so the report says so and nothing is sent. Its report
// goes to the console.
class AssistantDebugUtility : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY debugResultsChanged)

public:
    struct DebugResult
    {
        QUuid id;
        QString testName;
        bool success = false;
        QString details;
        double duration = 0;
        Date timestamp;
        QVariantMap metrics;
    };

    class DebugLogger
    {
    public:
        enum class LogLevel { verbose = 0, detailed = 1, standard = 2, important = 3 };
        static std::optional<LogLevel> levelFromRawValue(int rawValue);

        LogLevel currentLevel() const { return m_currentLevel; }
        void setCurrentLevel(LogLevel level) { m_currentLevel = level; }

        // Prints "<prefix> message" when the level is at least the current one.
        void log(const QString &message, LogLevel level) const;

    private:
        LogLevel m_currentLevel = LogLevel::standard;
    };

    struct DirectAPIResult
    {
        QString status;
        QString details;
        QVariantMap metrics;
    };

    explicit AssistantDebugUtility(QObject *parent = nullptr);

    static DebugLogger &debugLogger();

    static QCoro::Task<DirectAPIResult> testDirectAPICall();
    static QCoro::Task<void> testAssistantAgent();
    // Runs both checks and prints the report.
    static QCoro::Task<void> runAllTests();

    bool isRunning() const { return m_isRunning; }
    const QList<DebugResult> &debugResults() const { return m_debugResults; }
    int resultCount() const { return int(m_debugResults.size()); }

    // "Results: <succeeded> succeeded, <failed> failed"
    QString getSummary() const;
    // Empties the results; observers hear of it even when there was nothing to empty.
    void clearResults();
    void appendResult(const DebugResult &result);

Q_SIGNALS:
    void isRunningChanged();
    void debugResultsChanged();

private:
    bool m_isRunning = false;
    QList<DebugResult> m_debugResults;
};
