/*
 * Checks the calendar value type: what each access role permits, how roles map to text, equality
 * and hashing, colour conversion and JSON coding. Most tests start from one calendar with every
 * optional field set and change a single thing, so a failure points to that change. The JSON
 * failure cases encode that calendar, alter one key in the text and expect the decoder to throw an
 * error whose path begins with that key.
 */
#include "Models/Calendar.h"
#include "Models/JSONCoding.h"
#include "tests/support/JsonMutation.h"
#include "tests/support/TestEnvironment.h"

namespace {

Calendar googleCalendar()
{
    // The values are positional and must follow the field order of Calendar. The three booleans
    // are isSelected, isPrimary and isOwner, so this calendar is selected but neither primary nor
    // owned. The update time is a whole second, which lets it survive ISO-8601 text unchanged.
    return Calendar {QStringLiteral("team@group.calendar.google.com"),
        QStringLiteral("team@group.calendar.google.com"), QStringLiteral("Team"),
        QStringLiteral("Shared plans"), QStringLiteral("Berlin"), CalendarAccessRole::writer, true,
        false, false, QStringLiteral("#78B9E6"), QStringLiteral("#ffffff"),
        QStringLiteral("Europe/Berlin"), QStringLiteral("\"etag-1\""),
        Date::fromTimeIntervalSince1970(1705312800)};
}

} // namespace

// QTest stores column values by meta type, so the enum is declared here, at global scope and ahead
// of its first use in a column.
Q_DECLARE_METATYPE(CalendarAccessRole)

class tst_Calendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void permissions_data()
    {
        QTest::addColumn<CalendarAccessRole>("role");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("remove");
        // Deleting is what separates an owner from a writer; the two reader roles may change
        // nothing.
        QTest::newRow("owner") << CalendarAccessRole::owner << true << true << true;
        QTest::newRow("writer") << CalendarAccessRole::writer << true << true << false;
        QTest::newRow("reader") << CalendarAccessRole::reader << false << false << false;
        QTest::newRow("freeBusyReader")
            << CalendarAccessRole::freeBusyReader << false << false << false;
    }

    void permissions()
    {
        QFETCH(CalendarAccessRole, role);
        QFETCH(bool, edit);
        QFETCH(bool, create);
        QFETCH(bool, remove);
        QCOMPARE(canEditEvents(role), edit);
        QCOMPARE(canCreateEvents(role), create);
        QCOMPARE(canDeleteEvents(role), remove);
    }

    void roleTexts()
    {
        // The list comparison is order-sensitive, so it fixes the sequence from least to most
        // access as well as the set of roles.
        QCOMPARE(allCases<CalendarAccessRole>(),
            (QList<CalendarAccessRole> {CalendarAccessRole::freeBusyReader,
                CalendarAccessRole::reader, CalendarAccessRole::writer,
                CalendarAccessRole::owner}));
        QCOMPARE(
            fromRawValue<CalendarAccessRole>(QStringLiteral("owner")), CalendarAccessRole::owner);
        QCOMPARE(fromRawValue<CalendarAccessRole>(QStringLiteral("freeBusyReader")),
            CalendarAccessRole::freeBusyReader);
        // The lookup returns an empty optional for unknown text. Matching is exact: case is not
        // folded and the trailing space in the last check is not trimmed.
        QVERIFY(!fromRawValue<CalendarAccessRole>(QStringLiteral("Owner")));
        QVERIFY(!fromRawValue<CalendarAccessRole>(QStringLiteral("none")));
        QVERIFY(!fromRawValue<CalendarAccessRole>(QStringLiteral("owner ")));
    }

    void equalityAndHash()
    {
        QCOMPARE(googleCalendar(), googleCalendar());
        // Calendars that compare equal must hash alike, or a QHash or QSet could hold the same one
        // twice.
        QCOMPARE(qHash(googleCalendar()), qHash(googleCalendar()));
        Calendar hidden = googleCalendar();
        hidden.isSelected = false;
        QVERIFY(hidden != googleCalendar());
        Calendar noEtag = googleCalendar();
        // An absent etag differs from a present one even when all other fields agree.
        noEtag.etag.reset();
        QVERIFY(noEtag != googleCalendar());
    }

    void displayColours()
    {
        const Calendar calendar = googleCalendar();
        // The stored text "#ffffff" has no alpha part, so the colour must come out fully opaque.
        QCOMPARE(calendar.uiForegroundColor(), QColor(255, 255, 255));
        QCOMPARE(calendar.uiForegroundColor().alpha(), 255);
        QCOMPARE(calendar.uiBackgroundColor(), QColor(0x78, 0xB9, 0xE6));
    }

    void roundTrips_data()
    {
        QTest::addColumn<bool>("iso");
        QTest::newRow("reference seconds") << false;
        QTest::newRow("ISO-8601") << true;
    }

    void roundTrips()
    {
        QFETCH(bool, iso);
        JSONEncoder encoder;
        JSONDecoder decoder;
        if (iso) {
            // Both sides must use the same strategy. The default writes dates as numbers, which an
            // ISO-8601 decoder would not accept as text.
            encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
            decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
        }
        // The counterpart to the full fixture: its optional fields are all empty, which exercises
        // the other branch of each one.
        Calendar offline {QStringLiteral("local-offline-calendar"), std::nullopt,
            QStringLiteral("Offline"), std::nullopt, std::nullopt, CalendarAccessRole::owner, true,
            true, true, QStringLiteral("#78B9E6"), QStringLiteral("#FFFFFF"), QStringLiteral("UTC"),
            std::nullopt, std::nullopt};
        const QList<Calendar> calendars {googleCalendar(), offline};
        QCOMPARE(decoder.decode<QList<Calendar>>(encoder.encode(calendars)), calendars);
        // Comparing bytes fixes the key order and shows that empty optionals leave no key behind,
        // not even a null. This calendar has no date, so the same text is right for both
        // strategies.
        QCOMPARE(encoder.encode(offline),
            QByteArray(R"({"id":"local-offline-calendar","name":"Offline","accessRole":"owner",)"
                       R"("isSelected":true,"isPrimary":true,"isOwner":true,)"
                       R"("backgroundColor":"#78B9E6","foregroundColor":"#FFFFFF",)"
                       R"("timeZone":"UTC"})"));
    }

    void nullOptionalsReadAsAbsent()
    {
        // The key stays in the text with the value null, unlike the encoder's own output, which
        // would omit it. Both forms must decode to an empty optional.
        const QByteArray json
            = JsonMutation::withKey(JSONEncoder().encode(googleCalendar()), "etag", "null");
        const Calendar calendar = JSONDecoder().decode<Calendar>(json);
        QVERIFY(!calendar.etag);
        QCOMPARE(calendar.name, QStringLiteral("Team"));
    }

    void badInputFailsAtItsKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("replacement");
        // Rows with an empty replacement take the key out; the others put raw JSON in its place,
        // which is why string values carry their own quotes.
        QTest::newRow("no timeZone") << "timeZone" << QByteArray();
        QTest::newRow("no id") << "id" << QByteArray();
        QTest::newRow("id a number") << "id" << QByteArray("12");
        QTest::newRow("name null") << "name" << QByteArray("null");
        QTest::newRow("role unknown") << "accessRole" << QByteArray(R"("none")");
        QTest::newRow("role capitalised") << "accessRole" << QByteArray(R"("Owner")");
        QTest::newRow("role a number") << "accessRole" << QByteArray("3");
        QTest::newRow("isSelected a string") << "isSelected" << QByteArray(R"("true")");
        QTest::newRow("no isPrimary") << "isPrimary" << QByteArray();
        QTest::newRow("isOwner null") << "isOwner" << QByteArray("null");
        QTest::newRow("no backgroundColor") << "backgroundColor" << QByteArray();
        QTest::newRow("foregroundColor an array") << "foregroundColor" << QByteArray("[]");
        QTest::newRow("updated a string") << "updated" << QByteArray(R"("today")");
        // The number is valid JSON but exceeds the largest double, about 1.8e308, so it must be
        // refused rather than become infinity.
        QTest::newRow("updated out of range") << "updated" << QByteArray("1e999");
        // This field is optional, yet a value of the wrong type is an error and not the same as
        // leaving it out.
        QTest::newRow("googleCalendarId a bool") << "googleCalendarId" << QByteArray("true");
    }

    void badInputFailsAtItsKey()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, replacement);
        const QByteArray json
            = JsonMutation::withKey(JSONEncoder().encode(googleCalendar()), key, replacement);
        try {
            JSONDecoder().decode<Calendar>(json);
            // Reached only when decoding did not throw, so a silently accepted value fails the
            // test.
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            // value(0) yields an empty string for an empty path, so an error without a location
            // fails the comparison instead of reading out of range.
            QCOMPARE(error.codingPath().value(0), key);
        }
    }
};

TOVRELA_TEST_MAIN(tst_Calendar)
#include "tst_Calendar.moc"
