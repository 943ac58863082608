/*
 * Checks the values and JSON forms that OpenAIService builds its requests on, without sending one.
 * Raw values and response formats are decoded from literal JSON and encoded again, which pins both
 * the accepted spellings and the written ones. The remaining tests read the shared service's
 * default configuration, the API key's fallback order and the session timeouts derived from the
 * configuration. The key test changes the application's settings, so it clears its entry before
 * and after use.
 */
#include "Models/JSONCoding.h"
#include "Services/OpenAIService.h"
#include "Utilities/Secrets.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>
#include <QtTest>

namespace {

using Model = OpenAIService::Model;
using ReasoningEffort = OpenAIService::ReasoningEffort;
using ResponseFormat = OpenAIService::ResponseFormat;

ResponseFormat decodeFormat(const QByteArray &json)
{
    return JSONDecoder().decode<ResponseFormat>(json);
}

} // namespace

class tst_OpenAIService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelsAndEffortsAreReadExactly()
    {
        // Raw values match exactly: a change of case or a trailing space gives no model rather
        // than a near match.
        QCOMPARE(fromRawValue<Model>(QStringLiteral("gpt-4.1")), std::optional(Model::gpt41));
        QVERIFY(!fromRawValue<Model>(QStringLiteral("GPT-4.1")));
        QVERIFY(!fromRawValue<Model>(QStringLiteral("gpt-4.1 ")));
        QVERIFY(!fromRawValue<Model>(QString()));
        QCOMPARE(fromRawValue<ReasoningEffort>(QStringLiteral("medium")),
            std::optional(ReasoningEffort::medium));
        QVERIFY(!fromRawValue<ReasoningEffort>(QStringLiteral("Medium")));

        const QList<Model> models = allCases<Model>();
        // The count and both ends of the list are fixed here, so adding, removing or moving a
        // model at either end means changing these lines too.
        QCOMPARE(models.size(), 9);
        QCOMPARE(models.constFirst(), Model::o3);
        QCOMPARE(models.constLast(), Model::gpt41Nano);
        QCOMPARE(allCases<ReasoningEffort>().size(), 3);

        QCOMPARE(JSONEncoder().encode(Model::gpt4oMini), QByteArray(R"("gpt-4o-mini")"));
        // An unknown model is an error when decoded, unlike an unknown response format, which
        // falls back to text.
        QVERIFY_THROWS_EXCEPTION(DecodingError, JSONDecoder().decode<Model>(R"("gpt-5")"));
    }

    // Each row gives the JSON, the expected kind and the expected schema. The schema column is not
    // looked at in rows with kind -1.
    void responseFormatsHaveTheirJsonForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("kind"); // -1: decoding fails
        QTest::addColumn<QString>("schema");
        QTest::newRow("text") << QByteArray(R"({"type":"text"})") << int(ResponseFormat::Kind::text)
                              << QString();
        QTest::newRow("json_object")
            << QByteArray(R"({"type":"json_object"})") << int(ResponseFormat::Kind::json) << QString();
        // "json" is accepted on reading as another spelling of "json_object", the form that is
        // written.
        QTest::newRow("json") << QByteArray(R"({"type":"json"})") << int(ResponseFormat::Kind::json)
                              << QString();
        QTest::newRow("unknown format")
            << QByteArray(R"({"type":"yaml"})") << int(ResponseFormat::Kind::text) << QString();
        QTest::newRow("capitals")
            << QByteArray(R"({"type":"JSON"})") << int(ResponseFormat::Kind::text) << QString();
        // The schema travels as a string that itself contains JSON, so after unescaping it is
        // {"a":1}. The extra "other" member is ignored.
        QTest::newRow("schema")
            << QByteArray("{\"type\":\"json_schema\",\"schema\":\"{\\\"a\\\":1}\",\"other\":2}")
            << int(ResponseFormat::Kind::jsonSchema) << QStringLiteral(R"({"a":1})");
        QTest::newRow("schema missing") << QByteArray(R"({"type":"json_schema"})") << -1 << QString();
        // A schema given as a JSON object is refused, even an empty one, because a string is
        // expected.
        QTest::newRow("schema object")
            << QByteArray(R"({"type":"json_schema","schema":{}})") << -1 << QString();
        QTest::newRow("no type") << QByteArray(R"({"schema":"x"})") << -1 << QString();
        // The fallback to text covers unknown strings only; a type that is missing or not a string
        // is an error.
        QTest::newRow("type number") << QByteArray(R"({"type":1})") << -1 << QString();
    }

    void responseFormatsHaveTheirJsonForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, kind);
        QFETCH(QString, schema);
        if (kind < 0) {
            QVERIFY_THROWS_EXCEPTION(DecodingError, decodeFormat(json));
            return;
        }
        const ResponseFormat format = decodeFormat(json);
        QCOMPARE(int(format.kind()), kind);
        QCOMPARE(format.schema(), schema);
        // The round trip compares decoded values, not bytes, because {"type":"json"} is written
        // back as {"type":"json_object"}.
        QCOMPARE(decodeFormat(JSONEncoder().encode(format)), format);
    }

    void formatsEncodeAndCompare()
    {
        QCOMPARE(JSONEncoder().encode(ResponseFormat::json()), QByteArray(R"({"type":"json_object"})"));
        QCOMPARE(JSONEncoder().encode(ResponseFormat::jsonSchema(QStringLiteral("{}"))),
            QByteArray(R"({"type":"json_schema","schema":"{}"})"));
        QVERIFY(ResponseFormat::jsonSchema(QStringLiteral("a"))
            != ResponseFormat::jsonSchema(QStringLiteral("b")));
        // With a null schema only the kind can tell these formats apart, so equality has to
        // compare the kind as well as the schema text.
        QVERIFY(ResponseFormat::jsonSchema(QString()) != ResponseFormat::text());
        QVERIFY(ResponseFormat::jsonSchema(QString()) != ResponseFormat::json());
    }

    void theDefaultConfiguration()
    {
        const OpenAIService &service = OpenAIService::shared();
        // Two calls must give the same object, not equal copies.
        QCOMPARE(&OpenAIService::shared(), &service);
        const OpenAIService::Configuration &configuration = service.configuration();
        QCOMPARE(configuration.model, Model::gpt41);
        QCOMPARE(configuration.timeout, 60.0);
        QCOMPARE(configuration.maxRetries, 3);
        QCOMPARE(configuration.reasoningEffort, ReasoningEffort::medium);
        QCOMPARE(configuration.responseFormat, ResponseFormat::text());
        QVERIFY(configuration.useStatefulMode);
        QVERIFY(!configuration.useWorkerProxy);
        QCOMPARE(configuration.baseURL.scheme(), QStringLiteral("https"));
        QVERIFY(configuration.baseURL.path().isEmpty());
        QCOMPARE(service.sessionConfiguration().timeoutIntervalForRequest, 60.0);
        // The limit for the whole resource is twice the limit for one request: 60 s gives 120 s.
        QCOMPARE(service.sessionConfiguration().timeoutIntervalForResource, 120.0);
        QCOMPARE(service.sessionConfiguration().httpMaximumConnectionsPerHost, 5);
        QVERIFY(service.sessionConfiguration().reloadIgnoringLocalCache);
        QCOMPARE(QString::fromUtf8(service.logger().categoryName()),
            QStringLiteral("com.Halvern.Tovrela.OpenAIService"));
    }

    void theKeyIsASettingWithThePlaceholderAsDefault()
    {
        // No OPENAI_API_KEY in the test's environment or Secrets.plist.
        QVERIFY(!Secrets::shared().openAIKey());
        QSettings().remove(OpenAIService::Configuration::apiKeySettingsKey());
        QCOMPARE(OpenAIService::Configuration::standard().apiKey,
            QStringLiteral("blank-credential-0000"));
        QCOMPARE(OpenAIService::Configuration::placeholderAPIKey().size(), 21);
        // standard() reads the settings at each call, so the new value shows without a restart.
        QSettings().setValue(OpenAIService::Configuration::apiKeySettingsKey(), "sk-from-settings");
        QCOMPARE(OpenAIService::Configuration::standard().apiKey, QStringLiteral("sk-from-settings"));
        // Settings outlive the process, so the entry is removed again.
        QSettings().remove(OpenAIService::Configuration::apiKeySettingsKey());
    }

    // The doubling holds for a changed timeout too: 7.5 s per request gives 15 s for the resource,
    // so neither is a fixed number.
    void timeoutsFollowTheConfiguration()
    {
        OpenAIService::Configuration configuration = OpenAIService::Configuration::standard();
        configuration.timeout = 7.5;
        const OpenAIService service(configuration);
        QCOMPARE(service.sessionConfiguration().timeoutIntervalForRequest, 7.5);
        QCOMPARE(service.sessionConfiguration().timeoutIntervalForResource, 15.0);
    }
};

TOVRELA_TEST_MAIN(tst_OpenAIService)
#include "tst_OpenAIService.moc"
