/*
 * Builds conversation log entries and converts them to and from JSON. Writing covers all six
 * members, while reading hands only the four caller-supplied ones to the constructor, so an entry
 * written and read back keeps its text but not its identity.
 */
#include "Models/ConversationLog.h"

#include "Models/JSONCoding.h"
#include "Utilities/Clock.h"

// Inside the parentheses the names mean the parameters, which hide the members, so each by-value
// argument is moved into its member.
ConversationLog::ConversationLog(QString role, QString content,
    std::optional<QString> conversationId, std::optional<int> tokenCount)
    : id(QUuid::createUuid()), timestamp(Clock::now()), role(std::move(role)),
      content(std::move(content)), conversationId(std::move(conversationId)), tokenCount(tokenCount)
{ }

boost::json::value JsonCoding<ConversationLog>::encode(
    const ConversationLog &log, const CodingContext &context)
{
    JsonObjectWriter writer(context, 6);
    writer.add("id", log.id);
    writer.add("timestamp", log.timestamp);
    writer.add("role", log.role);
    writer.add("content", log.content);
    writer.addOptional("conversationId", log.conversationId);
    writer.addOptional("tokenCount", log.tokenCount);
    return writer.take();
}

ConversationLog JsonCoding<ConversationLog>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    // The stored id and timestamp are not looked at, so their values have no effect on the result.
    QString role = reader.required<QString>("role");
    QString content = reader.required<QString>("content");
    std::optional<QString> conversationId = reader.optional<QString>("conversationId");
    const std::optional<int> tokenCount = reader.optional<int>("tokenCount");
    return ConversationLog(
        std::move(role), std::move(content), std::move(conversationId), tokenCount);
}
