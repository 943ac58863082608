/*
 * Checks the calendar event value type: overlap, duration and past or future queries, the
 * task-block entries in its metadata, equality, and JSON coding. Times are offsets from one fixed
 * instant, and queries about the present run against a manually set clock that is reset after
 * every test. Short events from span serve the time rules, while the fully populated event serves
 * coding and equality, where a field left at its default could hide a loss. Failure cases alter
 * one key of valid JSON and check where the error is reported.
 */
#include "Models/CalendarEvent.h"
#include "Models/JSONCoding.h"
#include "Utilities/Clock.h"
#include "tests/support/JsonMutation.h"
#include "tests/support/TestEnvironment.h"

namespace {

// 2024-01-15 10:00:00 UTC.
constexpr double tenOClock = 1705312800.0;

// Negative offsets give times before ten; at(-86400) is the same hour on the previous day.
Date at(double secondsAfterTen)
{
    return Date::fromTimeIntervalSince1970(tenOClock + secondsAfterTen);
}

// Nothing checks the order of the two ends, and fields other than the title and times keep their
// defaults.
CalendarEvent span(double startMinutes, double endMinutes)
{
    CalendarEvent event;
    event.title = QStringLiteral("Span");
    event.startTime = at(startMinutes * 60);
    event.endTime = at(endMinutes * 60);
    return event;
}

// Every field set, with whole-second times so both date strategies keep them exactly.
CalendarEvent fullEvent()
{
    CalendarEvent event;
    event.id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    event.googleEventId = QStringLiteral("g-123");
    event.calendarId = QStringLiteral("team@group.calendar.google.com");
    event.title = QStringLiteral("Planning");
    event.description = QStringLiteral("Quarterly plan");
    event.location = QStringLiteral("Room 4");
    event.startTime = at(0);
    event.endTime = at(3600);
    event.isAllDay = false;
    event.timeZone = QStringLiteral("Europe/Berlin");
    event.recurrenceRule = QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO");
    event.recurringEventId = QStringLiteral("series-1");
    // The last two flags are isOptional and isOrganizer, so the organizer is marked false, true
    // while the first attendee below is an optional guest without a name.
    event.organizer = EventAttendee {QStringLiteral("boss@example.com"), QStringLiteral("Boss"),
        AttendeeResponse::accepted, false, true};
    event.attendees = {
        EventAttendee {QStringLiteral("a@example.com"), std::nullopt, AttendeeResponse::needsAction,
            true, false},
        EventAttendee {QStringLiteral("b@example.com"), QStringLiteral("Bea"),
            AttendeeResponse::tentative, false, false},
    };
    event.status = EventStatus::tentative;
    event.visibility = EventVisibility::private_;
    event.created = at(-86400);
    event.updated = at(-60);
    // The quotation marks belong to the etag, so encoding has to escape them and decoding has to
    // restore them.
    event.etag = QStringLiteral("\"3181161784712000\"");
    event.color = QStringLiteral("#78B9E6");
    event.metadata
        = QHash<QString, QString> {{QStringLiteral("isTaskBlock"), QStringLiteral("true")},
            {QStringLiteral("taskListId"), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")}};
    event.isLocalOnly = true;
    event.needsMigration = true;
    event.localId = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    // The third entry repeats the first on purpose: reminders are an ordered list, and a round
    // trip through anything like a set would lose the duplicate.
    event.reminders = QList<EventReminder> {{ReminderMethod::popup, 10},
        {ReminderMethod::email, 1440}, {ReminderMethod::popup, 10}};
    return event;
}

// Uses the default date strategy, so JSON passed here must hold dates as numbers.
CalendarEvent decoded(const QByteArray &json)
{
    return JSONDecoder().decode<CalendarEvent>(json);
}

} // namespace

// Needed so that the strategy can travel through a test data column.
Q_DECLARE_METATYPE(DateEncodingStrategy)

class tst_CalendarEvent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The manual clock is shared state. QtTest calls this even when a check has ended the test
    // early, so a fixed time cannot leak into the next row.
    void cleanup() { Clock::reset(); }

    void conflicts_data()
    {
        QTest::addColumn<double>("aStart");
        QTest::addColumn<double>("aEnd");
        QTest::addColumn<double>("bStart");
        QTest::addColumn<double>("bEnd");
        QTest::addColumn<bool>("conflict");
        // The rows fit one rule: two events conflict when each starts strictly before the other
        // ends. Here b starts at 60 and a ends at 60, and 60 < 60 is false, so back-to-back events
        // are fine.
        QTest::newRow("touching") << 0.0 << 60.0 << 60.0 << 120.0 << false;
        QTest::newRow("overlap by a minute") << 0.0 << 60.0 << 59.0 << 90.0 << true;
        QTest::newRow("identical copy") << 0.0 << 60.0 << 0.0 << 60.0 << true;
        // An event from 30 to 30 does not start before its own end, so it does not even conflict
        // with itself. Placed inside 0 to 60 it does, since 30 < 60 and 0 < 30.
        QTest::newRow("zero length with itself") << 30.0 << 30.0 << 30.0 << 30.0 << false;
        QTest::newRow("zero length inside") << 30.0 << 30.0 << 0.0 << 60.0 << true;
        QTest::newRow("disjoint") << 0.0 << 30.0 << 45.0 << 60.0 << false;
    }

    void conflicts()
    {
        QFETCH(double, aStart);
        QFETCH(double, aEnd);
        QFETCH(double, bStart);
        QFETCH(double, bEnd);
        QFETCH(bool, conflict);
        const CalendarEvent a = span(aStart, aEnd);
        const CalendarEvent b = span(bStart, bEnd);
        QCOMPARE(a.conflictsWith(b), conflict);
        // The relation has to be symmetric, so every row is also tried with the two events
        // swapped.
        QCOMPARE(b.conflictsWith(a), conflict);
    }

    void durationMinutes_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("minutes");
        // Part minutes are cut off toward zero: 89 / 60 is about 1.48 and gives 1.
        QTest::newRow("one minute 29") << 89.0 << qint64(1);
        QTest::newRow("59 seconds") << 59.0 << qint64(0);
        QTest::newRow("zero length") << 0.0 << qint64(0);
        // -90 / 60 is -1.5 and gives -1; rounding down would give -2. An event that ends before it
        // starts is therefore measured, not rejected.
        QTest::newRow("ends 90 s before start") << -90.0 << qint64(-1);
        QTest::newRow("an hour") << 3600.0 << qint64(60);
        // A duration that does not fit is clamped to the limit of qint64. Converting such a double
        // directly would be undefined behaviour in C++.
        QTest::newRow("beyond any integer") << 1e300 << std::numeric_limits<qint64>::max();
        QTest::newRow("beyond any integer backwards")
            << -1e300 << std::numeric_limits<qint64>::min();
    }

    void durationMinutes()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, minutes);
        CalendarEvent event;
        event.startTime = at(0);
        event.endTime = at(seconds);
        QCOMPARE(event.durationMinutes(), minutes);
    }

    void timeQueriesIncludeBothEnds_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<bool>("happening");
        QTest::addColumn<bool>("future");
        QTest::addColumn<bool>("past");
        // Exactly one of the three answers is true in each row. Both ends count as happening, so
        // at 3600 seconds an hour-long event is not yet past, although a following event could
        // start then without a conflict.
        QTest::newRow("before") << -1.0 << false << true << false;
        QTest::newRow("at start") << 0.0 << true << false << false;
        QTest::newRow("inside") << 1800.0 << true << false << false;
        QTest::newRow("at end") << 3600.0 << true << false << false;
        QTest::newRow("after") << 3601.0 << false << false << true;
    }

    void timeQueriesIncludeBothEnds()
    {
        QFETCH(double, now);
        QFETCH(bool, happening);
        QFETCH(bool, future);
        QFETCH(bool, past);
        // The queries take no time argument and ask the clock, so it must be set before they are
        // called.
        Clock::setManual(at(now));
        const CalendarEvent event = span(0, 60);
        QCOMPARE(event.isHappening(), happening);
        QCOMPARE(event.isFuture(), future);
        QCOMPARE(event.isPast(), past);
    }

    void taskBlockMarkers_data()
    {
        QTest::addColumn<bool>("hasMetadata");
        QTest::addColumn<QString>("isTaskBlock");
        QTest::addColumn<QString>("taskListId");
        QTest::addColumn<bool>("expectedBlock");
        QTest::addColumn<QString>("expectedList");
        // The same identifier in both cases, to show that stored text may be lower case while
        // uuidText gives upper case.
        const QString lower = QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
        const QString upper = lower.toUpper();
        // A null string in these columns means that the entry is missing, which lets a row tell
        // absent metadata from an empty map.
        QTest::newRow("no metadata") << false << QString() << QString() << false << QString();
        QTest::newRow("empty map") << true << QString() << QString() << false << QString();
        QTest::newRow("marker only") << true << "true" << QString() << true << QString();
        // Only the exact text "true" marks a task block; other spellings of truth do not count.
        QTest::newRow("marker in capitals") << true << "TRUE" << QString() << false << QString();
        QTest::newRow("marker capitalised") << true << "True" << QString() << false << QString();
        QTest::newRow("marker as digit") << true << "1" << QString() << false << QString();
        // The two entries are read independently: a list identifier is returned even when the
        // event is not marked as a block.
        QTest::newRow("list only, lower case") << true << QString() << lower << false << upper;
        QTest::newRow("block with list") << true << "true" << upper << true << upper;
        // An unreadable list identifier counts as no list, and the event remains a task block.
        QTest::newRow("list not a UUID") << true << "true"
                                         << "list-7" << true << QString();
        // QUuid::fromString accepts braces by itself, so this row requires a stricter check on the
        // stored text.
        QTest::newRow("list in braces") << true << "true"
                                        << "{" + upper + "}" << true << QString();
    }

    void taskBlockMarkers()
    {
        QFETCH(bool, hasMetadata);
        QFETCH(QString, isTaskBlock);
        QFETCH(QString, taskListId);
        QFETCH(bool, expectedBlock);
        QFETCH(QString, expectedList);
        CalendarEvent event = span(0, 60);
        if (hasMetadata) {
            QHash<QString, QString> metadata;
            // Testing for null rather than empty keeps a missing entry apart from an entry with
            // empty text.
            if (!isTaskBlock.isNull())
                metadata.insert(QStringLiteral("isTaskBlock"), isTaskBlock);
            if (!taskListId.isNull())
                metadata.insert(QStringLiteral("taskListId"), taskListId);
            event.metadata = metadata;
        }
        QCOMPARE(event.isTaskBlock(), expectedBlock);
        const std::optional<QUuid> list = event.taskListId();
        // A null expectation stands for no identifier; the text is compared only when there is one
        // to read.
        QCOMPARE(list.has_value(), !expectedList.isNull());
        if (list)
            QCOMPARE(uuidText(*list), expectedList);
    }

    void markingKeepsOtherEntries()
    {
        CalendarEvent event = span(0, 60);
        // Starts with an unrelated entry and a marker set to "false", so marking must overwrite
        // the one and leave the other alone.
        event.metadata = QHash<QString, QString> {{QStringLiteral("source"), QStringLiteral("x")},
            {QStringLiteral("isTaskBlock"), QStringLiteral("false")}};
        const QUuid list
            = QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
        event.markAsTaskBlock(list);
        // The identifier was parsed from lower case but is stored in upper case and without
        // braces, the form that taskListId can read back.
        QCOMPARE(event.metadata->value(QStringLiteral("taskListId")),
            QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
        QCOMPARE(event.metadata->value(QStringLiteral("source")), QStringLiteral("x"));
        QVERIFY(event.isTaskBlock());
        QCOMPARE(event.taskListId(), list);

        CalendarEvent unbound = span(0, 60);
        // With no metadata to begin with, marking has to create the map. The size check below
        // shows that a missing list adds no second entry, not even an empty one.
        unbound.markAsTaskBlock(std::nullopt);
        QVERIFY(unbound.isTaskBlock());
        QVERIFY(!unbound.taskListId());
        QCOMPARE(unbound.metadata->size(), 1);
    }

    void roundTripsInBothDateStrategies_data()
    {
        QTest::addColumn<DateEncodingStrategy>("strategy");
        QTest::newRow("reference seconds") << DateEncodingStrategy::secondsSinceReferenceDate;
        QTest::newRow("ISO-8601") << DateEncodingStrategy::iso8601;
    }

    void roundTripsInBothDateStrategies()
    {
        QFETCH(DateEncodingStrategy, strategy);
        JSONEncoder encoder;
        encoder.dateEncodingStrategy = strategy;
        JSONDecoder decoder;
        // A mismatch with the encoder would make the dates unreadable, so one column drives both.
        decoder.dateDecodingStrategy = strategy;

        // The second event leaves most optional fields unset, so one pass covers both present and
        // absent values.
        const QList<CalendarEvent> events {fullEvent(), span(0, 30)};
        const QList<CalendarEvent> back
            = decoder.decode<QList<CalendarEvent>>(encoder.encode(events));
        QCOMPARE(back, events);
        QCOMPARE(qHash(back.first()), qHash(events.first()));
    }

    void writesKeysInDeclarationOrder()
    {
        JSONEncoder encoder;
        encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
        // A boost::json object keeps its keys in insertion order, so walking it reveals the order
        // in the encoded text. QJsonObject would sort them and hide it.
        const boost::json::value json = parseJson(encoder.encode(fullEvent()));
        QStringList keys;
        for (const auto &entry : json.as_object())
            keys << QString::fromStdString(std::string(entry.key()));
        // All 25 names appear only because the fixture sets every optional field; a new optional
        // field needs a value there before it can be listed here.
        QCOMPARE(keys,
            QStringList({"id", "googleEventId", "calendarId", "title", "description", "location",
                "startTime", "endTime", "isAllDay", "timeZone", "recurrenceRule",
                "recurringEventId", "organizer", "attendees", "status", "visibility", "created",
                "updated", "etag", "color", "metadata", "isLocalOnly", "needsMigration",
                "localId", "reminders"}));
        QCOMPARE(json.at("reminders").at(1).at("method").as_string(), "email");
        QCOMPARE(json.at("reminders").at(1).at("minutes").as_int64(), 1440);
        QCOMPARE(json.at("id").as_string(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
        // A whole second is written without a fraction, and the time is given in UTC.
        QCOMPARE(json.at("startTime").as_string(), "2024-01-15T10:00:00Z");
        // The C++ name private_ avoids a keyword; the JSON text has no underscore.
        QCOMPARE(json.at("visibility").as_string(), "private");
        QCOMPARE(json.at("organizer").at("responseStatus").as_string(), "accepted");
    }

    void absentOptionalsAreLeftOut()
    {
        // The input mixes several tolerated forms: a lower-case id, an explicit null, optional
        // keys left out and an unknown key.
        const QByteArray json = R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","title":"T",)"
                                R"("description":null,"startTime":0,"endTime":60,"isAllDay":true,)"
                                R"("attendees":[],"status":"confirmed","visibility":"default",)"
                                R"("isLocalOnly":false,"needsMigration":false,"extra":{"x":1}})";
        const CalendarEvent event = decoded(json);
        QVERIFY(!event.description);
        QVERIFY(!event.metadata);
        QVERIFY(event.attendees.isEmpty());
        QCOMPARE(uuidText(event.id), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
        // Encoding again gives the normal form: the id is in upper case, while the null
        // description and the unknown key are gone. Numeric dates use exponent notation, so 60
        // becomes 6E1.
        QCOMPARE(JSONEncoder().encode(event),
            QByteArray(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","title":"T",)"
                       R"("startTime":0E0,"endTime":6E1,"isAllDay":true,"attendees":[],)"
                       R"("status":"confirmed","visibility":"default","isLocalOnly":false,)"
                       R"("needsMigration":false})"));
    }

    void badInputFailsAtItsKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QString>("path");
        // The last column holds just the first step of the error path, since that is all the test
        // compares.
        QTest::newRow("no id") << "id" << QByteArray() << "id";
        QTest::newRow("id null") << "id" << QByteArray("null") << "id";
        QTest::newRow("id malformed") << "id" << QByteArray(R"("6F9619FF-8B86")") << "id";
        QTest::newRow("id in braces")
            << "id" << QByteArray(R"("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")") << "id";
        QTest::newRow("id a number") << "id" << QByteArray("42") << "id";
        QTest::newRow("no title") << "title" << QByteArray() << "title";
        QTest::newRow("title a number") << "title" << QByteArray("7") << "title";
        QTest::newRow("no startTime") << "startTime" << QByteArray() << "startTime";
        // ISO-8601 text is a proper date under the other strategy, but the default one used here
        // accepts only numbers.
        QTest::newRow("startTime a string")
            << "startTime" << QByteArray(R"("2024-01-15T10:00:00Z")") << "startTime";
        QTest::newRow("endTime null") << "endTime" << QByteArray("null") << "endTime";
        // Numbers are not converted to booleans, so 0 is an error and not false.
        QTest::newRow("isAllDay as 0") << "isAllDay" << QByteArray("0") << "isAllDay";
        // An event without guests must still carry an empty array; leaving the key out is an
        // error.
        QTest::newRow("no attendees") << "attendees" << QByteArray() << "attendees";
        QTest::newRow("attendees an object") << "attendees" << QByteArray("{}") << "attendees";
        // The fault lies inside an array element, but the path still starts at the outer key.
        QTest::newRow("attendee without email")
            << "attendees"
            << QByteArray(R"([{"responseStatus":"accepted","isOptional":false,)"
                          R"("isOrganizer":false}])")
            << "attendees";
        QTest::newRow("attendee with unknown answer")
            << "attendees"
            << QByteArray(R"([{"email":"a@b","responseStatus":"maybe",)"
                          R"("isOptional":false,"isOrganizer":false}])")
            << "attendees";
        QTest::newRow("status capitalised") << "status" << QByteArray(R"("Confirmed")") << "status";
        QTest::newRow("status unknown") << "status" << QByteArray(R"("done")") << "status";
        QTest::newRow("visibility missing") << "visibility" << QByteArray() << "visibility";
        QTest::newRow("visibility unknown")
            << "visibility" << QByteArray(R"("secret")") << "visibility";
        QTest::newRow("isLocalOnly missing") << "isLocalOnly" << QByteArray() << "isLocalOnly";
        QTest::newRow("needsMigration a string")
            << "needsMigration" << QByteArray(R"("false")") << "needsMigration";
        // The dotted key reaches into the nested object, so the organizer stays present and lacks
        // just its email. The expected path starts with the parent.
        QTest::newRow("organizer email missing")
            << "organizer.email" << QByteArray() << "organizer";
        QTest::newRow("organizer a string")
            << "organizer" << QByteArray(R"("boss")") << "organizer";
        QTest::newRow("metadata value a number")
            << "metadata" << QByteArray(R"({"isTaskBlock":true})") << "metadata";
        QTest::newRow("metadata an array") << "metadata" << QByteArray("[]") << "metadata";
        QTest::newRow("created a string") << "created" << QByteArray(R"("yesterday")") << "created";
        // 1e400 is well-formed JSON but too large for a double, so it must fail here and not turn
        // into an infinite date.
        QTest::newRow("startTime beyond a double")
            << "startTime" << QByteArray("1e400") << "startTime";
        QTest::newRow("endTime beyond a double backwards")
            << "endTime" << QByteArray("-1e400") << "endTime";
        // Only null or a missing key empties an optional field; a value of another type is
        // refused.
        QTest::newRow("description a bool")
            << "description" << QByteArray("false") << "description";
        QTest::newRow("reminder method unknown")
            << "reminders" << QByteArray(R"([{"method":"sms","minutes":5}])") << "reminders";
        QTest::newRow("reminder minutes a string")
            << "reminders" << QByteArray(R"([{"method":"popup","minutes":"5"}])") << "reminders";
        QTest::newRow("reminders an object") << "reminders" << QByteArray("{}") << "reminders";
    }

    void badInputFailsAtItsKey()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, replacement);
        QFETCH(QString, path);
        // The text starts out valid and one key is altered, so any error must come from that
        // change.
        const QByteArray json
            = JsonMutation::withKey(JSONEncoder().encode(fullEvent()), key, replacement);
        try {
            decoded(json);
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            QCOMPARE(error.codingPath().value(0), path);
        }
    }

    void nonObjectsFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The first three rows are valid JSON of the wrong kind, while the last two cannot be
        // parsed at all. Callers get the same exception type for both.
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("string") << QByteArray(R"("event")");
        QTest::newRow("truncated") << QByteArray(R"({"id":)");
        QTest::newRow("empty") << QByteArray();
    }

    void nonObjectsFail()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(DecodingError, decoded(json));
    }

    void oneBadEventFailsTheWholeArray()
    {
        const QByteArray good = JSONEncoder().encode(fullEvent());
        // The damaged copy goes second, behind a valid event, so the reported index shows that the
        // decoder got past the first one.
        const QByteArray bad = JsonMutation::withKey(good, QStringLiteral("status"), R"("Done")");
        try {
            JSONDecoder().decode<QList<CalendarEvent>>("[" + good + "," + bad + "]");
            QFAIL("decoding should fail");
        } catch (const DecodingError &error) {
            // The message gives the zero-based array position, then the key, then the refused
            // value. No partial list is returned, so one bad entry costs the whole array.
            QCOMPARE(error.description(),
                QStringLiteral(
                    "[1].status: data corrupted: cannot make EventStatus from the value \"Done\""));
        }
    }

    void equalityCoversEveryField()
    {
        const CalendarEvent base = fullEvent();
        QCOMPARE(fullEvent(), base);
        QCOMPARE(qHash(fullEvent()), qHash(base));

        CalendarEvent changedMetadata = base;
        // The map keeps its size and keys and only one value differs, so comparing sizes or keys
        // alone would miss it.
        changedMetadata.metadata->insert(QStringLiteral("isTaskBlock"), QStringLiteral("false"));
        QVERIFY(changedMetadata != base);

        CalendarEvent reordered = base;
        // Attendees form an ordered list, so the same people in another order make a different
        // event.
        std::swap(reordered.attendees[0], reordered.attendees[1]);
        QVERIFY(reordered != base);

        CalendarEvent noLocalId = base;
        noLocalId.localId.reset();
        QVERIFY(noLocalId != base);

        CalendarEvent emptyMetadata = base;
        // An empty map and no map are different values, in line with the JSON, where one is
        // written and the other is left out.
        emptyMetadata.metadata = QHash<QString, QString>();
        CalendarEvent noMetadata = base;
        noMetadata.metadata.reset();
        QVERIFY(emptyMetadata != noMetadata);

        // No reminders of its own (the calendar's defaults) is not "none".
        CalendarEvent noReminders = base;
        noReminders.reminders = QList<EventReminder>();
        CalendarEvent defaultReminders = base;
        defaultReminders.reminders.reset();
        QVERIFY(noReminders != defaultReminders);
        QVERIFY(noReminders != base);
    }

    void enumerationsMatchExactly()
    {
        // The lists are compared in order, so rearranging the enumerators breaks these checks too.
        QCOMPARE(allCases<EventStatus>(),
            (QList<EventStatus> {
                EventStatus::confirmed, EventStatus::tentative, EventStatus::cancelled}));
        QCOMPARE(allCases<EventVisibility>(),
            (QList<EventVisibility> {EventVisibility::default_, EventVisibility::public_,
                EventVisibility::private_, EventVisibility::confidential}));
        QCOMPARE(allCases<AttendeeResponse>(),
            (QList<AttendeeResponse> {AttendeeResponse::needsAction, AttendeeResponse::declined,
                AttendeeResponse::tentative, AttendeeResponse::accepted}));
        QCOMPARE(rawValue(EventVisibility::default_), QStringLiteral("default"));
        QCOMPARE(fromRawValue<EventStatus>(QStringLiteral("confirmed")), EventStatus::confirmed);
        QVERIFY(!fromRawValue<EventStatus>(QStringLiteral("Confirmed")));
        // The raw text is "default"; the trailing underscore exists only in the C++ name and must
        // not be accepted as input.
        QVERIFY(!fromRawValue<EventVisibility>(QStringLiteral("default_")));
        QVERIFY(!fromRawValue<AttendeeResponse>(QStringLiteral("needsaction")));
        // A null string matches no case and gives an empty optional, not the first enumerator.
        QVERIFY(!fromRawValue<AttendeeResponse>(QString()));
    }
};

TOVRELA_TEST_MAIN(tst_CalendarEvent)
#include "tst_CalendarEvent.moc"
