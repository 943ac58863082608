#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Utilities/Date.h"

#include <QString>
#include <QUuid>

#include <optional>

// One conversation message kept by the debug log.
struct ConversationLog
{
    ConversationLog() = default;
    // A fresh id, stamped with Clock::now().
    ConversationLog(QString role, QString content, std::optional<QString> conversationId = {},
        std::optional<int> tokenCount = {});

    QUuid id;
    Date timestamp;
    QString role;
    QString content;
    std::optional<QString> conversationId;
    std::optional<int> tokenCount;
};

template<>
struct JsonCoding<ConversationLog>
{
    static boost::json::value encode(const ConversationLog &log, const CodingContext &context);
    // A read record is a new entry: it gets a fresh id and the current time.
    static ConversationLog decode(const boost::json::value &value, const CodingContext &context);
};
