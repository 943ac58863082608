/*
 * Declares the record of a chat message together with what lets it be compared, hashed and stored
 * as JSON. The enum table supplies the texts for the message type, which the record's own coding
 * then uses. The JSON library is only forward-declared here, so code that encodes or decodes needs
 * the full coding header as well.
 */
#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Utilities/Date.h"
#include "Utilities/RawValueEnum.h"

#include <QString>

#include <optional>

// One chat-API message exchanged on behalf of a tool run. Fixed once made.
struct OpenAIMessageLog
{
    // Case names follow the wire words, underscores included.
    enum class MessageType { request, response, stream_chunk, tool_call, tool_result };

    // Gives decode a blank record to fill, so a log that is read keeps its stored timestamp.
    OpenAIMessageLog() = default;
    // Stamps the record with Clock::now().
    OpenAIMessageLog(MessageType type, QString content, std::optional<int> tokenCount,
        std::optional<QString> model);

    Date timestamp;
    MessageType type = MessageType::request;
    QString content;
    std::optional<int> tokenCount;
    std::optional<QString> model;

    // The timestamp counts too, so the same content logged at two different moments compares
    // unequal.
    bool operator==(const OpenAIMessageLog &) const = default;
};

template<>
struct RawValueTable<OpenAIMessageLog::MessageType>
{
    static constexpr std::string_view typeName = "MessageType";
    static constexpr bool hasAllCases = false;
    // The texts stand in enumerator order; a new case needs its text at the same position.
    static constexpr std::array<std::string_view, 5> rawValues
        = {"request", "response", "stream_chunk", "tool_call", "tool_result"};
};

inline size_t qHash(OpenAIMessageLog::MessageType value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

size_t qHash(const OpenAIMessageLog &log, size_t seed = 0);

template<>
struct JsonCoding<OpenAIMessageLog>
{
    static boost::json::value encode(const OpenAIMessageLog &log, const CodingContext &context);
    static OpenAIMessageLog decode(const boost::json::value &value, const CodingContext &context);
};
