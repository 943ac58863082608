/*
 * Checks the JSON encoder and decoder on basic values: doubles, integers, dates, UUIDs and maps.
 * The tests demand exact text or exact bits where stored data must not drift, and a DecodingError
 * or EncodingError where a value has no valid form. Dates have two forms, a number of seconds by
 * default and ISO 8601 text by choice, and the strategy must be set alike on the encoder and the
 * decoder for a round trip.
 */
#include "Models/JSONCoding.h"
#include "tests/support/TestEnvironment.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

class tst_JSONCoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every finite double comes back with the same bits, through both ways of writing: the
    // tree (a list of doubles) and the streaming writer (dates in seconds).
    void numbersReadBackBitForBit()
    {
        // The fixed seed gives the same sequence on each run, so a failure can be reproduced.
        std::mt19937_64 random(20250301);
        // Hand-picked hard cases: negative zero, the smallest subnormal and smallest normal
        // double, the largest one, and values that need up to 17 digits. 9007199254740993 is 2^53
        // + 1, which no double can hold, so the compiler already rounds it to a neighbour.
        QList<double> values {0.1, 1.0 / 3.0, -0.0, 5e-324, 2.2250738585072014e-308,
            std::numeric_limits<double>::max(), 9007199254740993.0, 123456.789e300,
            0.30000000000000004, 1e23, 8.41e21, 5.0};
        QList<Date> dates;
        while (values.size() < 100000) {
            const std::uint64_t bits = random();
            double value;
            // Random bits, unlike random values from a range, reach the whole span of exponents,
            // including tiny and huge numbers. memcpy reinterprets them without breaking the
            // aliasing rules.
            std::memcpy(&value, &bits, sizeof value);
            // Infinities and NaNs are skipped because the encoder refuses them. The list doesn't
            // grow on a skip, so the loop still runs until it holds 100000 values.
            if (!std::isfinite(value))
                continue;
            values.push_back(value);
            // Only the random values become dates, so this list is 12 shorter than the other:
            // 99988 entries.
            dates.push_back(Date::fromTimeIntervalSinceReferenceDate(value));
        }
        const QList<double> back = JSONDecoder().decode<QList<double>>(JSONEncoder().encode(values));
        // The sizes must match before the loop below indexes both lists.
        QCOMPARE(back.size(), values.size());
        qsizetype changed = 0;
        // Compares bytes because == treats 0.0 and -0.0 as equal and would miss a lost sign.
        // Counting the differences leaves one check at the end instead of one for each value.
        for (qsizetype i = 0; i < values.size(); ++i)
            changed += std::memcmp(&back[i], &values[i], sizeof(double)) != 0;
        QCOMPARE(changed, qsizetype(0));

        const QList<Date> datesBack
            = JSONDecoder().decode<QList<Date>>(JSONEncoder().encode(dates));
        QCOMPARE(datesBack.size(), dates.size());
        changed = 0;
        for (qsizetype i = 0; i < dates.size(); ++i) {
            // The bits match only if Date also keeps the seconds unchanged, so this covers its
            // conversion to and from the reference date as well.
            const double a = dates[i].timeIntervalSinceReferenceDate();
            const double b = datesBack[i].timeIntervalSinceReferenceDate();
            changed += std::memcmp(&a, &b, sizeof(double)) != 0;
        }
        QCOMPARE(changed, qsizetype(0));
    }

    // The three bytes EF BB BF are skipped in front of the text but are an error elsewhere. In the
    // second literal the string is split after \xBF because the digit 2 would otherwise be read as
    // part of the hex escape.
    void aByteOrderMarkIsNoPartOfTheText()
    {
        QCOMPARE(JSONDecoder().decode<QList<int>>("\xEF\xBB\xBF[1,2]"), QList<int>({1, 2}));
        // Only at the start.
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, JSONDecoder().decode<QList<int>>("[1,\xEF\xBB\xBF" "2]"));
    }

    void uuidTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" << true;
        QTest::newRow("lower") << "e621e1f8-c36c-495a-93fc-0c247a3e6e5f" << true;
        QTest::newRow("braces") << "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}" << false;
        QTest::newRow("short") << "E621E1F8-C36C-495A-93FC-0C247A3E6E5" << false;
        // This text has 36 characters, the same as a proper UUID, so a check of the length alone
        // would let it through.
        QTest::newRow("no dashes") << "E621E1F8C36C495A93FC0C247A3E6E5F0000" << false;
        QTest::newRow("bad digit") << "G621E1F8-C36C-495A-93FC-0C247A3E6E5F" << false;
        QTest::newRow("empty") << "" << false;
    }

    void uuidTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto uuid = uuidFromText(QStringView(text));
        // On a mismatch QCOMPARE leaves the function, so the dereference below is reached only
        // when there is a value.
        QCOMPARE(uuid.has_value(), valid);
        if (valid)
            QCOMPARE(::uuidText(*uuid), text.toUpper());
    }

    void datesInBothStrategies()
    {
        JSONEncoder encoder;
        const Date date = Date::fromTimeIntervalSinceReferenceDate(726000000.125);
        // The default form is seconds since the reference date in exponent notation: 726000000.125
        // becomes 7.26000000125E8.
        QCOMPARE(encoder.encode(date), QByteArray("7.26000000125E8"));
        QCOMPARE(JSONDecoder().decode<Date>(encoder.encode(date)), date);

        encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
        // The fraction is cut off, not rounded: .9 seconds past 10:30:00 is written as 10:30:00,
        // not 10:30:01. Reading it back therefore gives 1705314600.0.
        const QByteArray iso = encoder.encode(Date::fromTimeIntervalSince1970(1705314600.9));
        QCOMPARE(iso, QByteArray("\"2024-01-15T10:30:00Z\""));
        JSONDecoder decoder;
        decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
        QCOMPARE(decoder.decode<Date>(iso).timeIntervalSince1970(), 1705314600.0);
        // 12:30 at two hours ahead of UTC is 10:30 UTC, the same instant as above.
        QCOMPARE(decoder.decode<Date>("\"2024-01-15T12:30:00+02:00\"").timeIntervalSince1970(),
            1705314600.0);
        // With this strategy a date without a time is refused, and so is a bare number, even
        // though the default strategy reads numbers.
        QVERIFY_THROWS_EXCEPTION(DecodingError, decoder.decode<Date>("\"2024-01-15\""));
        QVERIFY_THROWS_EXCEPTION(DecodingError, decoder.decode<Date>("12"));
    }

    // For rows marked invalid the seconds are a filler that is never compared.
    void iso8601Texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("secondsSince1970");
        QTest::newRow("epoch") << "1970-01-01T00:00:00Z" << true << 0.0;
        QTest::newRow("before 1970") << "1969-12-31T23:59:59Z" << true << -1.0;
        QTest::newRow("leap day") << "2024-02-29T12:00:00Z" << true << 1709208000.0;
        // 05:30 at five hours behind UTC is 10:30 UTC, hence the same 1705314600 as in
        // datesInBothStrategies().
        QTest::newRow("negative offset") << "2024-01-15T05:30:00-05:00" << true << 1705314600.0;
        QTest::newRow("year 1") << "0001-01-01T00:00:00Z" << true << -62135596800.0;
        QTest::newRow("no leap day") << "2023-02-29T12:00:00Z" << false << 0.0;
        QTest::newRow("month 13") << "2024-13-01T00:00:00Z" << false << 0.0;
        QTest::newRow("hour 24") << "2024-01-01T24:00:00Z" << false << 0.0;
        QTest::newRow("fraction") << "2024-01-01T00:00:00.5Z" << false << 0.0;
        QTest::newRow("no zone") << "2024-01-01T00:00:00" << false << 0.0;
        QTest::newRow("space") << "2024-01-01 00:00:00Z" << false << 0.0;
        QTest::newRow("bad offset") << "2024-01-01T00:00:00+2:00Z" << false << 0.0;
    }

    void iso8601Texts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, secondsSince1970);
        JSONDecoder decoder;
        decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
        const QByteArray json = '"' + text.toUtf8() + '"';
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(DecodingError, decoder.decode<Date>(json));
            return;
        }
        const Date date = decoder.decode<Date>(json);
        QCOMPARE(date.timeIntervalSince1970(), secondsSince1970);
        // The encoder writes UTC with a Z, so only such texts can come back unchanged. The row
        // with -05:00 would return as 10:30:00Z.
        if (text.endsWith(u'Z')) {
            JSONEncoder encoder;
            encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
            QCOMPARE(encoder.encode(date), json);
        }
    }

    void iso8601RefusesDatesWithoutAFourDigitYear()
    {
        JSONEncoder encoder;
        encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
        QVERIFY_THROWS_EXCEPTION(
            EncodingError, encoder.encode(Date::fromTimeIntervalSinceReferenceDate(1e300)));
        // This is one second before the year 0 begins, so the year would be negative. The next
        // check takes the last second of the year 9999, which still fits.
        QVERIFY_THROWS_EXCEPTION(
            EncodingError, encoder.encode(Date::fromTimeIntervalSince1970(-62167219201.0)));
        QCOMPARE(encoder.encode(Date::fromTimeIntervalSince1970(253402300799.0)),
            QByteArray("\"9999-12-31T23:59:59Z\""));
    }

    void integers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("int") << QByteArray("42") << true << qint64(42);
        QTest::newRow("negative") << QByteArray("-7") << true << qint64(-7);
        // A number written with a fraction part is accepted when its value is whole: 3.0 gives 3,
        // while 3.5 fails instead of being rounded.
        QTest::newRow("whole double") << QByteArray("3.0") << true << qint64(3);
        QTest::newRow("fraction") << QByteArray("3.5") << false << qint64(0);
        // This is 2^64 - 1, above the qint64 maximum of 9223372036854775807. It must fail and not
        // wrap round to -1.
        QTest::newRow("too big") << QByteArray("18446744073709551615") << false << qint64(0);
        QTest::newRow("huge double") << QByteArray("1e300") << false << qint64(0);
        QTest::newRow("string") << QByteArray("\"3\"") << false << qint64(0);
    }

    void integers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(qint64, expected);
        if (valid)
            QCOMPARE(JSONDecoder().decode<qint64>(json), expected);
        else
            QVERIFY_THROWS_EXCEPTION(DecodingError, JSONDecoder().decode<qint64>(json));
    }

    // JSON has no notation for infinity or NaN, so encoding throws instead of writing text that no
    // parser could read.
    void nonFiniteNumbersHaveNoForm()
    {
        QVERIFY_THROWS_EXCEPTION(
            EncodingError, JSONEncoder().encode(std::numeric_limits<double>::infinity()));
        QVERIFY_THROWS_EXCEPTION(EncodingError, JSONEncoder().encode(std::nan("")));
    }

    void errorsNameThePath()
    {
        try {
            JSONDecoder().decode<QHash<QString, QList<qint64>>>(R"({"a":[1,2,"x"]})");
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            // The path joins the map key and the zero-based index: the third element of the list
            // under "a" is a[2].
            QCOMPARE(error.description(),
                QStringLiteral("a[2]: expected an integer but found a string"));
        }
        // Text that is not complete JSON is reported with the same exception type as a wrong
        // value, so callers need only one handler.
        QVERIFY_THROWS_EXCEPTION(DecodingError, JSONDecoder().decode<qint64>("{"));
    }

    // A map keyed by UUID is written as one array of alternating keys and values, not as an
    // object. A single entry keeps the expected text independent of the hash order.
    void uuidKeyedMapsAreFlatArrays()
    {
        const QUuid key = QUuid::createUuid();
        const QHash<QUuid, QString> map {{key, QStringLiteral("v")}};
        const QByteArray json = JSONEncoder().encode(map);
        QCOMPARE(json, "[\"" + ::uuidText(key).toUtf8() + "\",\"v\"]");
        // The extra parentheses keep the comma between the template arguments from splitting the
        // macro's argument.
        QCOMPARE((JSONDecoder().decode<QHash<QUuid, QString>>(json)), map);
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, (JSONDecoder().decode<QHash<QUuid, QString>>("[\"x\"]")));
    }

    void prettyOutputSortsKeys()
    {
        boost::json::object object;
        // The keys are inserted as b, a, c, so the expected a, b, c can come only from sorting.
        object["b"] = 1;
        object["a"] = boost::json::array {true, nullptr};
        object["c"] = boost::json::object();
        QCOMPARE(serializeJson(object, OutputFormatting::prettyPrintedSortedKeys),
            QByteArray("{\n  \"a\" : [\n    true,\n    null\n  ],\n  \"b\" : 1,\n"
                       "  \"c\" : {}\n}"));
    }
};

TOVRELA_TEST_MAIN(tst_JSONCoding)
#include "tst_JSONCoding.moc"
