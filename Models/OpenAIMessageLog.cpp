/*
 * Builds, hashes and converts logged chat messages. A new message gets its time from the clock,
 * while a decoded one takes it from the JSON. Encoding and decoding use the same five keys, two of
 * which may be absent.
 */
#include "Models/OpenAIMessageLog.h"

#include "Models/JSONCoding.h"
#include "Models/RecordDecoding.h"

#include "Models/RecordHasher.h"
#include "Utilities/Clock.h"

// Inside the brackets each name means the parameter, not the member, so content and model are
// moved out of the arguments.
OpenAIMessageLog::OpenAIMessageLog(
    MessageType type, QString content, std::optional<int> tokenCount, std::optional<QString> model)
    : timestamp(Clock::now()), type(type), content(std::move(content)), tokenCount(tokenCount),
      model(std::move(model))
{ }

// Feeds in the same fields that the defaulted equality compares, so equal logs hash alike under
// one seed.
size_t qHash(const OpenAIMessageLog &log, size_t seed)
{
    return RecordHasher(seed)
        .add(log.timestamp)
        .add(log.type)
        .add(log.content)
        .add(log.tokenCount)
        .add(log.model)
        .result();
}

boost::json::value JsonCoding<OpenAIMessageLog>::encode(
    const OpenAIMessageLog &log, const CodingContext &context)
{
    JsonObjectWriter writer(context, 5);
    writer.add("timestamp", log.timestamp);
    writer.add("type", log.type);
    writer.add("content", log.content);
    // Only absence drops the key: a count of 0 is still written and reads back as 0, not as
    // unknown.
    writer.addOptional("tokenCount", log.tokenCount);
    writer.addOptional("model", log.model);
    return writer.take();
}

OpenAIMessageLog JsonCoding<OpenAIMessageLog>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    OpenAIMessageLog log;
    log.timestamp = RecordDecoding::requiredDate(reader, "timestamp");
    log.type = reader.required<OpenAIMessageLog::MessageType>("type");
    log.content = reader.required<QString>("content");
    log.tokenCount = reader.optional<int>("tokenCount");
    log.model = reader.optional<QString>("model");
    return log;
}
