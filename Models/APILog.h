#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Utilities/Date.h"

#include <QString>
#include <QUuid>

#include <optional>

// One chat-API call kept by the debug log.
struct APILog
{
    APILog() = default;
    // A fresh id, stamped with Clock::now().
    APILog(QString endpoint, QString method, std::optional<QString> requestBody = {},
        std::optional<QString> responseBody = {}, std::optional<int> statusCode = {},
        std::optional<double> duration = {}, std::optional<QString> errorMessage = {});

    QUuid id;
    Date timestamp;
    QString endpoint;
    QString method;
    std::optional<QString> requestBody;
    std::optional<QString> responseBody;
    std::optional<int> statusCode;
    // Seconds.
    std::optional<double> duration;
    std::optional<QString> errorMessage;
};

template<>
struct JsonCoding<APILog>
{
    static boost::json::value encode(const APILog &log, const CodingContext &context);
    // A read record is a new entry: it gets a fresh id and the current time.
    static APILog decode(const boost::json::value &value, const CodingContext &context);
};
