#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Models/OpenAIMessageLog.h"
#include "Models/ToolStatus.h"
#include "Utilities/Date.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One run of an assistant tool. Runs are followed through their changes by id; two copies
// with the same id but another status are different values.
struct ToolExecution
{
    ToolExecution() = default;
    // A new pending run with a fresh id, started at Clock::now().
    explicit ToolExecution(QString toolName);

    QUuid id;
    QString toolName;
    ToolStatus status = ToolStatus::pending;
    std::optional<QString> summary;
    Date startedAt;
    std::optional<Date> finishedAt;
    std::optional<QString> inputJSON;
    std::optional<QString> parsedInput;
    std::optional<QString> outputJSON;
    std::optional<QString> errorDetails;
    // Stored as reported by the tool, independent of startedAt and finishedAt.
    std::optional<double> executionTimeMs;
    std::optional<QString> conversationContext;
    std::optional<QList<OpenAIMessageLog>> openAIMessages;

    // Seconds from start to finish, not clamped; absent until the run has finished.
    std::optional<double> duration() const;

    bool operator==(const ToolExecution &) const = default;
};

size_t qHash(const ToolExecution &execution, size_t seed = 0);

template<>
struct JsonCoding<ToolExecution>
{
    static boost::json::value encode(const ToolExecution &execution, const CodingContext &context);
    static ToolExecution decode(const boost::json::value &value, const CodingContext &context);
};
