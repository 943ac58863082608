/*
 * Checks how tool descriptors are written to and read from JSON. The registered calendar tool is
 * compared with a golden file, and small hand-written texts cover the property types, missing
 * members and unknown members. Decoding errors are checked by their coding path as well, since
 * that path tells where in the document the fault lies.
 */
#include "Models/JSONCoding.h"
#include "Tools/OpenAIToolRegistry.h"
#include "Tools/ToolDescriptor.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QtTest>

namespace {

using PropertyType = ToolDescriptor::PropertyDescriptor::PropertyType;

// Ends the whole program when the file cannot be opened, so a missing fixture does not show up as
// a puzzling mismatch against empty text.
QByteArray fixture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return file.readAll();
}

ToolDescriptor::PropertyDescriptor decodeProperty(const QByteArray &json)
{
    return JSONDecoder().decode<ToolDescriptor::PropertyDescriptor>(json);
}

} // namespace

class tst_ToolDescriptor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theCalendarToolMatchesItsSchema()
    {
        const QList<ToolDescriptor> tools = OpenAIToolRegistry::allTools();
        // Registering another tool fails here first, since the golden file describes a single one.
        QCOMPARE(tools.size(), 1);
        const QByteArray golden = fixture(
            QFINDTESTDATA("../fixtures/assistant/create-calendar-event-tool.json"));
        // Same members, same texts, same order: the golden file parsed and written compactly.
        QCOMPARE(JSONEncoder().encode(tools.constFirst()),
            serializeJson(parseJson(golden), OutputFormatting::compact));
    }

    // Writing leaves an unset description out altogether, while reading takes an explicit null as
    // unset too.
    void anAbsentDescriptionWritesNoMember()
    {
        const ToolDescriptor::PropertyDescriptor property {PropertyType::boolean, std::nullopt};
        QCOMPARE(JSONEncoder().encode(property), QByteArray(R"({"type":"boolean"})"));
        QVERIFY(!decodeProperty(R"({"type":"boolean","description":null})").description);
    }

    void propertyTypesAreRead_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("expected"); // -1 when decoding fails
        QTest::addColumn<QString>("message");
        QTest::newRow("string") << QByteArray(R"("string")") << int(PropertyType::string) << "";
        QTest::newRow("boolean") << QByteArray(R"("boolean")") << int(PropertyType::boolean) << "";
        // Type names are matched with their case.
        QTest::newRow("capital") << QByteArray(R"("Boolean")") << -1 << "Invalid property type";
        QTest::newRow("boolean or null")
            << QByteArray(R"(["boolean","null"])") << int(PropertyType::booleanOrNull) << "";
        // The order inside the array does not matter.
        QTest::newRow("null first")
            << QByteArray(R"(["null","string"])") << int(PropertyType::stringOrNull) << "";
        // With both types next to null, string is chosen and boolean is dropped.
        QTest::newRow("string wins")
            << QByteArray(R"(["boolean","string","null"])") << int(PropertyType::stringOrNull)
            << "";
        // An array needs null together with a type; either one alone is refused.
        QTest::newRow("string alone")
            << QByteArray(R"(["string"])") << -1 << "Invalid property type array";
        QTest::newRow("null alone")
            << QByteArray(R"(["null"])") << -1 << "Invalid property type array";
        QTest::newRow("empty array") << QByteArray("[]") << -1 << "Invalid property type array";
        QTest::newRow("number") << QByteArray("3") << -1 << "Unable to decode property type";
        // One element that is not a string spoils the array as a list of names, so the error is
        // the general one and not the one about arrays.
        QTest::newRow("mixed array")
            << QByteArray(R"(["string",1])") << -1 << "Unable to decode property type";
    }

    void propertyTypesAreRead()
    {
        QFETCH(QByteArray, type);
        QFETCH(int, expected);
        QFETCH(QString, message);
        // The table holds bare JSON values, and each is wrapped here into the smallest property
        // object.
        const QByteArray json = R"({"type":)" + type + "}";
        if (expected >= 0) {
            QCOMPARE(int(decodeProperty(json).type), expected);
            return;
        }
        try {
            // Must throw; the line after it is reached only when the decoder accepts a bad type.
            decodeProperty(json);
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(error.codingPath(), QStringList {QStringLiteral("type")});
        }
    }

    // The path runs from the outermost member to the missing one, so it names "required" itself
    // and not just the object that lacks it.
    void aSchemaWithoutRequiredFails()
    {
        const QByteArray json = R"({"type":"function","function":{"name":"f","description":"d",)"
                                R"("parameters":{"type":"object","properties":{}}}})";
        try {
            JSONDecoder().decode<ToolDescriptor>(json);
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            QCOMPARE(error.codingPath(),
                (QStringList {"function", "parameters", "required"}));
        }
    }

    // The required list names "b", which has no property, and the decoder accepts that without
    // comparing the two.
    void otherMembersAreIgnoredAndRoundTripsHold()
    {
        const QByteArray json
            = R"({"type":"function","extra":1,"function":{"name":"f","strict":true,)"
              R"("description":"d","parameters":{"type":"object","properties":)"
              R"({"a":{"type":["null","boolean"],"x":2}},"required":["a","b"]}}})";
        const ToolDescriptor decoded = JSONDecoder().decode<ToolDescriptor>(json);
        QCOMPARE(decoded.function.name, QStringLiteral("f"));
        QCOMPARE(decoded.function.description, QStringLiteral("d"));
        QCOMPARE(decoded.function.parameters.required, (QStringList {"a", "b"}));
        const QByteArray encoded = JSONEncoder().encode(decoded);
        // The input had null first and carried extra members, so the encoded text differs from it.
        // The round trip is therefore measured from the first encoding: decoding that and encoding
        // again must give the same bytes.
        QVERIFY(encoded.contains(R"("a":{"type":["boolean","null"]})"));
        QCOMPARE(JSONEncoder().encode(JSONDecoder().decode<ToolDescriptor>(encoded)), encoded);

        const ToolDescriptor tool = OpenAIToolRegistry::allTools().constFirst();
        const QByteArray toolJson = JSONEncoder().encode(tool);
        QCOMPARE(JSONEncoder().encode(JSONDecoder().decode<ToolDescriptor>(toolJson)), toolJson);
    }
};

TOVRELA_TEST_MAIN(tst_ToolDescriptor)
#include "tst_ToolDescriptor.moc"
