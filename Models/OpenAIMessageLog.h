#pragma once

#include "Models/Date.h"
#include "Models/JSONCoding.h"
#include "Models/RawValueEnum.h"

#include <QString>

#include <optional>

// One chat-API message exchanged on behalf of a tool run. Fixed once made.
struct OpenAIMessageLog
{
    // Case names follow the wire words, underscores included.
    enum class MessageType { request, response, stream_chunk, tool_call, tool_result };

    OpenAIMessageLog() = default;
    // Stamps the record with Clock::now().
    OpenAIMessageLog(MessageType type, QString content, std::optional<int> tokenCount,
        std::optional<QString> model);

    Date timestamp;
    MessageType type = MessageType::request;
    QString content;
    std::optional<int> tokenCount;
    std::optional<QString> model;

    bool operator==(const OpenAIMessageLog &) const = default;
};

template<>
struct RawValueTable<OpenAIMessageLog::MessageType>
{
    using MessageType = OpenAIMessageLog::MessageType;
    static constexpr const char *typeName = "MessageType";
    static constexpr std::array<RawValueEntry<MessageType>, 5> entries = {{
        {MessageType::request, "request"},
        {MessageType::response, "response"},
        {MessageType::stream_chunk, "stream_chunk"},
        {MessageType::tool_call, "tool_call"},
        {MessageType::tool_result, "tool_result"},
    }};
};

size_t qHash(const OpenAIMessageLog &log, size_t seed = 0);

template<>
struct JsonCoding<OpenAIMessageLog>
{
    static boost::json::value encode(const OpenAIMessageLog &log, const CodingContext &context);
    static OpenAIMessageLog decode(const boost::json::value &value, const CodingContext &context);
};
