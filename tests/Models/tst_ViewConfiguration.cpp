/*
 * Checks the JSON form of view, sort and filter settings in both directions. Valid values are
 * encoded, compared with the expected text or structure, and decoded again, with equality and in
 * places the hash compared afterwards. Malformed texts go through one table whose record number
 * picks the type to decode, and each must end in a DecodingError. The expected JSON is mostly
 * written with single quotes and turned into real JSON by one helper.
 */
#include "Models/FilterConfiguration.h"
#include "Models/JSONCoding.h"
#include "Models/SortConfiguration.h"
#include "Models/ViewConfiguration.h"
#include "tests/support/TestEnvironment.h"

namespace {

// JSON written with single quotes, for readable tables.
QByteArray json(const char *text)
{
    // Replaces every single quote, so no text in these tables may contain an apostrophe: 'a'
    // becomes "a", but it's would gain a stray double quote.
    return QByteArray(text).replace('\'', '"');
}

} // namespace

class tst_ViewConfiguration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enumerations()
    {
        // The lists are compared element by element, so the order of the cases counts as well as
        // their presence.
        QCOMPARE(allCases<ViewType>(),
            (QList<ViewType> {ViewType::table, ViewType::board, ViewType::list, ViewType::calendar,
                ViewType::gallery}));
        // Lookup is case-sensitive and goes by the stored text, which is "Table" for this case.
        QCOMPARE(fromRawValue<ViewType>(QStringLiteral("table")), std::nullopt);
        QCOMPARE(fromRawValue<FilterCondition>(QStringLiteral("not_equals")),
            FilterCondition::notEquals);
        // The C++ enumerator's spelling is no substitute for the stored one: only "not_equals" is
        // found.
        QCOMPARE(fromRawValue<FilterCondition>(QStringLiteral("notEquals")), std::nullopt);
        QCOMPARE(rawValue(FilterCondition::isNotEmpty), QStringLiteral("is_not_empty"));
    }

    void newListConfigurationForm()
    {
        // With no widths the encoder must still write an empty array, not an empty object, and the
        // whole number 44 appears without a decimal point.
        const ViewConfiguration configuration {ViewType::table, {}, {}, 44};
        const QByteArray encoded = JSONEncoder().encode(configuration);
        QCOMPARE(encoded,
            json("{'viewType':'Table','visiblePropertyIds':[],'columnWidths':[],'rowHeight':44}"));
        QCOMPARE(JSONDecoder().decode<ViewConfiguration>(encoded), configuration);
    }

    void columnWidthsAreAFlatArray()
    {
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        // One whole and one fractional width, so that both number forms pass through the encoder
        // and decoder.
        const ViewConfiguration configuration {ViewType::board, {a, b}, {{a, 120}, {b, 80.5}}, 30};
        const boost::json::value value = parseJson(JSONEncoder().encode(configuration));
        const boost::json::array &widths = value.at("columnWidths").as_array();
        // Two columns give four elements: id, width, id, width.
        QCOMPARE(widths.size(), std::size_t(4));
        // Steps from id to id and looks each width up by its id, so the test does not depend on
        // the order in which the pairs are written.
        for (std::size_t i = 0; i < 4; i += 2) {
            const QUuid key = *uuidFromText(std::string_view(widths[i].as_string()));
            // Boost.JSON keeps a number written without a fraction as an integer, so 120 and 80.5
            // can arrive as different kinds; the decoder has to turn both into a double.
            QCOMPARE(JsonCoding<double>::decode(widths[i + 1], {}),
                configuration.columnWidths.value(key));
        }
        const ViewConfiguration decoded
            = JSONDecoder().decode<ViewConfiguration>(JSONEncoder().encode(configuration));
        QCOMPARE(decoded, configuration);
        // Equal configurations must hash alike, or a lookup in a hashed container would miss them.
        QCOMPARE(qHash(decoded), qHash(configuration));
    }

    void laterWidthPairWins()
    {
        // The two ids differ only in letter case and so parse to the same QUuid. The second pair
        // overwrites the first, which leaves one entry with width 2 instead of an error or two
        // columns.
        const ViewConfiguration decoded = JSONDecoder().decode<ViewConfiguration>(json(
            "{'viewType':'List','visiblePropertyIds':[],'rowHeight':1,'columnWidths':["
            "'E621E1F8-C36C-495A-93FC-0C247A3E6E5F',1,'e621e1f8-c36c-495a-93fc-0c247a3e6e5f',2]}"));
        QCOMPARE(decoded.columnWidths.size(), 1);
        QCOMPARE(decoded.columnWidths.cbegin().value(), 2.0);
    }

    void malformedSettingsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("record"); // 0 view, 1 sort, 2 filter
        QTest::newRow("no row height")
            << json("{'viewType':'Table','visiblePropertyIds':[],'columnWidths':[]}") << 0;
        QTest::newRow("null row height") << json(
            "{'viewType':'Table','visiblePropertyIds':[],'columnWidths':[],'rowHeight':null}")
                                         << 0;
        // 1e999 is well-formed JSON, but the largest double is about 1.8e308; it must be refused,
        // not turned into infinity.
        QTest::newRow("row height beyond double") << json(
            "{'viewType':'Table','visiblePropertyIds':[],'columnWidths':[],'rowHeight':1e999}")
                                                  << 0;
        QTest::newRow("lower-case view type")
            << json("{'viewType':'table','visiblePropertyIds':[],'columnWidths':[],'rowHeight':1}")
            << 0;
        // A single element is an id without its width, so the array cannot be split into pairs.
        QTest::newRow("odd widths")
            << json("{'viewType':'Table','visiblePropertyIds':[],'rowHeight':1,"
                    "'columnWidths':['E621E1F8-C36C-495A-93FC-0C247A3E6E5F']}")
            << 0;
        // The count is even here, so only the quoted width can cause the failure.
        QTest::newRow("width text")
            << json("{'viewType':'Table','visiblePropertyIds':[],'rowHeight':1,"
                    "'columnWidths':['E621E1F8-C36C-495A-93FC-0C247A3E6E5F','1']}")
            << 0;
        QTest::newRow("ids object")
            << json("{'viewType':'Table','visiblePropertyIds':{},'columnWidths':[],'rowHeight':1}")
            << 0;
        QTest::newRow("sort without ascending")
            << json("{'sortBy':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F'}") << 1;
        QTest::newRow("sort bad id") << json("{'sortBy':'nope','ascending':true}") << 1;
        // Both ids are valid, which leaves the condition as the only fault: the enumerator's name
        // instead of "not_equals".
        QTest::newRow("case name condition") << json(
            "{'filters':[{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F',"
            "'propertyId':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','condition':'notEquals'}],"
            "'matchAll':true}") << 2;
        // A value names its kind by its one key; with both text and select present there is no
        // single kind to choose.
        QTest::newRow("bad filter value")
            << json("{'filters':[{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F',"
                    "'propertyId':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','condition':'equals',"
                    "'value':{'text':{'_0':'a'},'select':{'_0':'b'}}}],'matchAll':true}")
            << 2;
        QTest::newRow("no matchAll") << json("{'filters':[]}") << 2;
    }

    void malformedSettingsFail()
    {
        // This local variable takes the name of the json() helper and hides it for the rest of the
        // function.
        QFETCH(QByteArray, json);
        QFETCH(int, record);
        // The type to decode is a template argument and cannot come from the table, so the record
        // number selects a branch.
        if (record == 0)
            QVERIFY_THROWS_EXCEPTION(DecodingError, JSONDecoder().decode<ViewConfiguration>(json));
        else if (record == 1)
            QVERIFY_THROWS_EXCEPTION(DecodingError, JSONDecoder().decode<SortConfiguration>(json));
        else
            QVERIFY_THROWS_EXCEPTION(
                DecodingError, JSONDecoder().decode<FilterConfiguration>(json));
    }

    void filtersRoundTrip()
    {
        const PropertyFilter bare {
            QUuid::createUuid(), QUuid::createUuid(), FilterCondition::isEmpty, std::nullopt};
        // A filter without a value leaves the key out altogether; it does not write null.
        QVERIFY(!JSONEncoder().encode(bare).contains("\"value\""));
        const PropertyFilter withText {QUuid::createUuid(), QUuid::createUuid(),
            FilterCondition::contains, PropertyValue::text(QStringLiteral("abc"))};
        // The value is nested twice: under the name of its kind, then under '_0'.
        QVERIFY(JSONEncoder().encode(withText).contains(json("'value':{'text':{'_0':'abc'}}")));
        const FilterConfiguration configuration {{bare, withText}, false};
        const FilterConfiguration decoded
            = JSONDecoder().decode<FilterConfiguration>(JSONEncoder().encode(configuration));
        QCOMPARE(decoded, configuration);
        QCOMPARE(qHash(decoded), qHash(configuration));
        // Reading is more lenient than writing: an explicit null gives the same empty value as a
        // missing key.
        QCOMPARE(
            JSONDecoder()
                .decode<PropertyFilter>(json("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F',"
                                             "'propertyId':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F',"
                                             "'condition':'between','value':null}"))
                .value,
            std::nullopt);
    }

    void sortRoundTrips()
    {
        // The named definition need not exist anywhere.
        const SortConfiguration configuration {QUuid::createUuid(), false};
        const SortConfiguration decoded
            = JSONDecoder().decode<SortConfiguration>(JSONEncoder().encode(configuration));
        QCOMPARE(decoded, configuration);
        // Only the direction differs, so this fails if equality looks at sortBy alone.
        QVERIFY(decoded != (SortConfiguration {configuration.sortBy, true}));
    }
};

TOVRELA_TEST_MAIN(tst_ViewConfiguration)
#include "tst_ViewConfiguration.moc"
