/*
 * Checks the conversion between hex texts and colours, and the theme values built on it. A table
 * covers how well-formed and broken texts are read, and further tests cover writing, the fixed
 * theme colours, the mapping to Google's event colour ids and the names of the themes.
 */
#include "Utilities/AppColorScheme.h"
#include "Utilities/AppTheme.h"
#include "Utilities/ColorHex.h"
#include "Utilities/ColorTheme.h"
#include "tests/support/TestEnvironment.h"

class tst_ColorTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hexTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        const QColor white = QColor::fromRgb(255, 255, 255);
        // An almost transparent colour that stands for a text of unusable length. Rows with 3, 6
        // or 8 characters left after trimming do not get it, even when those characters are not
        // hex digits.
        const QColor fallback = QColor::fromRgb(1, 1, 0, 1);
        QTest::newRow("#FFF") << "#FFF" << white;
        QTest::newRow("FFF") << "FFF" << white;
        QTest::newRow("spaced #fff") << "  #fff  " << white;
        // Each digit is doubled: F, 8 and 0 become FF, 88 and 00, which is 255, 136 and 0.
        QTest::newRow("F80") << "F80" << QColor::fromRgb(255, 136, 0);
        QTest::newRow("#0A1F0A") << "#0A1F0A" << QColor::fromRgb(10, 31, 10);
        QTest::newRow("0A1F0A") << "0A1F0A" << QColor::fromRgb(10, 31, 10);
        QTest::newRow("lower case") << "#78b9e6" << QColor::fromRgb(0x78, 0xB9, 0xE6);
        // With eight digits the first pair is the alpha, so 80 gives 128.
        QTest::newRow("alpha first") << "#80FF0000" << QColor::fromRgb(255, 0, 0, 128);
        QTest::newRow("red") << "red" << QColor::fromRgb(0, 0, 0);
        QTest::newRow("zzzzzz") << "zzzzzz" << QColor::fromRgb(0, 0, 0);
        // Reading stops at the G, and the 12 read so far becomes the whole number, which lands in
        // the blue channel as 18.
        QTest::newRow("#12G456") << "#12G456" << QColor::fromRgb(0, 0, 18);
        // The prefix counts towards the six characters but is skipped when the number is read,
        // leaving 0012AB.
        QTest::newRow("0x prefix") << "0x12AB" << QColor::fromRgb(0, 0x12, 0xAB);
        QTest::newRow("empty") << "" << fallback;
        QTest::newRow("five") << "#12345" << fallback;
        QTest::newRow("seven") << "#1234567" << fallback;
        QTest::newRow("punctuation only") << "#-." << fallback;
        // The space counts as a character, so the length is six, and it ends the number just as
        // the G does above.
        QTest::newRow("inner space kept") << "#12 456" << QColor::fromRgb(0, 0, 0x12);
    }

    void hexTexts()
    {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const QColor color = colorFromHex(text);
        QCOMPARE(color.rgba(), expected.rgba());
    }

    void toHexRoundTripsEverySixDigitText()
    {
        for (int v = 0; v < 256; ++v) {
            // Red and green each pass through all 256 values in opposite directions, while blue
            // covers 0 to 127.
            const QString text = QString::asprintf("#%02X%02X%02X", v, 255 - v, v / 2);
            QCOMPARE(toHex(colorFromHex(text)), text);
            QCOMPARE(toHex(colorFromHex(text.toLower())), text);
        }
        QCOMPARE(toHex(colorFromHex(u"#78b9e6")), QStringLiteral("#78B9E6"));
        // The alpha is not written, so a text of eight digits does not come back unchanged.
        QCOMPARE(toHex(colorFromHex(u"#80FF0000")), QStringLiteral("#FF0000"));
        QCOMPARE(toHex(QColor::fromHsv(0, 255, 255)), QStringLiteral("#FF0000"));
    }

    void toHexFallsBackForColourlessValues()
    {
        // An invalid colour is written as the default category colour.
        QCOMPARE(toHex(QColor()), QStringLiteral("#78B9E6"));
        // Channels outside 0 to 1 are clamped to FF and 00, and 0.5 × 255 = 127.5 is cut down to
        // 7F, not rounded up.
        QCOMPARE(toHex(QColor::fromRgbF(1.5f, -0.5f, 0.5f)), QStringLiteral("#FF007F"));
    }

    void themeValues()
    {
        QCOMPARE(toHex(AppColorScheme::pebble()), QStringLiteral("#C9C5B8"));
        QCOMPARE(toHex(ColorTheme::taskLow()), QStringLiteral("#8CD97B"));
        QCOMPARE(toHex(ColorTheme::taskMedium()), QStringLiteral("#F9A825"));
        QCOMPARE(toHex(ColorTheme::taskHigh()), QStringLiteral("#C7513A"));
        QCOMPARE(toHex(ColorTheme::error()), QStringLiteral("#E88B2E"));
        QCOMPARE(ColorTheme::toolbarBackground(), ColorTheme::background());
        // The hex text carries no alpha, so this compares the base colour alone; the opacity is
        // checked next, with a tolerance for the precision of the stored value.
        QCOMPARE(toHex(ColorTheme::secondaryText()), toHex(AppColorScheme::cream()));
        QVERIFY(qAbs(ColorTheme::secondaryText().alphaF() - 0.8f) < 0.01f);
        QVERIFY(qAbs(ColorTheme::tertiaryText().alphaF() - 0.6f) < 0.01f);
        QVERIFY(qAbs(ColorTheme::border().alphaF() - 0.4f) < 0.01f);
        QCOMPARE(AppColorScheme::calendarEventColors().size(), 10);
        QCOMPARE(AppColorScheme::calendarEventColors().first(), AppColorScheme::azure());
        QCOMPARE(AppColorScheme::calendarEventColors().last(), AppColorScheme::terracotta());
    }

    void paletteAndGoogleMaps()
    {
        const QStringList &palette = ColorTheme::categoryColorHexes();
        QCOMPARE(palette.size(), 11);
        QCOMPARE(palette.first(), QStringLiteral("#78B9E6"));
        QCOMPARE(palette.last(), QStringLiteral("#A6D3F0"));
        QCOMPARE(ColorTheme::defaultCategoryColorHex(), QStringLiteral("#78B9E6"));
        const auto &out = ColorTheme::taskListToGoogleColorMap();
        const auto &back = ColorTheme::googleToTaskListColorMap();
        QCOMPARE(out.size(), 12);
        // Every event colour id of Google's palette, "1" to "11", reads as a colour of its own
        // and is written back as the same id.
        QCOMPARE(back.size(), 11);
        for (int id = 1; id <= 11; ++id) {
            const QString key = QString::number(id);
            QVERIFY2(back.contains(key), qPrintable(key));
            // Looks up the colour of an id and then the id of that colour, and must end where it
            // began.
            QCOMPARE(out.value(back.value(key)), key);
        }
        for (const QString &hex : palette)
            QVERIFY(out.contains(hex));
        // Keys are upper-case texts and a lookup respects case, so a hex text has to be
        // normalised, for instance by toHex(), before it is used here.
        QVERIFY(!out.contains(QStringLiteral("#78b9e6")));
        // Two colours share one Google id, so this one returns as the other after a round trip;
        // the colour on the next line keeps its value.
        QCOMPARE(back.value(out.value(QStringLiteral("#C9A6DB"))), QStringLiteral("#9B7BC4"));
        QCOMPARE(back.value(out.value(QStringLiteral("#C7513A"))), QStringLiteral("#C7513A"));
    }

    void appTheme()
    {
        // The order of the cases is checked as well as the set.
        QCOMPARE(allCases<AppTheme>(),
            (QList<AppTheme> {AppTheme::light, AppTheme::dark, AppTheme::system}));
        QCOMPARE(fromRawValue<AppTheme>(QStringLiteral("dark")), AppTheme::dark);
        QCOMPARE(fromRawValue<AppTheme>(QStringLiteral("Dark")), std::nullopt);
    }
};

TOVRELA_TEST_MAIN(tst_ColorTheme)
#include "tst_ColorTheme.moc"
