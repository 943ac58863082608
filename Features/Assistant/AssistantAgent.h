#pragma once

#include "Models/JSONCoding.h"
#include "Models/ToolExecution.h"
#include "Tools/ToolDescriptor.h"
#include "Utilities/Date.h"
#include "Utilities/RawValueEnum.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class AssistantResponseStream;
class CalendarEventOperations;
class OpenAIService;
class OpenAITool;

// The assistant's side of a conversation: the system prompt, the messages so far (also in the
// chat API's message form), the tools offered to the model and the chat-API configuration.
//
// The model call is switched off: a reply is one fixed notice, no request is ever sent, no
// tool is invoked and the tool callbacks are never called. Main thread.
class AssistantAgent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(int conversationCount READ conversationCount NOTIFY conversationChanged)

public:
    struct ChatMessage
    {
        enum class Role { user, assistant, system, tool };

        struct ToolCall
        {
            QString id;
            QString name;
            QString arguments; // the arguments object as JSON text

            bool operator==(const ToolCall &) const = default;
        };

        struct ToolCallResult
        {
            QString toolCallId;
            QString result;

            bool operator==(const ToolCallResult &) const = default;
        };

        QUuid id;
        Role role = Role::user;
        QString content;
        Date timestamp;
        std::optional<QList<ToolCall>> toolCalls;
        std::optional<QList<ToolCallResult>> toolCallResults;

        bool operator==(const ChatMessage &) const = default;
    };

    // The one chunk every reply consists of while the model call is off.
    static QString disabledNotice()
    {
        return QStringLiteral(
            "AI Assistant is temporarily disabled. API integration is currently being set up.");
    }

    AssistantAgent(
        CalendarEventOperations *calendarViewModel, QString systemPrompt, QObject *parent = nullptr);
    ~AssistantAgent() override;

    // The system prompt for this moment on the Clock, in the system's time zone.
    static QString makeSystemPrompt();
    static QString makeSystemPrompt(Date now, const QTimeZone &zone);

    // Records the user's message and answers with a stream of reply chunks, returned before
    // the first chunk is in it. Never throws while the model call is off.
    std::shared_ptr<AssistantResponseStream> streamResponse(const QString &text);

    bool isProcessing() const { return m_isProcessing; }
    const QList<ChatMessage> &conversation() const { return m_conversation; }
    int conversationCount() const { return int(m_conversation.size()); }
    const QList<QVariantMap> &openAIMessages() const { return m_openAIMessages; }
    const QList<ToolDescriptor> &toolDescriptors() const { return m_toolDescriptors; }
    OpenAITool *toolInstance(const QString &name) const { return m_toolInstances.value(name); }
    OpenAIService &openAIService() const { return *m_openAIService; }

    std::function<void(const ToolExecution &)> onToolStart;
    std::function<void(const ToolExecution &)> onToolFinish;

Q_SIGNALS:
    void isProcessingChanged();
    void conversationChanged();

private:
    void setProcessing(bool processing);
    void append(ChatMessage::Role role, const QString &text);

    bool m_isProcessing = false;
    QList<ChatMessage> m_conversation;
    QList<QVariantMap> m_openAIMessages;
    OpenAIService *m_openAIService = nullptr;
    QList<ToolDescriptor> m_toolDescriptors;
    QHash<QString, OpenAITool *> m_toolInstances; // owned
};

template<>
struct RawValueTable<AssistantAgent::ChatMessage::Role>
{
    static constexpr std::string_view typeName = "Role";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 4> rawValues
        = {"user", "assistant", "system", "tool"};
};

template<>
struct JsonCoding<AssistantAgent::ChatMessage::ToolCall>
{
    static boost::json::value encode(
        const AssistantAgent::ChatMessage::ToolCall &call, const CodingContext &context);
    static AssistantAgent::ChatMessage::ToolCall decode(
        const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<AssistantAgent::ChatMessage::ToolCallResult>
{
    static boost::json::value encode(
        const AssistantAgent::ChatMessage::ToolCallResult &result, const CodingContext &context);
    static AssistantAgent::ChatMessage::ToolCallResult decode(
        const boost::json::value &value, const CodingContext &context);
};

template<>
struct JsonCoding<AssistantAgent::ChatMessage>
{
    static boost::json::value encode(
        const AssistantAgent::ChatMessage &message, const CodingContext &context);
    static AssistantAgent::ChatMessage decode(
        const boost::json::value &value, const CodingContext &context);
};
