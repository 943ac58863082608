/*
 * Checks the conversion between Google Calendar's JSON and the program's own calendar and event
 * types, in both directions. Reading decodes text into GoogleEvent or GoogleCalendarItem and
 * converts that; writing goes through GoogleEventCreate for a whole event or googleEventPatch for
 * the changes alone. Many tests are tables whose _data function supplies rows to the test of the
 * same name. The process runs in the Los Angeles time zone, set before the first test, and the
 * expected local days and fallback zone names depend on it.
 */
#include "Models/JSONCoding.h"
#include "Services/GoogleCalendarModels.h"
#include "Utilities/ColorTheme.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QProcess>
#include <QTimeZone>

#include <ctime>

namespace {

// Throws DecodingError when a field has the wrong JSON type. Whether the event makes sense is
// decided later, by toCalendarEvent(), which returns an empty optional when it does not.
GoogleEvent decodeEvent(const QByteArray &json)
{
    return JSONDecoder().decode<GoogleEvent>(json);
}

// Gives the request body as compact JSON text. The tests search it for exact pieces, so the order
// of keys and the lack of spaces are part of what they check.
QByteArray encode(const CalendarEvent &event)
{
    return JSONEncoder().encode(GoogleEventCreate::from(event));
}

// Midnight in the process's zone, not in UTC. The _data functions that call this run after
// initTestCase(), so they already see Los Angeles time.
Date localMidnight(int year, int month, int day)
{
    return TestDates::localMidnight(QDate(year, month, day));
}

Date utc(const char *text)
{
    return TestDates::iso(QString::fromLatin1(text));
}

// A half-hour event with no zone, colour, recurrence or reminders. Tests add the one field they
// are about, so other optional keys in the body would point to a wrong default.
CalendarEvent timedEvent()
{
    CalendarEvent event;
    event.title = QStringLiteral("Call");
    event.startTime = utc("2026-05-04T16:30:00Z");
    event.endTime = utc("2026-05-04T17:00:00Z");
    return event;
}

} // namespace

// The tests work on values in memory and share no event or calendar. What they do share is the TZ
// variable, so a test that changes it has to put it back.
class tst_GoogleCalendarModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Local days only differ from UTC days away from UTC.
        qputenv("TZ", "America/Los_Angeles");
        // Confirms that Qt has taken up the variable. If it had not, the expected local midnights
        // would belong to another zone and many rows would fail for no visible reason.
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("America/Los_Angeles"));
    }

    void aMinimalCalendarEntry()
    {
        const Calendar calendar
            = JSONDecoder()
                  .decode<GoogleCalendarItem>(
                      R"({"id":"c1","summary":"Work","timeZone":"Europe/Paris","accessRole":"writer"})")
                  .toCalendar();
        QCOMPARE(calendar.id, u"c1"_qs);
        QCOMPARE(calendar.googleCalendarId, u"c1"_qs);
        QCOMPARE(calendar.name, u"Work"_qs);
        // Flags absent from the JSON read as false, and the writer role does not make the user an
        // owner.
        QVERIFY(!calendar.isSelected && !calendar.isPrimary && !calendar.isOwner);
        // With no colours in the entry, the background comes from the program's own palette and
        // the foreground falls back to white.
        QCOMPARE(calendar.backgroundColor, ColorTheme::categoryColorHexes().first());
        QCOMPARE(calendar.foregroundColor, u"#ffffff"_qs);
        QCOMPARE(calendar.timeZone, u"Europe/Paris"_qs);
        QVERIFY(!calendar.updated);
    }

    void accessRoles_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<CalendarAccessRole>("role");
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << "owner" << CalendarAccessRole::owner << true;
        QTest::newRow("writer") << "writer" << CalendarAccessRole::writer << false;
        QTest::newRow("reader") << "reader" << CalendarAccessRole::reader << false;
        QTest::newRow("freeBusyReader")
            << "freeBusyReader" << CalendarAccessRole::freeBusyReader << false;
        // Roles are matched with their exact case. "Owner" is not "owner", and an unknown word
        // becomes a reader, so a word the program does not know does not grant ownership.
        QTest::newRow("unknown") << "Owner" << CalendarAccessRole::reader << false;
    }

    void accessRoles()
    {
        QFETCH(QString, word);
        QFETCH(CalendarAccessRole, role);
        QFETCH(bool, owner);
        // Filled in directly, without JSON: the role is the sole field set, so the conversion must
        // also cope with an entry that has no id or summary.
        GoogleCalendarItem item;
        item.accessRole = word;
        const Calendar calendar = item.toCalendar();
        QCOMPARE(calendar.accessRole, role);
        QCOMPARE(calendar.isOwner, owner);
    }

    void defaultsForAbsentAndUnknownWords_data()
    {
        // Each non-empty text starts with a comma, because the test splices it in after the end
        // time of an otherwise complete event.
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("title");
        QTest::addColumn<EventStatus>("status");
        QTest::addColumn<EventVisibility>("visibility");
        QTest::addColumn<QString>("color");
        QTest::newRow("absent") << QByteArray() << "(No Title)" << EventStatus::confirmed
                                << EventVisibility::default_ << "#3788d8";
        // An unknown word must not fail the event: each one gives the same result as leaving the
        // key out, and colour id 12 ends at the default blue.
        QTest::newRow("unknown words")
            << QByteArray(R"(,"summary":"S","status":"done","visibility":"secret","colorId":"12")")
            << "S" << EventStatus::confirmed << EventVisibility::default_ << "#3788d8";
        // Graphite has no list colour of its own; it is not read as the default blue.
        QTest::newRow("graphite") << QByteArray(R"(,"summary":"S","colorId":"8")") << "S"
                                  << EventStatus::confirmed << EventVisibility::default_ << "#E1E1E1";
        // Shows that the defaults are not applied across the board: status, visibility and colour
        // are read, and just the missing summary gives the placeholder title.
        QTest::newRow("known words")
            << QByteArray(R"(,"status":"tentative","visibility":"private","colorId":"11")")
            << "(No Title)" << EventStatus::tentative << EventVisibility::private_ << "#C7513A";
    }

    void defaultsForAbsentAndUnknownWords()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, title);
        QFETCH(EventStatus, status);
        QFETCH(EventVisibility, visibility);
        QFETCH(QString, color);
        const auto event = decodeEvent(
            R"({"start":{"dateTime":"2026-01-01T10:00:00Z"},"end":{"dateTime":"2026-01-01T11:00:00Z"})"
            + extra + "}")
                               .toCalendarEvent(u"cal"_qs);
        // Guards the dereferences below, as an event that could not be converted comes back as an
        // empty optional.
        QVERIFY(event);
        QCOMPARE(event->title, title);
        QCOMPARE(event->status, status);
        QCOMPARE(event->visibility, visibility);
        QCOMPARE(event->color, color);
        QCOMPARE(event->calendarId, u"cal"_qs);
        QVERIFY(event->attendees.isEmpty());
        QVERIFY(
            !event->metadata && !event->isLocalOnly && !event->needsMigration && !event->localId);
    }

    void instants_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<Date>("startTime");
        QTest::addColumn<Date>("endTime");
        // Google's end date is exclusive, so 3 to 4 July means one day. The program stores the
        // last second instead: local midnight of the 4th less one second, which is 23:59:59 on the
        // 3rd.
        QTest::newRow("all-day, one day")
            << QByteArray(R"({"date":"2026-07-03"})") << QByteArray(R"({"date":"2026-07-04"})")
            << true << true << localMidnight(2026, 7, 3)
            << localMidnight(2026, 7, 4).addingTimeInterval(-1);
        // The start alone decides that the event is all-day. A timed end keeps its instant and
        // does not lose a second.
        QTest::newRow("date start, timed end")
            << QByteArray(R"({"date":"2026-07-03"})")
            << QByteArray(R"({"dateTime":"2026-07-03T20:00:00Z"})") << true << true
            << localMidnight(2026, 7, 3) << utc("2026-07-03T20:00:00Z");
        // 10:00 at +02:00 is 08:00 UTC. The offset in the text fixes the instant, and the zone
        // name beside it must not shift it again.
        QTest::newRow("offset") << QByteArray(
            R"({"dateTime":"2026-07-03T10:00:00+02:00","timeZone":"Europe/Berlin"})")
                                << QByteArray(R"({"dateTime":"2026-07-03T11:00:00+02:00"})") << true
                                << false << utc("2026-07-03T08:00:00Z")
                                << utc("2026-07-03T09:00:00Z");
        // The quarter second is kept. The end carries a fraction of zero with a Z suffix, so both
        // suffix forms are read with fractions.
        QTest::newRow("fractional seconds")
            << QByteArray(R"({"dateTime":"2026-07-03T10:00:00.250+02:00"})")
            << QByteArray(R"({"dateTime":"2026-07-03T11:00:00.000Z"})") << true << false
            << utc("2026-07-03T08:00:00Z").addingTimeInterval(0.25) << utc("2026-07-03T11:00:00Z");
        // An empty start text makes the test use a cancelled entry with an id and no times, which
        // decodes but does not become an event.
        QTest::newRow("cancelled instance, no times") << QByteArray() << QByteArray() << false
                                                      << false << Date() << Date();
        // The start object exists but names neither a date nor a time, so there is no event even
        // though the end is valid.
        QTest::newRow("no date at all")
            << QByteArray("{}") << QByteArray(R"({"dateTime":"2026-07-03T11:00:00Z"})") << false
            << false << Date() << Date();
        // Month 13 is text of the right type, so decoding succeeds and the conversion gives
        // nothing; no exception is expected here.
        QTest::newRow("bad day") << QByteArray(R"({"date":"2026-13-01"})")
                                 << QByteArray(R"({"date":"2026-13-02"})") << false << false
                                 << Date() << Date();
    }

    void instants()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, end);
        QFETCH(bool, converted);
        QFETCH(bool, allDay);
        QFETCH(Date, startTime);
        QFETCH(Date, endTime);
        const QByteArray json = start.isEmpty()
            ? QByteArray(R"({"id":"x_20260703","status":"cancelled"})")
            : "{\"start\":" + start + ",\"end\":" + end + "}";
        const auto event = decodeEvent(json).toCalendarEvent(u"c"_qs);
        QCOMPARE(event.has_value(), converted);
        // Rows expecting no event end here, and their start and end dates are mere fillers that
        // are not compared.
        if (!event)
            return;
        QCOMPARE(event->isAllDay, allDay);
        QCOMPARE(event->startTime, startTime);
        QCOMPARE(event->endTime, endTime);
    }

    void aFullEventIsRead()
    {
        const GoogleEvent google = decodeEvent(
            R"({"id":"g7","summary":"Sync","description":"Notes","location":"Room 1",)"
            R"("start":{"dateTime":"2026-02-02T09:00:00Z","timeZone":"Europe/London"},)"
            R"("end":{"dateTime":"2026-02-02T09:30:00Z","timeZone":"Europe/London"},)"
            R"("recurrence":["RRULE:FREQ=WEEKLY","EXDATE:20260209T090000Z"],"recurringEventId":"r1",)"
            R"("organizer":{"email":"ada@example.com"},)"
            R"("attendees":[{"email":"bo@example.com","displayName":"Bo","responseStatus":"accepted",)"
            R"("optional":true},{"email":"ada@example.com","organizer":true,"responseStatus":"maybe"}],)"
            R"("created":"2026-01-01T08:00:00.250Z","updated":"2026-01-02T08:00:00Z","etag":"e1",)"
            R"("extra":{"ignored":true}})");
        // Converted twice on purpose: each conversion gives the event a new local id, so the
        // Google id is what ties two readings of one event together.
        const CalendarEvent first = *google.toCalendarEvent(u"cal"_qs);
        const CalendarEvent second = *google.toCalendarEvent(u"cal"_qs);
        QVERIFY(first.id != second.id);
        QCOMPARE(first.googleEventId, second.googleEventId);
        QCOMPARE(first.googleEventId, u"g7"_qs);
        QCOMPARE(first.timeZone, u"Europe/London"_qs);
        // Of the two recurrence lines the rule is the one kept here, with its RRULE: prefix. The
        // EXDATE line is not part of this field.
        QCOMPARE(first.recurrenceRule, u"RRULE:FREQ=WEEKLY"_qs);
        QCOMPARE(first.recurringEventId, u"r1"_qs);
        // The organizer entry in the JSON has no organizer flag of its own, and the conversion
        // does not add one.
        QVERIFY(first.organizer && !first.organizer->isOrganizer);
        QCOMPARE(first.attendees.size(), 2);
        QCOMPARE(first.attendees[0].responseStatus, AttendeeResponse::accepted);
        QVERIFY(first.attendees[0].isOptional);
        // "maybe" is not a known answer, so it reads as needsAction, the same as a guest who has
        // not replied.
        QCOMPARE(first.attendees[1].responseStatus, AttendeeResponse::needsAction);
        QVERIFY(first.attendees[1].isOrganizer);
        QCOMPARE(first.created, utc("2026-01-01T08:00:00Z").addingTimeInterval(0.25));
        QCOMPARE(first.updated, utc("2026-01-02T08:00:00Z"));
        QCOMPARE(first.etag, u"e1"_qs);

        // Written back: one recurrence line, the optional flag always present.
        const QByteArray body = encode(first);
        QVERIFY(body.contains(R"("recurrence":["RRULE:FREQ=WEEKLY"])"));
        // The guest's flag was absent when read and is written as false. His organizer mark and
        // answer are left out of the body.
        QVERIFY(body.contains(R"({"email":"ada@example.com","optional":false})"));
        QVERIFY(body.contains(R"("timeZone":"Europe/London")"));
        QVERIFY(!body.contains("status"));
        // Searches the whole body, so it covers both the event's organizer and the flag on the
        // second guest.
        QVERIFY(!body.contains("organizer"));
    }

    // A stamp that is text but not a date costs just that field. The event is still converted,
    // unlike the wrong JSON types in the next test.
    void unparsableStampsAreAbsent()
    {
        const auto event = decodeEvent(
            R"({"start":{"date":"2026-01-01"},"end":{"date":"2026-01-02"},"created":"yesterday"})")
                               .toCalendarEvent(u"c"_qs);
        QVERIFY(event && !event->created && !event->updated);
    }

    void wrongTypesFailTheWholeDocument_data()
    {
        // Unknown words and bad dates are tolerated elsewhere, but a value of the wrong JSON type
        // is not. Even one in an optional or nested field fails the event.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("start a text") << QByteArray(R"({"start":"today","end":{"date":"2026-01-02"}})");
        QTest::newRow("summary a number") << QByteArray(
            R"({"summary":3,"start":{"date":"2026-01-01"},"end":{"date":"2026-01-02"}})");
        QTest::newRow("organizer email a number") << QByteArray(
            R"({"organizer":{"email":1},"start":{"date":"2026-01-01"},"end":{"date":"2026-01-02"}})");
        QTest::newRow("private properties not texts") << QByteArray(
            R"({"extendedProperties":{"private":{"a":1}},"start":{"date":"2026-01-01"},"end":{"date":"2026-01-02"}})");
    }

    void wrongTypesFailTheWholeDocument()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(DecodingError, decodeEvent(json));
    }

    void timedWriteBody()
    {
        // Compares the whole body, so a new or reordered key shows up here. The event has no zone,
        // so the system's is sent; the instants stay in UTC, and the default visibility is written
        // out.
        QCOMPARE(encode(timedEvent()),
            QByteArray(
                R"({"summary":"Call","start":{"dateTime":"2026-05-04T16:30:00Z",)"
                R"("timeZone":"America/Los_Angeles"},"end":{"dateTime":"2026-05-04T17:00:00Z",)"
                R"("timeZone":"America/Los_Angeles"},"visibility":"default"})"));
    }

    void allDayEndsAreExclusive_data()
    {
        QTest::addColumn<Date>("start");
        QTest::addColumn<Date>("end");
        QTest::addColumn<QString>("startDay");
        QTest::addColumn<QString>("endDay");
        // 2026-05-04 is a Monday; late evening in Los Angeles is already the next day in UTC.
        QTest::newRow("editor form")
            << localMidnight(2026, 5, 4) << localMidnight(2026, 5, 5) << "2026-05-04"
            << "2026-05-05";
        // An end one second before midnight, 23:59:59 on the 4th, must give the same exclusive day
        // as midnight on the 5th.
        QTest::newRow("read from Google")
            << localMidnight(2026, 5, 4) << localMidnight(2026, 5, 5).addingTimeInterval(-1)
            << "2026-05-04"
            << "2026-05-05";
        // Covers the 4th, 5th and 6th; the end is already the first day after them, so no further
        // day is added.
        QTest::newRow("three days")
            << localMidnight(2026, 5, 4) << localMidnight(2026, 5, 7) << "2026-05-04"
            << "2026-05-07";
        // Start and end on the same midnight would be an empty range in exclusive dates, so the
        // end moves on to make one full day.
        QTest::newRow("end not after start")
            << localMidnight(2026, 5, 4) << localMidnight(2026, 5, 4) << "2026-05-04"
            << "2026-05-05";
    }

    void allDayEndsAreExclusive()
    {
        QFETCH(Date, start);
        QFETCH(Date, end);
        QFETCH(QString, startDay);
        QFETCH(QString, endDay);
        CalendarEvent event = timedEvent();
        event.isAllDay = true;
        event.startTime = start;
        event.endTime = end;
        const GoogleEventCreate body = GoogleEventCreate::from(event);
        QCOMPARE(body.start.date, startDay);
        QCOMPARE(body.end.date, endDay);
        // An all-day body holds dates alone; a time or zone beside them would mix the two forms in
        // one object.
        QVERIFY(!body.start.dateTime && !body.start.timeZone && !body.end.dateTime);
        // And read back, the same days come out.
        GoogleEvent google;
        // The middle member is the date. The other two stay empty, as they are in an all-day entry
        // from Google.
        google.start = GoogleEventDate {std::nullopt, body.start.date, std::nullopt};
        google.end = GoogleEventDate {std::nullopt, body.end.date, std::nullopt};
        const CalendarEvent read = *google.toCalendarEvent(u"c"_qs);
        // Reading turns the exclusive day into the second before it, and writing must turn it
        // back. If either half were off, an event would grow or shrink by a day with each save.
        QCOMPARE(GoogleEventCreate::from(read).end.date, endDay);
    }

    void recurrenceLines_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("line") << "RRULE:FREQ=DAILY" << QByteArray(R"(["RRULE:FREQ=DAILY"])");
        // A rule without the RRULE: prefix gets it when written, while the row above shows that an
        // existing prefix is not doubled.
        QTest::newRow("bare rule")
            << "FREQ=DAILY;COUNT=2" << QByteArray(R"(["RRULE:FREQ=DAILY;COUNT=2"])");
        // Blank text counts as no rule. The empty expectation tells the test to look for the
        // absence of the key, not for an empty list.
        QTest::newRow("blank") << "  " << QByteArray();
    }

    void recurrenceLines()
    {
        QFETCH(QString, rule);
        QFETCH(QByteArray, written);
        CalendarEvent event = timedEvent();
        event.recurrenceRule = rule;
        const QByteArray body = encode(event);
        if (written.isEmpty())
            QVERIFY(!body.contains("recurrence"));
        else
            QVERIFY2(body.contains("\"recurrence\":" + written), body.constData());
    }

    void colourIds_data()
    {
        QTest::addColumn<std::optional<QString>>("color");
        QTest::addColumn<std::optional<QString>>("colorId");
        // The colour is given in lower case, so the lookup has to ignore case to arrive at id 9.
        QTest::newRow("lower-case list colour")
            << std::optional<QString>(u"#78b9e6"_qs) << std::optional<QString>(u"9"_qs);
        QTest::newRow("shared id")
            << std::optional<QString>(u"#C9A6DB"_qs) << std::optional<QString>(u"3"_qs);
        // A colour outside the table still gets an id, here 9. Leaving the id out is kept for
        // events with no colour, as the last row shows.
        QTest::newRow("no entry") << std::optional<QString>(u"#123456"_qs)
                                  << std::optional<QString>(u"9"_qs);
        QTest::newRow("no colour") << std::optional<QString>() << std::optional<QString>();
    }

    void colourIds()
    {
        QFETCH(std::optional<QString>, color);
        QFETCH(std::optional<QString>, colorId);
        CalendarEvent event = timedEvent();
        event.color = color;
        QCOMPARE(GoogleEventCreate::from(event).colorId, colorId);
    }

    void guestsKeepWhoTheyAre()
    {
        const CalendarEvent event = *decodeEvent(
            R"({"start":{"date":"2026-01-01"},"end":{"date":"2026-01-02"},"attendees":[)"
            R"({"email":"me@example.com","self":true,"responseStatus":"declined"},)"
            R"({"email":"room@resource.calendar.google.com","resource":true},)"
            R"({"displayName":"A group Google could not expand"}]})")
                                        .toCalendarEvent(u"c"_qs);
        // Three guests come in and two remain: the last has a name but no email address, and is
        // dropped without failing the event.
        QCOMPARE(event.attendees.size(), 2);
        // The two flags are checked against each other, so reading one key into the other's field
        // would be caught.
        QVERIFY(event.attendees[0].isSelf && !event.attendees[0].isResource);
        QCOMPARE(event.attendees[0].responseStatus, AttendeeResponse::declined);
        QVERIFY(event.attendees[1].isResource && !event.attendees[1].isSelf);
    }

    void eventColours_data()
    {
        QTest::addColumn<QByteArray>("colorId");
        QTest::addColumn<std::optional<QString>>("calendarColor");
        QTest::addColumn<QString>("color");
        // The rows give the order of choice: the event's own colour id, then the calendar's colour
        // as passed in, then the default blue.
        QTest::newRow("own colour") << QByteArray(R"(,"colorId":"11")")
                                    << std::optional<QString>(u"#9fe1e7"_qs) << "#C7513A";
        QTest::newRow("calendar's colour") << QByteArray() << std::optional<QString>(u"#9fe1e7"_qs)
                                           << "#9fe1e7";
        QTest::newRow("calendar unknown") << QByteArray() << std::optional<QString>() << "#3788d8";
    }

    void eventColours()
    {
        QFETCH(QByteArray, colorId);
        // Passed as the optional second argument of toCalendarEvent(); an empty one stands for a
        // calendar whose colour is not known.
        QFETCH(std::optional<QString>, calendarColor);
        QFETCH(QString, color);
        const auto event
            = decodeEvent(R"({"start":{"date":"2026-01-01"},"end":{"date":"2026-01-02"})" + colorId
                + "}")
                  .toCalendarEvent(u"c"_qs, calendarColor);
        QCOMPARE(event->color, color);
    }

    void taskBlockMarkersTravelAsPrivateProperties()
    {
        CalendarEvent block = timedEvent();
        const QUuid list = QUuid::createUuid();
        block.markAsTaskBlock(list);
        // An ordinary metadata entry beside the two markers. It must stay local, so writing has to
        // pick out the known keys and not copy the whole map.
        block.metadata->insert(u"note"_qs, u"stays here"_qs);
        const QByteArray body = encode(block);
        // Pins the exact form on the wire: the flag is the text "true", not a JSON boolean, and
        // the list id is in upper case without braces.
        const QByteArray markers = "\"extendedProperties\":{\"private\":{\"isTaskBlock\":\"true\","
                                   "\"taskListId\":\""
            + list.toString(QUuid::WithoutBraces).toUpper().toUtf8() + "\"}}";
        QVERIFY2(body.contains(markers), body.constData());
        QVERIFY(!body.contains("stays here"));

        const CalendarEvent read = *decodeEvent(
            R"({"start":{"date":"2026-01-01"},"end":{"date":"2026-01-02"},"extendedProperties":)"
            "{\"private\":{\"isTaskBlock\":\"true\",\"taskListId\":\""
            + list.toString(QUuid::WithoutBraces).toUpper().toUtf8()
            + "\",\"crmId\":\"7\"},\"shared\":{\"isTaskBlock\":\"true\"}}}")
                                       .toCalendarEvent(u"c"_qs);
        QVERIFY(read.isTaskBlock());
        QCOMPARE(read.taskListId(), list);
        // Just the two markers are taken in. The crmId entry, which belongs to some other program,
        // is not copied into the metadata.
        QCOMPARE(read.metadata->size(), 2);
        // Shared properties are anyone's to write; they mark nothing.
        const CalendarEvent shared = *decodeEvent(
            R"({"start":{"date":"2026-01-01"},"end":{"date":"2026-01-02"},)"
            R"("extendedProperties":{"shared":{"isTaskBlock":"true"}}})")
                                         .toCalendarEvent(u"c"_qs);
        QVERIFY(!shared.isTaskBlock());
    }

    void remindersAreRead_data()
    {
        QTest::addColumn<QByteArray>("reminders");
        // Two empty forms differ here: no value means that the calendar's defaults apply, while an
        // empty list means that the event has no reminders at all.
        QTest::addColumn<std::optional<QList<EventReminder>>>("expected");
        using List = QList<EventReminder>;
        QTest::newRow("absent") << QByteArray() << std::optional<List>();
        QTest::newRow("calendar defaults")
            << QByteArray(R"({"useDefault":true})") << std::optional<List>();
        QTest::newRow("none of its own")
            << QByteArray(R"({"useDefault":false})") << std::optional<List>(List());
        // Four overrides go in and two come out in their order. The sms method is not supported,
        // and the last popup names no minutes.
        QTest::newRow("overrides in order, a retired method left out")
            << QByteArray(R"({"useDefault":false,"overrides":[{"method":"email","minutes":1440},)"
                          R"({"method":"sms","minutes":5},{"method":"popup","minutes":10},)"
                          R"({"method":"popup"}]})")
            << std::optional<List>(
                   List {{ReminderMethod::email, 1440}, {ReminderMethod::popup, 10}});
    }

    void remindersAreRead()
    {
        QFETCH(QByteArray, reminders);
        QFETCH(std::optional<QList<EventReminder>>, expected);
        QByteArray json = R"({"start":{"date":"2026-01-01"},"end":{"date":"2026-01-02"}})";
        // Inserts before the closing brace at position size - 1, so the event stays valid JSON.
        // Rows without reminders leave the text alone.
        if (!reminders.isEmpty())
            json.insert(json.size() - 1, ",\"reminders\":" + reminders);
        QCOMPARE(decodeEvent(json).toCalendarEvent(u"c"_qs)->reminders, expected);
    }

    void remindersAreWrittenAsOverrides()
    {
        CalendarEvent event = timedEvent();
        // Without a value the key is left out altogether, so Google goes on using the calendar's
        // defaults.
        QVERIFY(!encode(event).contains("reminders"));
        event.reminders = QList<EventReminder> {{ReminderMethod::popup, 10}, {ReminderMethod::email, 60}};
        const QByteArray body = encode(event);
        QVERIFY2(body.contains(R"("reminders":{"useDefault":false,"overrides":[)"
                               R"({"method":"popup","minutes":10},{"method":"email","minutes":60}]})"),
            body.constData());
        // An empty list has to be written in full. Leaving the key out would mean the defaults,
        // and the user would get reminders that were switched off.
        event.reminders = QList<EventReminder>();
        QVERIFY(encode(event).contains(R"("reminders":{"useDefault":false,"overrides":[]})"));
    }

    void aPatchSendsRemindersOnlyWhenTheyChanged()
    {
        CalendarEvent stored = timedEvent();
        stored.reminders = QList<EventReminder> {{ReminderMethod::popup, 10}};
        CalendarEvent retitled = stored;
        retitled.title = u"Call back"_qs;
        // The patch comes from comparing the stored event with the edited one. The third argument
        // is the event as Google now holds it, empty here, so there is nothing to carry over.
        QVERIFY(!googleEventPatch(stored, retitled, {}).contains("reminders"));

        CalendarEvent changed = stored;
        changed.reminders->append({ReminderMethod::email, 30});
        const boost::json::object patch = googleEventPatch(stored, changed, {});
        QCOMPARE(boost::json::serialize(patch.at("reminders")),
            std::string(R"({"useDefault":false,"overrides":[{"method":"popup","minutes":10},)"
                        R"({"method":"email","minutes":30}]})"));

        // Going back to the defaults is a change too and must be sent: useDefault turns true and
        // the overrides are set to null, so the old list does not stay beside it.
        CalendarEvent defaults = stored;
        defaults.reminders.reset();
        QCOMPARE(boost::json::serialize(googleEventPatch(stored, defaults, {}).at("reminders")),
            std::string(R"({"useDefault":true,"overrides":null})"));
    }

    void aPatchOfRemindersKeepsOnesThisProgramDoesNotShow_data()
    {
        // The number of reminders the user has after editing; the test builds that many before
        // making the patch.
        QTest::addColumn<int>("own");
        QTest::addColumn<QByteArray>("expected");
        // The sms reminder stands first in Google's event but comes last in the patch: the user's
        // own are written first, then those carried over.
        QTest::newRow("one added: the sms one stays")
            << 2
            << QByteArray(R"({"useDefault":false,"overrides":[{"method":"popup","minutes":10},)"
                          R"({"method":"email","minutes":30},{"method":"sms","minutes":5}]})");
        QTest::newRow("all removed: the sms one stays")
            << 0 << QByteArray(R"({"useDefault":false,"overrides":[{"method":"sms","minutes":5}]})");
        // Google refuses a sixth.
        QTest::newRow("five of the user's own leave no room for it")
            << 5
            << QByteArray(R"({"useDefault":false,"overrides":[{"method":"popup","minutes":10},)"
                          R"({"method":"email","minutes":30},{"method":"email","minutes":30},)"
                          R"({"method":"email","minutes":30},{"method":"email","minutes":30}]})");
    }

    void aPatchOfRemindersKeepsOnesThisProgramDoesNotShow()
    {
        QFETCH(int, own);
        QFETCH(QByteArray, expected);
        // The event as Google holds it, with one reminder the program can show and one it cannot.
        // The patch replaces the whole list, so the hidden one survives just by being copied from
        // here.
        const boost::json::object current = boost::json::parse(
            R"({"reminders":{"useDefault":false,"overrides":[{"method":"sms","minutes":5},)"
            R"({"method":"popup","minutes":10}]}})").as_object();
        CalendarEvent stored = timedEvent();
        // As read from that event: the sms reminder is not among them.
        stored.reminders = QList<EventReminder> {{ReminderMethod::popup, 10}};
        CalendarEvent edited = stored;
        edited.reminders->clear();
        // The first is the popup already stored and the rest are emails. For 5 that makes one
        // popup and four emails; for 0 the list stays present but empty, which means no reminders.
        for (int i = 0; i < own; ++i)
            edited.reminders->append(i == 0 ? EventReminder {ReminderMethod::popup, 10}
                                            : EventReminder {ReminderMethod::email, 30});
        QCOMPARE(QByteArray::fromStdString(
                     boost::json::serialize(googleEventPatch(stored, edited, current).at("reminders"))),
            expected);
    }

    void untitledEventsAreWrittenUntitled()
    {
        CalendarEvent event = timedEvent();
        event.title.clear();
        // An empty title drops the key, so neither an empty text nor the "(No Title)" placeholder
        // is sent to Google.
        QVERIFY(!encode(event).contains("summary"));
    }

    void zoneNames_data()
    {
        QTest::addColumn<std::optional<QString>>("given");
        QTest::addColumn<QString>("name");
        QTest::newRow("IANA") << std::optional<QString>(u"Europe/Berlin"_qs) << "Europe/Berlin";
        QTest::newRow("Etc") << std::optional<QString>(u"Etc/GMT-3"_qs) << "Etc/GMT-3";
        QTest::newRow("UTC") << std::optional<QString>(u"UTC"_qs) << "UTC";
        // A Windows zone name is translated into the matching IANA name, while the three rows
        // above pass through unchanged.
        QTest::newRow("Windows") << std::optional<QString>(u"W. Europe Standard Time"_qs)
                                 << "Europe/Berlin";
        // In this row and the three after it the given text is not sent on. The expected name is
        // the zone set in initTestCase().
        QTest::newRow("abbreviation") << std::optional<QString>(u"PST"_qs) << "America/Los_Angeles";
        QTest::newRow("POSIX rule") << std::optional<QString>(u"PST8PDT,M3.2.0,M11.1.0"_qs)
                                    << "America/Los_Angeles";
        QTest::newRow("localtime") << std::optional<QString>(u"localtime"_qs)
                                   << "America/Los_Angeles";
        QTest::newRow("none") << std::optional<QString>() << "America/Los_Angeles";
    }

    void zoneNames()
    {
        QFETCH(std::optional<QString>, given);
        QFETCH(QString, name);
        QCOMPARE(googleTimeZoneName(given), name);
    }

    // A zone the system gives by its rules, or by a tzdata name without a region: the user's
    // country's zone, else the regional one of that name, not the first name keeping the clock.
    void zoneNamesFromTheSystemRule_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QString>("name");
        // Under the C locale there is no country to go by, so the name itself has to lead to a
        // regional zone.
        QTest::newRow("EST5EDT") << u"C"_qs << QByteArray("EST5EDT") << u"America/New_York"_qs;
        QTest::newRow("NZ") << u"C"_qs << QByteArray("NZ") << u"Pacific/Auckland"_qs;
        // Many European zones keep this same clock. The German locale is what singles out Berlin
        // among them.
        QTest::newRow("CET rule in Germany")
            << u"de_DE"_qs << QByteArray("CET-1CEST") << u"Europe/Berlin"_qs;
        QTest::newRow("CET rule with its dates in Germany")
            << u"de_DE"_qs << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << u"Europe/Berlin"_qs;
        QTest::newRow("EST5EDT in the US")
            << u"en_US"_qs << QByteArray("EST5EDT") << u"America/New_York"_qs;
    }

    void zoneNamesFromTheSystemRule()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, rule);
        QFETCH(QString, name);
        if (QLocale::system().name() != locale) {
            // The system locale is read once per process: this row runs in one of its own.
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // The plain C locale takes no encoding suffix; the others are passed in the usual
            // form, such as de_DE.UTF-8.
            environment.insert(u"LC_ALL"_qs, locale == u"C" ? locale : locale + u".UTF-8"_qs);
            child.setProcessEnvironment(environment);
            // The argument has the form function:row, so the child runs this one row. Its locale
            // now matches, so it passes the check above and does the real comparison below.
            child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(QTest::currentTestFunction()) + u':'
                    + QString::fromLatin1(QTest::currentDataTag())});
            QVERIFY(child.waitForFinished(30000));
            // A Qt test program exits with the number of failed tests, so zero means that the row
            // passed. Otherwise the child's output becomes the failure message here.
            QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
            return;
        }
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", rule);
        // The C library keeps its own copy of the zone, so it has to be told to read TZ again,
        // both here and when the old value is put back.
        tzset();
        // Runs even when the compare below fails and returns early; later rows and tests still
        // count on Los Angeles time.
        const auto restore = qScopeGuard([&] {
            qputenv("TZ", before);
            tzset();
        });
        QCOMPARE(googleTimeZoneName(std::nullopt), name);
    }

    void theGoogleTimeText()
    {
        // The fraction is cut off, not rounded: 0.999 seconds past 16:30:00 stays 16:30:00 and
        // does not become 16:30:01.
        QCOMPARE(googleDateTimeText(utc("2026-05-04T16:30:00Z").addingTimeInterval(0.999)),
            u"2026-05-04T16:30:00Z"_qs);
    }
};

TOVRELA_TEST_MAIN(tst_GoogleCalendarModels)
#include "tst_GoogleCalendarModels.moc"
