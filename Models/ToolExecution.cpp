#include "Models/ToolExecution.h"

#include "Models/RecordDecoding.h"

#include "Models/RecordHashing.h"
#include "Utilities/Clock.h"

using RecordHashing::hashOptional;

ToolExecution::ToolExecution(QString toolName)
    : id(QUuid::createUuid()), toolName(std::move(toolName)), startedAt(Clock::now())
{ }

std::optional<double> ToolExecution::duration() const
{
    if (!finishedAt)
        return std::nullopt;
    return finishedAt->timeIntervalSince(startedAt);
}

size_t qHash(const ToolExecution &execution, size_t seed)
{
    seed = qHashMulti(seed, execution.id, execution.toolName, rawValue(execution.status));
    seed = hashOptional(execution.summary, seed);
    seed = qHash(execution.startedAt, seed);
    seed = hashOptional(execution.finishedAt, seed);
    seed = hashOptional(execution.inputJSON, seed);
    seed = hashOptional(execution.parsedInput, seed);
    seed = hashOptional(execution.outputJSON, seed);
    seed = hashOptional(execution.errorDetails, seed);
    seed = execution.executionTimeMs
        ? RecordHashing::hashDouble(*execution.executionTimeMs, qHash(true, seed))
        : qHash(false, seed);
    seed = hashOptional(execution.conversationContext, seed);
    if (!execution.openAIMessages)
        return qHash(false, seed);
    return qHashRange(
        execution.openAIMessages->cbegin(), execution.openAIMessages->cend(), qHash(true, seed));
}

boost::json::value JsonCoding<ToolExecution>::encode(
    const ToolExecution &execution, const CodingContext &context)
{
    JsonObjectWriter writer(context, 13);
    writer.add("id", execution.id);
    writer.add("toolName", execution.toolName);
    writer.add("status", execution.status);
    writer.addOptional("summary", execution.summary);
    writer.add("startedAt", execution.startedAt);
    writer.addOptional("finishedAt", execution.finishedAt);
    writer.addOptional("inputJSON", execution.inputJSON);
    writer.addOptional("parsedInput", execution.parsedInput);
    writer.addOptional("outputJSON", execution.outputJSON);
    writer.addOptional("errorDetails", execution.errorDetails);
    writer.addOptional("executionTimeMs", execution.executionTimeMs);
    writer.addOptional("conversationContext", execution.conversationContext);
    writer.addOptional("openAIMessages", execution.openAIMessages);
    return writer.take();
}

ToolExecution JsonCoding<ToolExecution>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    ToolExecution execution;
    execution.id = reader.required<QUuid>("id");
    execution.toolName = reader.required<QString>("toolName");
    execution.status = reader.required<ToolStatus>("status");
    execution.summary = reader.optional<QString>("summary");
    execution.startedAt = RecordDecoding::requiredDate(reader, "startedAt");
    execution.finishedAt = RecordDecoding::optionalDate(reader, "finishedAt");
    execution.inputJSON = reader.optional<QString>("inputJSON");
    execution.parsedInput = reader.optional<QString>("parsedInput");
    execution.outputJSON = reader.optional<QString>("outputJSON");
    execution.errorDetails = reader.optional<QString>("errorDetails");
    execution.executionTimeMs = RecordDecoding::optionalNumber(reader, "executionTimeMs");
    execution.conversationContext = reader.optional<QString>("conversationContext");
    execution.openAIMessages = reader.optional<QList<OpenAIMessageLog>>("openAIMessages");
    return execution;
}
