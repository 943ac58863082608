/*
 * Assembles the default API configuration, derives the connection settings of a service from its
 * configuration, and converts the answer format to and from JSON. standard() feeds the default
 * constructor, which delegates to the other one, where the time-outs are worked out; shared() runs
 * that chain once. The JSON conversion needs no service instance.
 */
#include "Services/OpenAIService.h"

#include "Models/JSONCoding.h"
#include "Utilities/Secrets.h"

#include <QSettings>

OpenAIService::Configuration OpenAIService::Configuration::standard()
{
    // A missing secret and an empty one are treated alike: both fall through to the setting. The
    // placeholder replaces only a missing setting, so one stored as empty text is returned empty.
    QString key = Secrets::shared().openAIKey().value_or(QString());
    if (key.isEmpty())
        key = QSettings().value(apiKeySettingsKey(), placeholderAPIKey()).toString();
    return {key, QUrl(QStringLiteral("https://api.openai.com")), Model::gpt41, 60, 3,
        ReasoningEffort::medium, ResponseFormat::text(), true, false};
}

OpenAIService::OpenAIService(Configuration configuration)
    : m_configuration(std::move(configuration))
{
    m_session.timeoutIntervalForRequest = m_configuration.timeout;
    // Twice the time of a single request: the default 60 seconds give 120.
    m_session.timeoutIntervalForResource = m_configuration.timeout + m_configuration.timeout;
    m_session.httpMaximumConnectionsPerHost = 5;
    m_session.reloadIgnoringLocalCache = true;
}

OpenAIService::OpenAIService() : OpenAIService(Configuration::standard())
{ }

OpenAIService &OpenAIService::shared()
{
    // Never deleted, so references to it stay valid even while other statics are destroyed at
    // exit.
    static OpenAIService *instance = new OpenAIService;
    return *instance;
}

boost::json::value JsonCoding<OpenAIService::ResponseFormat>::encode(
    const OpenAIService::ResponseFormat &format, const CodingContext &context)
{
    using Kind = OpenAIService::ResponseFormat::Kind;
    JsonObjectWriter writer(context, 2);
    switch (format.kind()) {
    case Kind::text: writer.add("type", QStringLiteral("text")); break;
    case Kind::json: writer.add("type", QStringLiteral("json_object")); break;
    case Kind::jsonSchema:
        writer.add("type", QStringLiteral("json_schema"));
        writer.add("schema", format.schema());
        break;
    }
    return writer.take();
}

OpenAIService::ResponseFormat JsonCoding<OpenAIService::ResponseFormat>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    using ResponseFormat = OpenAIService::ResponseFormat;
    const JsonObjectReader reader(value, context);
    const QString type = reader.required<QString>("type");
    // encode() writes "json_object"; the shorter name is accepted on reading as well.
    if (type == u"json" || type == u"json_object")
        return ResponseFormat::json();
    if (type == u"json_schema")
        return ResponseFormat::jsonSchema(reader.required<QString>("schema"));
    // Formats this program does not know are asked for as plain text.
    return ResponseFormat::text();
}
