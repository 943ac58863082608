#pragma once

#include "Models/JSONCoding.h"
#include "Utilities/LogCategories.h"
#include "Utilities/RawValueEnum.h"

#include <QString>
#include <QUrl>

// Everything the assistant would need to talk to a chat-completion API: model, reasoning
// effort, answer format, key and origin, time-outs, retries and two mode flags. It is
// configuration only: it has no operation that builds or sends a request, so nothing of the
// conversation leaves the machine.
class OpenAIService
{
public:
    enum class Model {
        o3,
        o3Mini,
        o4Mini,
        gpt4o,
        gpt4oMini,
        gpt4Turbo,
        gpt41,
        gpt41Mini,
        gpt41Nano,
    };

    enum class ReasoningEffort { low, medium, high };

    // The requested answer format; jsonSchema carries the schema as text.
    class ResponseFormat
    {
    public:
        enum class Kind { jsonSchema, text, json };

        static ResponseFormat text() { return ResponseFormat(Kind::text, {}); }
        static ResponseFormat json() { return ResponseFormat(Kind::json, {}); }
        static ResponseFormat jsonSchema(QString schema)
        {
            return ResponseFormat(Kind::jsonSchema, std::move(schema));
        }

        Kind kind() const { return m_kind; }
        // The schema of a jsonSchema format; empty for the others.
        const QString &schema() const { return m_schema; }

        bool operator==(const ResponseFormat &) const = default;

    private:
        ResponseFormat(Kind kind, QString schema) : m_kind(kind), m_schema(std::move(schema)) { }

        Kind m_kind;
        QString m_schema;
    };

    struct Configuration
    {
        QString apiKey;
        QUrl baseURL;
        Model model;
        double timeout; // seconds
        int maxRetries;
        ReasoningEffort reasoningEffort;
        ResponseFormat responseFormat;
        bool useStatefulMode;
        bool useWorkerProxy;

        // The placeholder that stands where no key is configured; it opens nothing.
        static QString placeholderAPIKey() { return QStringLiteral("blank-credential-0000"); }
        // The setting that holds the key when neither the environment nor Secrets.plist
        // gives one; it reads as the placeholder until set.
        static QString apiKeySettingsKey() { return QStringLiteral("openAIAPIKey"); }

        // The default configuration. The key comes from OPENAI_API_KEY (environment, then the
        // per-user Secrets.plist), else from the setting above: no key is built into the
        // program.
        static Configuration standard();
    };

    // How the service's connections are set up: per-request and whole-resource time-outs,
    // connections per host, and whether a locally cached response may answer.
    struct SessionConfiguration
    {
        double timeoutIntervalForRequest = 60;
        double timeoutIntervalForResource = 120;
        int httpMaximumConnectionsPerHost = 5;
        bool reloadIgnoringLocalCache = true;
    };

    explicit OpenAIService(Configuration configuration);
    OpenAIService();

    // Made on first use with the default configuration, thread-safely; lives for the process.
    static OpenAIService &shared();

    const Configuration &configuration() const { return m_configuration; }
    const SessionConfiguration &sessionConfiguration() const { return m_session; }
    const QLoggingCategory &logger() const { return lcOpenAIService(); }

private:
    Configuration m_configuration;
    SessionConfiguration m_session;
};

template<>
struct RawValueTable<OpenAIService::Model>
{
    static constexpr std::string_view typeName = "Model";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 9> rawValues = {"o3", "o3-mini", "o4-mini",
        "gpt-4o", "gpt-4o-mini", "gpt-4-turbo", "gpt-4.1", "gpt-4.1-mini", "gpt-4.1-nano"};
};

template<>
struct RawValueTable<OpenAIService::ReasoningEffort>
{
    static constexpr std::string_view typeName = "ReasoningEffort";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 3> rawValues = {"low", "medium", "high"};
};

inline size_t qHash(OpenAIService::Model value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

inline size_t qHash(OpenAIService::ReasoningEffort value, size_t seed = 0)
{
    return qHashRawValue(value, seed);
}

template<>
struct JsonCoding<OpenAIService::ResponseFormat>
{
    static boost::json::value encode(
        const OpenAIService::ResponseFormat &format, const CodingContext &context);
    static OpenAIService::ResponseFormat decode(
        const boost::json::value &value, const CodingContext &context);
};
