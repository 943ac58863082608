/*
 * Checks that user preferences keep their values on the way from JSON to the struct and back, and
 * that faulty JSON is refused. The tests share one complete object: a round trip uses it
 * unchanged, while the failure table alters one key per row, so an error can only come from that
 * key. A last concern is the state of a default-constructed object, which is checked without any
 * JSON.
 */
#include "Models/JSONCoding.h"
#include "Models/UserPreferences.h"
#include "tests/support/JsonMutation.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Key order and the absence of spaces matter here, because the round trip compares the encoder's
// bytes with this text.
const QByteArray allKeys = R"({"theme":"dark","notifications":false,"emailSync":true,)"
                           R"("calendarSync":false,"defaultCalendarView":"month"})";

} // namespace

class tst_UserPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripsAllFiveValues()
    {
        const UserPreferences preferences = JSONDecoder().decode<UserPreferences>(allKeys);
        QCOMPARE(preferences.theme, QStringLiteral("dark"));
        QCOMPARE(preferences.notifications, false);
        QCOMPARE(preferences.emailSync, true);
        QCOMPARE(preferences.calendarSync, false);
        QCOMPARE(preferences.defaultCalendarView, QStringLiteral("month"));
        QCOMPARE(JSONEncoder().encode(preferences), allKeys);
    }

    void unknownThemeTextIsKept()
    {
        // The theme is free text: a name outside the usual set is neither refused nor changed in
        // case.
        const QByteArray json = JsonMutation::withKey(allKeys, "theme", R"("Solarized")");
        const UserPreferences preferences = JSONDecoder().decode<UserPreferences>(json);
        QCOMPARE(preferences.theme, QStringLiteral("Solarized"));
        QCOMPARE(JSONEncoder().encode(preferences), json);
    }

    void initialValues()
    {
        const UserPreferences preferences;
        QCOMPARE(preferences.theme, QStringLiteral("system"));
        QCOMPARE(preferences.defaultCalendarView, QStringLiteral("week"));
    }

    void badInputFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("replacement");
        QTest::newRow("no defaultCalendarView") << "defaultCalendarView" << QByteArray();
        QTest::newRow("notifications a string") << "notifications" << QByteArray(R"("true")");
        QTest::newRow("theme null") << "theme" << QByteArray("null");
        QTest::newRow("no emailSync") << "emailSync" << QByteArray();
        QTest::newRow("calendarSync a number") << "calendarSync" << QByteArray("1");
        QTest::newRow("defaultCalendarView an object") << "defaultCalendarView" << QByteArray("{}");
    }

    void badInputFails()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, replacement);
        try {
            JSONDecoder().decode<UserPreferences>(JsonMutation::withKey(allKeys, key, replacement));
            // Reached only when decoding did not throw, so a wrongly accepted value cannot pass
            // unnoticed.
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            // value(0) yields an empty text for an empty path, so an error that names no key fails
            // the comparison.
            QCOMPARE(error.codingPath().value(0), key);
        }
    }
};

TOVRELA_TEST_MAIN(tst_UserPreferences)
#include "tst_UserPreferences.moc"
