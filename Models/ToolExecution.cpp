/*
 * Starts a record of one tool run, works out how long it took, hashes it and converts it to and
 * from JSON. A run begins with an id, a tool name and a start time; the finish time is optional,
 * and the duration depends on it. Encoder and decoder share the same key names, which have to
 * change together.
 */
#include "Models/ToolExecution.h"

#include "Models/JSONCoding.h"
#include "Models/RecordDecoding.h"

#include "Models/RecordHasher.h"
#include "Utilities/Clock.h"

// Inside std::move the name means the parameter, which hides the member; its text is moved away,
// so a constructor body should not read it afterwards.
ToolExecution::ToolExecution(QString toolName)
    : id(QUuid::createUuid()), toolName(std::move(toolName)), startedAt(Clock::now())
{ }

// Derived from the two dates on each call, so there is none until finishedAt is set. It does not
// consult executionTimeMs, which is stored separately and may differ.
std::optional<double> ToolExecution::duration() const
{
    if (!finishedAt)
        return std::nullopt;
    return finishedAt->timeIntervalSince(startedAt);
}

size_t qHash(const ToolExecution &execution, size_t seed)
{
    return RecordHasher(seed)
        .add(execution.id)
        .add(execution.toolName)
        .add(execution.status)
        .add(execution.summary)
        .add(execution.startedAt)
        .add(execution.finishedAt)
        .add(execution.inputJSON)
        .add(execution.parsedInput)
        .add(execution.outputJSON)
        .add(execution.errorDetails)
        .add(execution.executionTimeMs)
        .add(execution.conversationContext)
        .add(execution.openAIMessages)
        .result();
}

boost::json::value JsonCoding<ToolExecution>::encode(
    const ToolExecution &execution, const CodingContext &context)
{
    // Thirteen is the number of members added below.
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
    // Members with other keys are not collected here, unlike in TaskList, so decoding and encoding
    // again drops them.
    const JsonObjectReader reader(value, context);
    ToolExecution execution;
    execution.id = reader.required<QUuid>("id");
    execution.toolName = reader.required<QString>("toolName");
    execution.status = reader.required<ToolStatus>("status");
    execution.summary = reader.optional<QString>("summary");
    // Both dates and executionTimeMs are read through RecordDecoding instead of the reader's own
    // methods; the other fields use the reader directly.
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
