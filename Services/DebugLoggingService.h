#pragma once

#include "Models/APILog.h"
#include "Models/ConversationLog.h"
#include "Models/ToolExecution.h"
#include "Services/VerbosityLevel.h"

#include <QList>
#include <QObject>
#include <QString>

// An in-memory diagnostic log of the assistant: tool runs, conversation messages and chat-API
// calls, each list capped so a long session stays bounded. Each record is echoed as one console
// line when the verbosity allows, and everything can be exported as a Markdown report. Nothing
// is kept on disk. Main thread only.
class DebugLoggingService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QList<ToolExecution> recentExecutions READ recentExecutions NOTIFY recentExecutionsChanged)
    Q_PROPERTY(QList<ConversationLog> conversationLogs READ conversationLogs NOTIFY
            conversationLogsChanged)
    Q_PROPERTY(QList<APILog> apiLogs READ apiLogs NOTIFY apiLogsChanged)
    Q_PROPERTY(bool isLoggingEnabled READ isLoggingEnabled WRITE setLoggingEnabled NOTIFY
            isLoggingEnabledChanged)
    Q_PROPERTY(VerbosityLevel verbosityLevel READ verbosityLevel WRITE setVerbosityLevel NOTIFY
            verbosityLevelChanged)

public:
    static DebugLoggingService &shared();

    const QList<ToolExecution> &recentExecutions() const { return m_recentExecutions; }
    const QList<ConversationLog> &conversationLogs() const { return m_conversationLogs; }
    const QList<APILog> &apiLogs() const { return m_apiLogs; }
    bool isLoggingEnabled() const { return m_isLoggingEnabled; }
    VerbosityLevel verbosityLevel() const { return m_verbosityLevel; }

    void setLoggingEnabled(bool enabled);
    void setVerbosityLevel(VerbosityLevel level);

    void logToolExecution(const ToolExecution &execution);
    void logConversationMessage(const ConversationLog &message);
    void logAPICall(const APILog &call);
    // Prints "🐛 [LEVEL] message" when logging is on and the level is within the verbosity.
    void log(const QString &message, VerbosityLevel level);

    // Empties the lists even while logging is off; the notice prints only when it is on.
    void clearAllLogs();
    QString exportLogs() const;

Q_SIGNALS:
    void recentExecutionsChanged();
    void conversationLogsChanged();
    void apiLogsChanged();
    void isLoggingEnabledChanged();
    void verbosityLevelChanged();

private:
    DebugLoggingService();

    QList<ToolExecution> m_recentExecutions;
    QList<ConversationLog> m_conversationLogs;
    QList<APILog> m_apiLogs;
    bool m_isLoggingEnabled = true;
    VerbosityLevel m_verbosityLevel = VerbosityLevel::detailed;
    const qsizetype m_maxLogs = 1000;
    const qsizetype m_maxExecutions = 500;
};
