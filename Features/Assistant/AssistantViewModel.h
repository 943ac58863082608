#pragma once

#include "Features/Assistant/ChatBubble.h"
#include "Models/ToolExecution.h"
#include "Services/Persistence/ChatSession.h"
#include "Services/Persistence/ChatStorage.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

class AssistantAgent;
class CalendarEventOperations;
class CoreDataStack;

// The state behind a chat with the assistant: the rows of the chat, whether a reply is under
// way and in which phase, and the tool runs. Every user message and every reply is stored in
// the chat store, one session at a time; at start the newest session is continued, or a new
// one is made when the store holds none. While the store is still opening (another program may
// hold it), a conversation begins in a session of its own; its messages wait for the store and
// are stored in it.
//
// Stored messages are numbered within their session. A number is taken when a write starts
// (not when it ends), and a reply goes to the session that was current when its message was
// sent, so overlapping sends and a session switch during a reply never give two messages of a
// session the same number or put a reply under another conversation. Main thread.
class AssistantViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the composition root")
    Q_PROPERTY(QList<ChatBubble> chatHistory READ chatHistory NOTIFY chatHistoryChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(QList<ToolExecution> toolExecutions READ toolExecutions NOTIFY
            toolExecutionsChanged)
    Q_PROPERTY(ProcessingPhase processingPhase READ processingPhase NOTIFY processingPhaseChanged)

public:
    enum class ProcessingPhase { idle, thinking, usingTools };
    Q_ENUM(ProcessingPhase)

    // The program's chat store.
    explicit AssistantViewModel(
        CalendarEventOperations *calendarViewModel, QObject *parent = nullptr);
    AssistantViewModel(
        CalendarEventOperations *calendarViewModel, CoreDataStack &stack, QObject *parent = nullptr);
    ~AssistantViewModel() override;

    const QList<ChatBubble> &chatHistory() const { return m_chatHistory; }
    bool isProcessing() const { return m_isProcessing; }
    const QList<ToolExecution> &toolExecutions() const { return m_toolExecutions; }
    ProcessingPhase processingPhase() const { return m_processingPhase; }

    const ChatSession &currentSession() const { return m_currentSession; }
    // The number the next message stored in the current session receives.
    qint64 nextIndex() const;
    AssistantAgent &agent() const { return *m_agent; }
    // The calendar the agent's tool acts on; nothing once that calendar is gone.
    CalendarEventOperations *calendarViewModel() const;

    // Shows the text as the user's row and starts the reply; returns before anything is
    // stored. Blank texts are sent like any other.
    Q_INVOKABLE void sendMessage(const QString &text);
    // Deletes every stored session and message in one go and starts a new, empty session.
    Q_INVOKABLE void clearHistory();
    void switchToSession(const ChatSession &session);

    // A new welcome row (fresh id, now) every time it is read.
    ChatBubble welcomeMessage() const;
    static QString welcomeText();

    // The reply without the agent's reasoning labels: lines that start with **THINK** or
    // **ACT** (any letter case, after leading blanks) are dropped, the rest joined by line
    // feeds and trimmed.
    static QString stripInternalTags(const QString &text);

Q_SIGNALS:
    void chatHistoryChanged();
    void isProcessingChanged();
    void toolExecutionsChanged();
    void processingPhaseChanged();

private:
    void loadSession(const ChatSession &session);
    // The newest stored session, or a new one when the store holds none.
    void continueNewestSession();
    void storeOpened();
    // A new empty session becomes the current one; a failed save is reported with the line.
    void startNewSession(const QString &failureLine);
    qint64 reserveIndex(const ChatSession &session);
    void setProcessing(bool processing);
    void setPhase(ProcessingPhase phase);
    void setBubbleContent(const QUuid &id, const QString &content);
    void appendBubble(const QString &content, bool isFromUser, const QUuid &id = QUuid());
    void toolDidStart(const ToolExecution &execution);
    void toolDidFinish(const ToolExecution &execution);
    // Starts a fire-and-forget write of a message that is not part of a reply.
    void storeMessage(const QString &content, ChatStorage::ChatRole role);

    QCoro::Task<void> streamAssistantResponse(QString text, ChatSession session);
    QCoro::Task<void> saveMessageSync(
        QString content, ChatStorage::ChatRole role, ChatSession session, qint64 index);

    QList<ChatBubble> m_chatHistory;
    bool m_isProcessing = false;
    QList<ToolExecution> m_toolExecutions;
    ProcessingPhase m_processingPhase = ProcessingPhase::idle;

    CoreDataStack &m_stack;
    ChatStorage m_storage;
    AssistantAgent *m_agent = nullptr;
    ChatSession m_currentSession;
    // The next free number of each session this run has touched.
    QHash<QUuid, qint64> m_nextIndexBySession;
};
