/*
 * Checks two ways of turning numbers into text and back: a plain one with a fixed format that
 * ignores every locale, and a localized one that follows the QLocale passed in. Both parsers
 * return an empty optional for text they refuse, including infinities, NaN and overflow, so a
 * caller never receives a non-finite number. The tests are table-driven, apart from one that
 * switches the process locale to show that the plain form does not follow it.
 */
#include "Features/TaskLists/PropertyNumberText.h"
#include "tests/support/TestEnvironment.h"

#include <clocale>

class tst_PropertyNumberText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The whole text must be a number: blanks on either side, a unit or a decimal comma make it
    // invalid. Invalid rows carry 0.0 only to fill the column; it is not compared.
    void plainParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("expected");
        QTest::newRow("integer") << "3" << true << 3.0;
        QTest::newRow("two decimals") << "3.00" << true << 3.0;
        QTest::newRow("exponent") << "2e3" << true << 2000.0;
        QTest::newRow("no leading digit") << "-.5" << true << -0.5;
        QTest::newRow("plus sign") << "+4.25" << true << 4.25;
        // A hexadecimal float has a binary exponent: 1 times 2 to the power 3 is 8.
        QTest::newRow("hex float") << "0x1p3" << true << 8.0;
        QTest::newRow("comma") << "1,5" << false << 0.0;
        QTest::newRow("leading space") << " 1" << false << 0.0;
        QTest::newRow("trailing space") << "1 " << false << 0.0;
        QTest::newRow("unit") << "2h" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("infinity spelt out") << "-Infinity" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        // The largest double is about 1.8e308, so this spelling is well formed but its value is
        // not finite, and it is refused like "inf".
        QTest::newRow("overflow to infinity") << "1e999" << false << 0.0;
    }

    void plainParsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, expected);
        const std::optional<double> parsed = PropertyNumberText::parsePlain(text);
        // Validity is compared first and ends the row on a mismatch, so the optional is
        // dereferenced only when it holds a value.
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, expected);
    }

    void plainParsingIgnoresTheProcessLocale()
    {
        // A null locale only queries the current setting. The name is copied because a later
        // setlocale call may overwrite the string behind the pointer.
        const char *previous = std::setlocale(LC_NUMERIC, nullptr);
        const std::string saved = previous ? previous : "C";
        // C functions such as strtod and printf would now read and write a decimal comma. A null
        // result means the locale is unavailable and the setting was left as it was.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            QSKIP("no German locale installed");
        QCOMPARE(PropertyNumberText::parsePlain("1.5"), std::optional<double>(1.5));
        QVERIFY(!PropertyNumberText::parsePlain("1,5"));
        QCOMPARE(PropertyNumberText::formatPlain(1.5), QStringLiteral("1.50"));
        // The setting belongs to the whole process, so it is put back for the tests that follow.
        std::setlocale(LC_NUMERIC, saved.c_str());
    }

    // The plain format has exactly two decimals and a point, without group separators even for
    // large values.
    void plainFormatting_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 3.0 << "3.00";
        QTest::newRow("half") << 2.5 << "2.50";
        QTest::newRow("rounds") << 1.005 << "1.00"; // 1.005 is just below in binary
        QTest::newRow("negative") << -0.5 << "-0.50";
        QTest::newRow("large") << 1234567.0 << "1234567.00";
    }

    void plainFormatting()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(PropertyNumberText::formatPlain(value), expected);
    }

    // The separators swap roles between the two locales: "1,234.5" and "1.234,5" are the same
    // number. Unlike the plain parser, this one accepts blanks around the number.
    void localizedParsing_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("expected");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("us decimal") << us << "1.5" << true << 1.5;
        QTest::newRow("us grouping") << us << "1,234.5" << true << 1234.5;
        QTest::newRow("german decimal") << de << "1,5" << true << 1.5;
        QTest::newRow("german grouping") << de << "1.234,5" << true << 1234.5;
        QTest::newRow("blanks around") << us << " 2 " << true << 2.0;
        QTest::newRow("zero") << us << "0" << true << 0.0;
        QTest::newRow("words") << us << "two" << false << 0.0;
        QTest::newRow("empty") << us << "" << false << 0.0;
        QTest::newRow("infinity") << us << "inf" << false << 0.0;
        QTest::newRow("nan") << us << "nan" << false << 0.0;
        QTest::newRow("overflow") << us << "1e999" << false << 0.0;
    }

    void localizedParsing()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, expected);
        const std::optional<double> parsed = PropertyNumberText::parseLocalized(text, locale);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, expected);
    }

    // Here decimals are not padded, so 2.5 stays "2.5" and zero is "0", but thousands are grouped.
    void localizedFormatting_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        QTest::newRow("us") << us << 2.5 << "2.5";
        QTest::newRow("us grouped") << us << 1234.5 << "1,234.5";
        QTest::newRow("german") << de << 2.5 << "2,5";
        QTest::newRow("zero") << us << 0.0 << "0";
    }

    void localizedFormatting()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(PropertyNumberText::formatLocalized(value, locale), expected);
        // The formatted text must parse back to the same value in the same locale, so an edit
        // field can show a number and read it again unchanged.
        QCOMPARE(
            PropertyNumberText::parseLocalized(expected, locale), std::optional<double>(value));
    }
};

TOVRELA_TEST_MAIN(tst_PropertyNumberText)
#include "tst_PropertyNumberText.moc"
