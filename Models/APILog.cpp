/*
 * Creates chat-API log entries and converts them to and from JSON. Encoding writes the whole
 * entry, but decoding goes through the same constructor as a live call, so identity and time do
 * not survive a round trip.
 */
#include "Models/APILog.h"

#include "Models/JSONCoding.h"
#include "Models/RecordDecoding.h"
#include "Utilities/Clock.h"

// Parameters share the members' names; inside each initializer's parentheses the name means the
// parameter, which is empty or unspecified once moved from.
APILog::APILog(QString endpoint, QString method, std::optional<QString> requestBody,
    std::optional<QString> responseBody, std::optional<int> statusCode,
    std::optional<double> duration, std::optional<QString> errorMessage)
    : id(QUuid::createUuid()), timestamp(Clock::now()), endpoint(std::move(endpoint)),
      method(std::move(method)), requestBody(std::move(requestBody)),
      responseBody(std::move(responseBody)), statusCode(statusCode), duration(duration),
      errorMessage(std::move(errorMessage))
{ }

boost::json::value JsonCoding<APILog>::encode(const APILog &log, const CodingContext &context)
{
    // Nine matches the add calls below, four required and five optional; keep it in step when a
    // field is added.
    JsonObjectWriter writer(context, 9);
    writer.add("id", log.id);
    writer.add("timestamp", log.timestamp);
    writer.add("endpoint", log.endpoint);
    writer.add("method", log.method);
    writer.addOptional("requestBody", log.requestBody);
    writer.addOptional("responseBody", log.responseBody);
    writer.addOptional("statusCode", log.statusCode);
    writer.addOptional("duration", log.duration);
    writer.addOptional("errorMessage", log.errorMessage);
    return writer.take();
}

APILog JsonCoding<APILog>::decode(const boost::json::value &value, const CodingContext &context)
{
    // The stored id and timestamp are deliberately not read: an entry stamped 10:00 and decoded at
    // 12:00 carries 12:00. Code that needs the original values must assign them afterwards.
    const JsonObjectReader reader(value, context);
    QString endpoint = reader.required<QString>("endpoint");
    QString method = reader.required<QString>("method");
    std::optional<QString> requestBody = reader.optional<QString>("requestBody");
    std::optional<QString> responseBody = reader.optional<QString>("responseBody");
    const std::optional<int> statusCode = reader.optional<int>("statusCode");
    const std::optional<double> duration = RecordDecoding::optionalNumber(reader, "duration");
    std::optional<QString> errorMessage = reader.optional<QString>("errorMessage");
    return APILog(std::move(endpoint), std::move(method), std::move(requestBody),
        std::move(responseBody), statusCode, duration, std::move(errorMessage));
}
