/*
 * Builds the system prompt, records what the user says and answers through a stream that is filled
 * on a later turn of the event loop. Construction puts the system message first; streamResponse()
 * appends the user's message, turns the processing flag on and returns the stream, and the delayed
 * callback fills and finishes it and turns the flag off. Messages enter through append() alone,
 * which keeps the typed list and the chat-API list in step. The JsonCoding specialisations convert
 * messages to and from JSON, the one for a whole message building on those for tool calls and
 * results.
 */
#include "Features/Assistant/AssistantAgent.h"

#include "Features/Assistant/AssistantResponseStream.h"
#include "Models/RecordDecoding.h"
#include "Services/OpenAIService.h"
#include "Tools/CreateCalendarEventOpenAITool.h"
#include "Tools/OpenAIToolRegistry.h"
#include "Utilities/Clock.h"
#include "Utilities/Logger.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <cstdlib>

namespace {

const char *const promptBeforeDate
    = "You are a helpful Orbanel with advanced reasoning capabilities. You follow an internal "
      "Think → Act → Reflect loop, but you DO NOT expose these labels or your chain-of-thought "
      "to the user. Instead, you provide clear, concise responses and confirmations.\n"
      "\n"
      "Context:\n"
      "• Current date & time (ISO-8601): ";

const char *const promptBeforeZone = "\n• User time zone: ";

// Opens with the bracket that closes the "(UTC" written by makeSystemPrompt(), so the pieces have
// to be joined in that order.
const char *const promptAfterZone
    = ")\n"
      "\n"
      "Calendar Tool Guidelines:\n"
      "• create_calendar_event requires:\n"
      "  - title: Event name (string)\n"
      "  - startTime: Simple ISO format YYYY-MM-DDTHH:MM:SS (no timezone, interpreted as local "
      "time)\n"
      "  - duration: Time in H:MM format (e.g., \"1:00\" for 1 hour, \"0:30\" for 30 minutes)\n"
      "• Optional fields: color (hex string like \"#3788d8\"), description (text)\n"
      "• When user doesn't specify duration, estimate based on event type (default \"1:00\")\n"
      "• Convert all times to the simple ISO format without timezone\n"
      "\n"
      "Response policy:\n"
      "1. Think and decide internally.\n"
      "2. Call tools when needed to fulfill requests.\n"
      "3. After tools finish, provide a clear summary (no raw JSON).\n"
      "4. Ask for clarification if critical information is missing.";

// The moment in UTC to the second, "2025-07-27T12:34:56Z".
QString internetDateTime(Date now)
{
    // Rounds down rather than towards zero, so a moment before 1970 also falls in the second it
    // belongs to: -0.5 becomes -1, where a plain cast would give 0.
    const double seconds = std::floor(now.timeIntervalSince1970());
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc());
    // The quoted T and Z are literal characters; the Z is true only because the value was built in
    // UTC.
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// "+05:30", "-00:30", "+00:00"
QString offsetText(int offsetSeconds)
{
    // The sign is taken from the original value and the digits from its magnitude, because the
    // hours alone can lose the sign: -1800 gives 0 hours and 30 minutes, and still reads "-00:30".
    const int magnitude = std::abs(offsetSeconds);
    const QString sign = offsetSeconds < 0 ? QStringLiteral("-") : QStringLiteral("+");
    return sign + QStringLiteral("%1:%2")
                      .arg(magnitude / 3600, 2, 10, QChar(u'0'))
                      .arg((magnitude / 60) % 60, 2, 10, QChar(u'0'));
}

} // namespace

AssistantAgent::AssistantAgent(
    CalendarEventOperations *calendarViewModel, QString systemPrompt, QObject *parent)
    : QObject(parent), m_openAIService(&OpenAIService::shared()),
      m_toolDescriptors(OpenAIToolRegistry::allTools())
{
    auto *calendarTool = new CreateCalendarEventOpenAITool(calendarViewModel);
    // The agent becomes the owner here; the hash holds plain pointers and deletes nothing.
    calendarTool->setParent(this);
    m_toolInstances.insert(CreateCalendarEventOpenAITool::name(), calendarTool);
    // Has to come before any user message, so that the system prompt is the first entry in both
    // lists.
    append(ChatMessage::Role::system, systemPrompt);
}

// The tool objects are QObject children of the agent and go with it.
AssistantAgent::~AssistantAgent() = default;

QString AssistantAgent::makeSystemPrompt()
{
    return makeSystemPrompt(Clock::now(), QTimeZone::systemTimeZone());
}

QString AssistantAgent::makeSystemPrompt(Date now, const QTimeZone &zone)
{
    // The offset is the one in force at the given moment, so daylight saving is included: a summer
    // date in Europe/Paris gives 7200 seconds and the text "Europe/Paris (UTC+02:00)".
    const int offset = zone.offsetFromUtc(now.toDateTime());
    return QString::fromUtf8(promptBeforeDate) + internetDateTime(now)
        + QString::fromUtf8(promptBeforeZone) + QString::fromUtf8(zone.id())
        + QStringLiteral(" (UTC") + offsetText(offset) + QString::fromUtf8(promptAfterZone);
}

void AssistantAgent::setProcessing(bool processing)
{
    // Setting the same value again is silent, so the signal marks real changes only.
    if (m_isProcessing == processing)
        return;
    m_isProcessing = processing;
    Q_EMIT isProcessingChanged();
}

void AssistantAgent::append(ChatMessage::Role role, const QString &text)
{
    // The two empty braces leave the tool calls and tool results unset, which is different from an
    // empty list.
    m_conversation.append({QUuid::createUuid(), role, text, Clock::now(), {}, {}});
    m_openAIMessages.append({{QStringLiteral("role"), rawValue(role)},
        {QStringLiteral("content"), text}});
    // Sent after both lists have grown, so a listener that reads either one sees the new message.
    Q_EMIT conversationChanged();
}

std::shared_ptr<AssistantResponseStream> AssistantAgent::streamResponse(const QString &text)
{
    // The message itself stays out of the log: it is the user's own text.
    Logger::shared().info(
        QStringLiteral("User message: %1 characters").arg(text.size()), LogCategory::general);
    append(ChatMessage::Role::user, text);
    setProcessing(true);

    // The callback holds its own reference, so the stream lives until it has been fed even if the
    // caller lets go of it. With the agent as context, the callback is dropped if the agent is
    // destroyed first.
    auto stream = std::make_shared<AssistantResponseStream>();
    // Fed on a later turn of the loop, so the caller has the stream before its chunk.
    QTimer::singleShot(0, this, [this, stream] {
        stream->yield(disabledNotice());
        stream->finish();
        // A waiting reader is resumed through the event loop, so the flag is already off when it
        // sees the chunk.
        setProcessing(false);
    });
    return stream;
}

boost::json::value JsonCoding<AssistantAgent::ChatMessage::ToolCall>::encode(
    const AssistantAgent::ChatMessage::ToolCall &call, const CodingContext &context)
{
    JsonObjectWriter writer(context, 3);
    writer.add("id", call.id);
    writer.add("name", call.name);
    writer.add("arguments", call.arguments);
    return writer.take();
}

AssistantAgent::ChatMessage::ToolCall JsonCoding<AssistantAgent::ChatMessage::ToolCall>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    // The values fill the struct by position. All three are strings, so a changed field order
    // would still compile and mix them up.
    return {reader.required<QString>("id"), reader.required<QString>("name"),
        reader.required<QString>("arguments")};
}

boost::json::value JsonCoding<AssistantAgent::ChatMessage::ToolCallResult>::encode(
    const AssistantAgent::ChatMessage::ToolCallResult &result, const CodingContext &context)
{
    JsonObjectWriter writer(context, 2);
    writer.add("toolCallId", result.toolCallId);
    writer.add("result", result.result);
    return writer.take();
}

AssistantAgent::ChatMessage::ToolCallResult
JsonCoding<AssistantAgent::ChatMessage::ToolCallResult>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    return {reader.required<QString>("toolCallId"), reader.required<QString>("result")};
}

boost::json::value JsonCoding<AssistantAgent::ChatMessage>::encode(
    const AssistantAgent::ChatMessage &message, const CodingContext &context)
{
    JsonObjectWriter writer(context, 6);
    writer.add("id", message.id);
    writer.add("role", message.role);
    writer.add("content", message.content);
    writer.add("timestamp", message.timestamp);
    // An unset optional goes through addOptional(), apart from the four fields that are written
    // for every message.
    writer.addOptional("toolCalls", message.toolCalls);
    writer.addOptional("toolCallResults", message.toolCallResults);
    return writer.take();
}

AssistantAgent::ChatMessage JsonCoding<AssistantAgent::ChatMessage>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    using Message = AssistantAgent::ChatMessage;
    const JsonObjectReader reader(value, context);
    Message message;
    // The four required fields come first; the tool lists may be missing and then stay unset, as
    // in the messages append() makes.
    message.id = reader.required<QUuid>("id");
    message.role = reader.required<Message::Role>("role");
    message.content = reader.required<QString>("content");
    message.timestamp = RecordDecoding::requiredDate(reader, "timestamp");
    message.toolCalls = reader.optional<QList<Message::ToolCall>>("toolCalls");
    message.toolCallResults = reader.optional<QList<Message::ToolCallResult>>("toolCallResults");
    return message;
}
