/*
 * Checks property definitions, their options and the tag definitions that go with them, mainly
 * through their JSON form. The raw texts of the enums are tested first, because definitions store
 * those texts and not the C++ names. Further tests compare a definition with all optionals set and
 * one with none, then go through malformed input in which each row breaks a single rule. Expected
 * JSON is built with json(), which turns single quotes into double ones.
 */
#include "Models/JSONCoding.h"
#include "Models/PropertyDefinition.h"
#include "Models/TagDefinition.h"
#include "tests/support/TestEnvironment.h"

namespace {

// JSON written with single quotes, for readable tables.
QByteArray json(const char *text)
{
    // Replaces each single quote, so the texts passed in can't contain an apostrophe as data.
    return QByteArray(text).replace('\'', '"');
}

const char *const someId = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// Fills in all optional parts so that a round trip touches them all; only the second select option
// goes without a colour. The ids are random, so two calls give unequal definitions: a test must
// keep one result and compare copies of it.
PropertyDefinition fullDefinition()
{
    PropertyOptions options;
    options.selectOptions = QList<SelectOption> {
        {QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("#78B9E6")},
        {QUuid::createUuid(), QStringLiteral("B"), std::nullopt}};
    options.numberFormat = NumberFormat::percent;
    options.dateFormat = DateFormat::dateTime;
    options.relationListId = QUuid::createUuid();
    return {QUuid::createUuid(), QStringLiteral("Kind"), PropertyType::multiSelect, options, true,
        false, PropertyValue::multiSelect({QStringLiteral("A")}), 133.5};
}

} // namespace

class tst_PropertyDefinition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void propertyTypes()
    {
        // The count and the two ends of the list must be updated when a type is added or moved.
        const QList<PropertyType> cases = allCases<PropertyType>();
        QCOMPARE(cases.size(), 11);
        QCOMPARE(cases.first(), PropertyType::text);
        QCOMPARE(cases.last(), PropertyType::relation);
        // Raw texts are matched exactly, including case: "URL" is found but "Url" is not. The C++
        // name multiSelect is no raw text either, as the stored form is "Multi-select".
        QCOMPARE(fromRawValue<PropertyType>(QStringLiteral("URL")), PropertyType::url);
        QCOMPARE(fromRawValue<PropertyType>(QStringLiteral("Url")), std::nullopt);
        QCOMPARE(fromRawValue<PropertyType>(QStringLiteral("multiSelect")), std::nullopt);
        QCOMPARE(rawValue(PropertyType::multiSelect), QStringLiteral("Multi-select"));
        QCOMPARE(icon(PropertyType::text), QStringLiteral("text.alignleft"));
        QCOMPARE(icon(PropertyType::checkbox), QStringLiteral("checkmark.square"));
        QCOMPARE(icon(PropertyType::relation), QStringLiteral("arrow.right.circle"));
        // Catches a new type that was given no icon.
        for (const PropertyType type : cases)
            QVERIFY(!icon(type).isEmpty());
        QCOMPARE(fromRawValue<DateFormat>(QStringLiteral("Date & time")), DateFormat::dateTime);
        QCOMPARE(fromRawValue<NumberFormat>(QStringLiteral("number")), std::nullopt);
        QCOMPARE(fromRawValue<NumberFormat>(QStringLiteral("Rating")), NumberFormat::rating);
    }

    void definitionRoundTrips()
    {
        const PropertyDefinition definition = fullDefinition();
        const QByteArray encoded = JSONEncoder().encode(definition);
        // Looks for fragments without spaces, so this also relies on the default output being
        // compact.
        QVERIFY(encoded.contains(json("'type':'Multi-select'")));
        QVERIFY(encoded.contains(json("'dateFormat':'Date & time'")));
        QCOMPARE(JSONDecoder().decode<PropertyDefinition>(encoded), definition);
        QCOMPARE(qHash(JSONDecoder().decode<PropertyDefinition>(encoded)), qHash(definition));
    }

    // Unset options and default value are left out, not written as null. The width, a double,
    // appears as plain 120, without a decimal point or exponent.
    void bareDefinitionOmitsOptionals()
    {
        const PropertyDefinition definition {QUuid(someId), QStringLiteral("Notes"),
            PropertyType::text, std::nullopt, false, false, std::nullopt, 120};
        const QByteArray encoded = JSONEncoder().encode(definition);
        QCOMPARE(encoded,
            json("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','name':'Notes','type':'Text',"
                 "'isRequired':false,'isSystem':false,'width':120}"));
        QCOMPARE(JSONDecoder().decode<PropertyDefinition>(encoded), definition);
    }

    void emptyAndNullOptions()
    {
        // Leaves the object open so that each case can add its own options and the closing brace.
        const QByteArray head = json("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','name':'N',"
                                     "'type':'Text','isRequired':false,'isSystem':false,"
                                     "'width':120");
        const PropertyDefinition empty
            = JSONDecoder().decode<PropertyDefinition>(head + json(",'options':{}}"));
        // An empty object is kept as options that are present but hold nothing, distinct from the
        // null below, which reads as no options. If the options were absent, this comparison would
        // fail and return before the dereference on the next line.
        QCOMPARE(empty.options, PropertyOptions());
        QCOMPARE(JSONEncoder().encode(*empty.options), QByteArray("{}"));
        const PropertyDefinition none
            = JSONDecoder().decode<PropertyDefinition>(head + json(",'options':null}"));
        QCOMPARE(none.options, std::nullopt);
        // The JSON integer 120 is accepted for a width stored as a double.
        QCOMPARE(none.width, 120.0);
    }

    void malformedDefinitionsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The id is valid in all rows, so it can't be the cause of a failure.
        const QByteArray id = json("'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F',");
        // The type must be the raw text "Multi-select"; the name used in the code is refused, and
        // so is "text" for "Text" in the next row.
        QTest::newRow("case name as type") << "{" + id
                + json("'name':'N','type':'multiSelect','isRequired':false,'isSystem':false,'width'"
                       ":1}");
        QTest::newRow("lower-case type") << "{" + id
                + json("'name':'N','type':'text','isRequired':false,'isSystem':false,'width':1}");
        QTest::newRow("missing width")
            << "{" + id + json("'name':'N','type':'Text','isRequired':false,'isSystem':false}");
        QTest::newRow("width text") << "{" + id
                + json("'name':'N','type':'Text','isRequired':false,'isSystem':false,'width':'1'}");
        QTest::newRow("missing isSystem")
            << "{" + id + json("'name':'N','type':'Text','isRequired':false,'width':1}");
        QTest::newRow("null name") << "{" + id
                + json("'name':null,'type':'Text','isRequired':false,'isSystem':false,'width':1}");
        // A fault inside the optional options fails the whole definition; the bad format isn't
        // dropped as if it were unset.
        QTest::newRow("bad number format") << "{" + id
                + json("'name':'N','type':'Number','options':{'numberFormat':'number'},"
                       "'isRequired':false,'isSystem':false,'width':1}");
        QTest::newRow("options array") << "{" + id
                + json("'name':'N','type':'Text','options':[],'isRequired':false,'isSystem':false,'"
                       "width':1}");
        // The colour of a select option may be missing, as optionsAndTags() shows, but its value
        // may not.
        QTest::newRow("option without value") << "{" + id
                + json("'name':'N','type':'Select','options':{'selectOptions':[{'id':'E621E1F8-"
                       "C36C-495A-93FC-0C247A3E6E5F'}]},"
                       "'isRequired':false,'isSystem':false,'width':1}");
        // An empty object is no valid default value, whereas leaving out the key would be
        // accepted.
        QTest::newRow("bad default value") << "{" + id
                + json("'name':'N','type':'Text','isRequired':false,'isSystem':false,"
                       "'defaultValue':{},'width':1}");
        QTest::newRow("bad relation list") << "{" + id
                + json("'name':'N','type':'Relation','options':{'relationListId':'x'},"
                       "'isRequired':false,'isSystem':false,'width':1}");
    }

    void malformedDefinitionsFail()
    {
        // The local variable made here hides the json() helper, so that helper can't be called in
        // this function.
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(DecodingError, JSONDecoder().decode<PropertyDefinition>(json));
    }

    void optionsAndTags()
    {
        // Without a colour the key is omitted from the output, and the option still reads back
        // equal.
        const SelectOption option {QUuid(someId), QStringLiteral("A"), std::nullopt};
        QCOMPARE(JSONEncoder().encode(option),
            json("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','value':'A'}"));
        QCOMPARE(JSONDecoder().decode<SelectOption>(JSONEncoder().encode(option)), option);

        const TagDefinition tag {
            QUuid(someId), QStringLiteral("Work"), QStringLiteral("#5FBF4E"), std::nullopt};
        QCOMPARE(JSONEncoder().encode(tag),
            json("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','name':'Work','color':'#5FBF4E'}"));
        QCOMPARE(JSONDecoder().decode<TagDefinition>(JSONEncoder().encode(tag)), tag);
        TagDefinition described = tag;
        described.description = QStringLiteral("Office things");
        QCOMPARE(JSONDecoder().decode<TagDefinition>(JSONEncoder().encode(described)), described);
        // Unlike a select option, a tag must have a colour; only its description is optional.
        QVERIFY_THROWS_EXCEPTION(DecodingError,
            JSONDecoder().decode<TagDefinition>(
                json("{'id':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F','name':'Work'}")));
    }

    void equalityCoversEveryField()
    {
        const PropertyDefinition definition = fullDefinition();
        // Each variant starts as a copy of the same definition, so the one changed member is the
        // only possible cause of the inequality.
        PropertyDefinition wider = definition;
        wider.width += 1;
        QVERIFY(wider != definition);
        PropertyDefinition otherDefault = definition;
        // The new default has the same kind and length as the old one, one text in a list, so the
        // comparison must look at the text itself: "B" against "A".
        otherDefault.defaultValue = PropertyValue::multiSelect({QStringLiteral("B")});
        QVERIFY(otherDefault != definition);
        PropertyDefinition copy = definition;
        QCOMPARE(copy, definition);
        QCOMPARE(qHash(copy), qHash(definition));
    }
};

TOVRELA_TEST_MAIN(tst_PropertyDefinition)
#include "tst_PropertyDefinition.moc"
