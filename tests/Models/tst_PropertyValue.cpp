#include "Models/JSONCoding.h"
#include "Models/PropertyValue.h"
#include "tests/support/TestEnvironment.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(PropertyValue)

namespace {
// JSON written with single quotes, for readable tables.
QByteArray json(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}
} // namespace

class tst_PropertyValue : public QObject
{
    Q_OBJECT

private:
    static QUuid fixedUuid() { return QUuid("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"); }

private Q_SLOTS:
    void malformedObjectsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        const QString keys = QStringLiteral("Invalid number of keys found, expected one.");
        QTest::newRow("empty object") << QByteArray("{}") << keys;
        QTest::newRow("wrong case key") << json("{'Text':{'_0':'a'}}") << keys;
        QTest::newRow("two case keys") << json("{'text':{'_0':'a'},'number':{'_0':1}}") << keys;
        QTest::newRow("unknown key only") << json("{'other':{'_0':'a'}}") << keys;
        QTest::newRow("not an object") << json("'text'") << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("inner not object") << json("{'text':'a'}") << QString();
        QTest::newRow("missing _0") << json("{'text':{}}") << QString();
        QTest::newRow("null _0") << json("{'text':{'_0':null}}") << QString();
        QTest::newRow("number as string") << json("{'number':{'_0':'3'}}") << QString();
        QTest::newRow("boolean as number") << json("{'boolean':{'_0':1}}") << QString();
        QTest::newRow("multi with number") << json("{'multiSelect':{'_0':['a',1]}}") << QString();
        QTest::newRow("bad uuid") << json("{'person':{'_0':'not-a-uuid'}}") << QString();
        QTest::newRow("braced uuid")
            << json("{'relation':{'_0':'{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}'}}") << QString();
        QTest::newRow("number beyond double") << json("{'number':{'_0':1e400}}") << QString();
        QTest::newRow("date beyond double") << json("{'date':{'_0':-1e400}}") << QString();
        QTest::newRow("date as text") << json("{'date':{'_0':'2024-01-01'}}") << QString();
    }

    void malformedObjectsFail()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        try {
            JSONDecoder().decode<PropertyValue>(json);
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            if (!message.isEmpty()) {
                QCOMPARE(error.message(), message);
                QVERIFY(error.codingPath().isEmpty());
            }
        }
    }

    void lenientShapesDecode_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<PropertyValue>("expected");
        QTest::newRow("extra outer key")
            << json("{'select':{'_0':'A'},'note':1}") << PropertyValue::select(QStringLiteral("A"));
        QTest::newRow("extra inner key")
            << json("{'url':{'_0':'x','_1':2}}") << PropertyValue::url(QStringLiteral("x"));
        QTest::newRow("integer number")
            << json("{'number':{'_0':3}}") << PropertyValue::number(3.0);
        QTest::newRow("lower-case uuid")
            << json("{'person':{'_0':'e621e1f8-c36c-495a-93fc-0c247a3e6e5f'}}")
            << PropertyValue::person(fixedUuid());
    }

    void lenientShapesDecode()
    {
        QFETCH(QByteArray, json);
        QFETCH(PropertyValue, expected);
        QCOMPARE(JSONDecoder().decode<PropertyValue>(json), expected);
    }

    void everyCaseRoundTrips_data()
    {
        QTest::addColumn<PropertyValue>("value");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("text") << PropertyValue::text(QStringLiteral("hi"))
                              << json("{'text':{'_0':'hi'}}");
        QTest::newRow("number") << PropertyValue::number(2.5) << json("{'number':{'_0':2.5E0}}");
        QTest::newRow("whole number") << PropertyValue::number(2.0) << json("{'number':{'_0':2}}");
        QTest::newRow("negative zero")
            << PropertyValue::number(-0.0) << json("{'number':{'_0':-0E0}}");
        QTest::newRow("date") << PropertyValue::date(Date::fromTimeIntervalSinceReferenceDate(0.5))
                              << json("{'date':{'_0':5E-1}}");
        QTest::newRow("boolean") << PropertyValue::boolean(true) << json("{'boolean':{'_0':true}}");
        QTest::newRow("select") << PropertyValue::select(QStringLiteral("Pending"))
                                << json("{'select':{'_0':'Pending'}}");
        QTest::newRow("multiSelect")
            << PropertyValue::multiSelect({QStringLiteral("A"), QStringLiteral("B")})
            << json("{'multiSelect':{'_0':['A','B']}}");
        QTest::newRow("person") << PropertyValue::person(fixedUuid())
                                << json("{'person':{'_0':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F'}}");
        QTest::newRow("url") << PropertyValue::url(QStringLiteral("HTTP://X"))
                             << json("{'url':{'_0':'HTTP://X'}}");
        QTest::newRow("email") << PropertyValue::email(QStringLiteral("a@b"))
                               << json("{'email':{'_0':'a@b'}}");
        QTest::newRow("phone") << PropertyValue::phone(QStringLiteral("+1 555"))
                               << json("{'phone':{'_0':'+1 555'}}");
        QTest::newRow("relation") << PropertyValue::relation(
            fixedUuid()) << json("{'relation':{'_0':'E621E1F8-C36C-495A-93FC-0C247A3E6E5F'}}");
    }

    void everyCaseRoundTrips()
    {
        QFETCH(PropertyValue, value);
        QFETCH(QByteArray, json);
        const QByteArray encoded = JSONEncoder().encode(value);
        QCOMPARE(encoded, json);
        QCOMPARE(JSONDecoder().decode<PropertyValue>(encoded), value);
        QCOMPARE(qHash(JSONDecoder().decode<PropertyValue>(encoded)), qHash(value));

        JSONEncoder isoEncoder;
        isoEncoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
        JSONDecoder isoDecoder;
        isoDecoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
        if (value.kind() != PropertyValue::Kind::date)
            QCOMPARE(isoDecoder.decode<PropertyValue>(isoEncoder.encode(value)), value);
    }

    void datesFollowTheCoder()
    {
        const PropertyValue value
            = PropertyValue::date(Date::fromTimeIntervalSince1970(1705314600.0));
        JSONEncoder encoder;
        encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
        QCOMPARE(encoder.encode(value), json("{'date':{'_0':'2024-01-15T10:30:00Z'}}"));
        JSONDecoder decoder;
        decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
        QCOMPARE(decoder.decode<PropertyValue>(encoder.encode(value)), value);
    }

    void nonFiniteNumbersHaveNoForm_data()
    {
        QTest::addColumn<double>("number");
        QTest::newRow("nan") << std::nan("");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity();
    }

    void nonFiniteNumbersHaveNoForm()
    {
        QFETCH(double, number);
        QVERIFY_THROWS_EXCEPTION(
            EncodingError, JSONEncoder().encode(PropertyValue::number(number)));
    }

    void displayValues_data()
    {
        QTest::addColumn<PropertyValue>("value");
        QTest::addColumn<QString>("display");
        QTest::newRow("text") << PropertyValue::text(QStringLiteral("a b")) << "a b";
        QTest::newRow("empty text") << PropertyValue::text(QString()) << "";
        QTest::newRow("select") << PropertyValue::select(QStringLiteral("High")) << "High";
        QTest::newRow("url") << PropertyValue::url(QStringLiteral("x.org")) << "x.org";
        QTest::newRow("2") << PropertyValue::number(2) << "2.00";
        QTest::newRow("3") << PropertyValue::number(3) << "3.00";
        QTest::newRow("-1.5") << PropertyValue::number(-1.5) << "-1.50";
        QTest::newRow("1234.567") << PropertyValue::number(1234.567) << "1234.57";
        QTest::newRow("2.675") << PropertyValue::number(2.675) << "2.67";
        QTest::newRow("1e20") << PropertyValue::number(1e20) << "100000000000000000000.00";
        QTest::newRow("true") << PropertyValue::boolean(true) << QStringLiteral("\u2713");
        QTest::newRow("false") << PropertyValue::boolean(false) << QStringLiteral("\u2717");
        QTest::newRow("multi") << PropertyValue::multiSelect(
            {QStringLiteral("A"), QStringLiteral("B")})
                               << "A, B";
        QTest::newRow("multi one") << PropertyValue::multiSelect({QStringLiteral("A")}) << "A";
        QTest::newRow("multi empty") << PropertyValue::multiSelect({}) << "";
        QTest::newRow("person") << PropertyValue::person(fixedUuid())
                                << "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
        QTest::newRow("relation") << PropertyValue::relation(fixedUuid())
                                  << "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    }

    void displayValues()
    {
        QFETCH(PropertyValue, value);
        QFETCH(QString, display);
        QCOMPARE(value.displayValue(), display);
    }

    void numberDisplayIgnoresTheLocale()
    {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = PropertyValue::number(1234.5).displayValue();
        QLocale::setDefault(previous);
        QCOMPARE(text, QStringLiteral("1234.50"));
    }

    void dateDisplayIsMediumStyle()
    {
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Noon UTC is the same calendar day in every time zone the tests may run in.
        const QDateTime noon(QDate(2025, 3, 4), QTime(12, 0), QTimeZone::utc());
        const QString text = PropertyValue::date(Date::fromDateTime(noon)).displayValue();
        QLocale::setDefault(previous);
        QCOMPARE(text, QStringLiteral("Mar 4, 2025"));
    }

    void equality_data()
    {
        QTest::addColumn<PropertyValue>("a");
        QTest::addColumn<PropertyValue>("b");
        QTest::addColumn<bool>("equal");
        const QString composed = QStringLiteral("Caf\u00e9");
        const QString decomposed = QStringLiteral("Cafe\u0301");
        QTest::newRow("canonical text")
            << PropertyValue::text(composed) << PropertyValue::text(decomposed) << true;
        QTest::newRow("canonical multi") << PropertyValue::multiSelect({composed})
                                         << PropertyValue::multiSelect({decomposed}) << true;
        QTest::newRow("text vs select") << PropertyValue::text(QStringLiteral("A"))
                                        << PropertyValue::select(QStringLiteral("A")) << false;
        QTest::newRow("url vs email") << PropertyValue::url(QStringLiteral("A"))
                                      << PropertyValue::email(QStringLiteral("A")) << false;
        QTest::newRow("person vs relation")
            << PropertyValue::person(fixedUuid()) << PropertyValue::relation(fixedUuid()) << false;
        QTest::newRow("list order")
            << PropertyValue::multiSelect({QStringLiteral("B"), QStringLiteral("A")})
            << PropertyValue::multiSelect({QStringLiteral("A"), QStringLiteral("B")}) << false;
        QTest::newRow("zero and minus zero")
            << PropertyValue::number(0.0) << PropertyValue::number(-0.0) << true;
        QTest::newRow("nan") << PropertyValue::number(std::nan(""))
                             << PropertyValue::number(std::nan("")) << false;
        QTest::newRow("case differs") << PropertyValue::text(QStringLiteral("a"))
                                      << PropertyValue::text(QStringLiteral("A")) << false;
    }

    void equality()
    {
        QFETCH(PropertyValue, a);
        QFETCH(PropertyValue, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
    }

    void repeatedSelectTextsStayDistinct()
    {
        // Repeated option texts are shared while decoding; sharing must never mix them up.
        for (int i = 0; i < 200; ++i) {
            const QString text = QStringLiteral("option %1").arg(i % 45);
            const QByteArray encoded = JSONEncoder().encode(PropertyValue::select(text));
            QCOMPARE(*JSONDecoder().decode<PropertyValue>(encoded).ifSelect(), text);
        }
        const QString longText(100, u'x');
        QCOMPARE(*JSONDecoder()
                      .decode<PropertyValue>(JSONEncoder().encode(PropertyValue::select(longText)))
                      .ifSelect(),
            longText);
    }

    void selectAndTextDisplayAlike()
    {
        QCOMPARE(PropertyValue::select(QStringLiteral("X")).displayValue(),
            PropertyValue::text(QStringLiteral("X")).displayValue());
    }
};

TOVRELA_TEST_MAIN(tst_PropertyValue)
#include "tst_PropertyValue.moc"
