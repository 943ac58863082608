/*
 * Fills one CalendarEvent with many fields and sends it through the gadget's getters, its QVariant
 * conversion and its edits. Slots ending in _data fill a table, and Qt Test runs the slot of the
 * same name once for each row. An edit is tried by two routes, the static edited() on the event
 * and withChanges() on a gadget, and both must accept or refuse together and give equal events.
 * Each slot builds its own values, so the order in which they run does not matter.
 */
#include "Features/Calendar/Model/CalendarEventGadget.h"
#include "Models/UuidText.h"

#include <QTest>
#include <QTimeZone>

// The event as QML holds it: what views read, what an edit may change, and that whatever
// the views do not show comes back unchanged.
class tst_CalendarEventGadget : public QObject
{
    Q_OBJECT

    static CalendarEvent richEvent()
    {
        // Description and status are left unset here, and viewsReadTheHeldEvent relies on that for
        // its empty text and its "confirmed".
        CalendarEvent event;
        event.title = QStringLiteral("Review");
        event.calendarId = QStringLiteral("work@example.com");
        event.googleEventId = QStringLiteral("g-1");
        event.location = QStringLiteral("Room 2");
        event.startTime = Date::fromDateTime(QDateTime(QDate(2026, 3, 25), QTime(9, 0), QTimeZone::utc()));
        event.endTime = event.startTime.addingTimeInterval(3600);
        event.color = QStringLiteral("#9B7BC4");
        event.etag = QStringLiteral("\"7\"");
        // The organizer is optional, so it needs a value before its email can be set; the finished
        // attendee is then copied into the attendee list.
        event.organizer = EventAttendee {};
        event.organizer->email = QStringLiteral("ana@example.com");
        event.attendees = {*event.organizer};
        event.reminders = QList<EventReminder> {{ReminderMethod::email, 1440}};
        // The list id is random, so two calls give different events; a test has to compare against
        // the one event it built.
        event.markAsTaskBlock(QUuid::createUuid());
        return event;
    }

private Q_SLOTS:
    void viewsReadTheHeldEvent()
    {
        const CalendarEvent event = richEvent();
        const CalendarEventGadget gadget(event);
        QVERIFY(gadget.isValid());
        QCOMPARE(gadget.id(), uuidText(event.id));
        QCOMPARE(gadget.title(), event.title);
        // The start is built in UTC but the gadget answers in local time, so the expected value is
        // converted too and the test holds in any time zone.
        QCOMPARE(gadget.startTime(), event.startTime.toDateTime().toLocalTime());
        QVERIFY(gadget.isTaskBlock());
        QCOMPARE(gadget.taskListId(), uuidText(*event.taskListId()));
        QCOMPARE(gadget.description(), QString());
        QCOMPARE(gadget.status(), QStringLiteral("confirmed"));
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(gadget.reminders(),
            (QVariantList {QVariantMap {{QStringLiteral("method"), QStringLiteral("email")},
                {QStringLiteral("minutes"), 1440}}}));
        // Handed to QML and back: the whole record, also what no view shows.
        const std::optional<CalendarEvent> back
            = CalendarEventGadget::fromVariant(CalendarEventGadget::toVariant(event));
        // The optional is tested first, so a failed conversion fails the check instead of
        // dereferencing an empty value.
        QVERIFY(back && *back == event);
        QVERIFY(!CalendarEventGadget().isValid());
        QCOMPARE(CalendarEventGadget().id(), QString());
    }

    void onlyEventsComeBack_data()
    {
        QTest::addColumn<QVariant>("value");
        // This row has the right type but holds no event, so matching the type alone is not enough
        // to be accepted.
        QTest::newRow("invalid gadget") << QVariant::fromValue(CalendarEventGadget());
        QTest::newRow("a map with an id") << QVariant(QVariantMap {{QStringLiteral("id"),
            uuidText(QUuid::createUuid())}});
        QTest::newRow("an id text") << QVariant(uuidText(QUuid::createUuid()));
        QTest::newRow("nothing") << QVariant();
    }

    void onlyEventsComeBack()
    {
        QFETCH(QVariant, value);
        QVERIFY(!CalendarEventGadget::fromVariant(value).has_value());
    }

    void editsChangeOnlyTheirFields_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<bool>("accepted");
        const QDateTime later(QDate(2026, 3, 26), QTime(14, 0), QTimeZone::utc());
        QTest::newRow("title") << QVariantMap {{QStringLiteral("title"), QStringLiteral("Retro")}} << true;
        // An empty text is an accepted edit, not a refused one: the location ends up with no value
        // at all.
        QTest::newRow("empty location removes it")
            << QVariantMap {{QStringLiteral("location"), QString()}} << true;
        QTest::newRow("times as date-times")
            << QVariantMap {{QStringLiteral("startTime"), later},
                   {QStringLiteral("endTime"), later.addSecs(1800)}}
            << true;
        QTest::newRow("all day") << QVariantMap {{QStringLiteral("isAllDay"), true}} << true;
        QTest::newRow("metadata") << QVariantMap {{QStringLiteral("metadata"),
            QVariantMap {{QStringLiteral("source"), QStringLiteral("drag")}}}} << true;
        // The minutes are a double here. A whole one such as 10.0 is accepted, while 2.5 in the
        // last row is refused.
        QTest::newRow("reminders") << QVariantMap {{QStringLiteral("reminders"),
            QVariantList {QVariantMap {{QStringLiteral("method"), QStringLiteral("popup")},
                {QStringLiteral("minutes"), 10.0}}}}} << true;
        // Attendees are a real field of the event but not an editable one, so even an empty list
        // refuses the whole edit.
        QTest::newRow("unknown key") << QVariantMap {{QStringLiteral("attendees"), QVariantList()}} << false;
        QTest::newRow("the id") << QVariantMap {{QStringLiteral("id"), uuidText(QUuid::createUuid())}}
                                << false;
        QTest::newRow("title of the wrong kind") << QVariantMap {{QStringLiteral("title"), 3}} << false;
        QTest::newRow("invalid time") << QVariantMap {{QStringLiteral("startTime"), QDateTime()}} << false;
        QTest::newRow("text for all day") << QVariantMap {{QStringLiteral("isAllDay"), QStringLiteral("yes")}}
                                          << false;
        QTest::newRow("unknown reminder method") << QVariantMap {{QStringLiteral("reminders"),
            QVariantList {QVariantMap {{QStringLiteral("method"), QStringLiteral("sms")},
                {QStringLiteral("minutes"), 10}}}}} << false;
        QTest::newRow("fractional reminder minutes") << QVariantMap {{QStringLiteral("reminders"),
            QVariantList {QVariantMap {{QStringLiteral("method"), QStringLiteral("popup")},
                {QStringLiteral("minutes"), 2.5}}}}} << false;
    }

    void editsChangeOnlyTheirFields()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(bool, accepted);
        const CalendarEvent event = richEvent();
        const std::optional<CalendarEvent> edited = CalendarEventGadget::edited(event, changes);
        QCOMPARE(edited.has_value(), accepted);
        const QVariant fromQml = CalendarEventGadget(event).withChanges(changes);
        // Reading a variant of another type gives a default gadget, which is invalid, so a refusal
        // passes in either form.
        QCOMPARE(fromQml.value<CalendarEventGadget>().isValid(), accepted);
        // A refused row has no edited event, and the lines below dereference it.
        if (!accepted)
            return;
        // What the edit does not name stays as it was.
        QCOMPARE(edited->id, event.id);
        QCOMPARE(edited->attendees, event.attendees);
        QCOMPARE(edited->organizer, event.organizer);
        QCOMPARE(edited->etag, event.etag);
        QCOMPARE(edited->googleEventId, event.googleEventId);
        if (!changes.contains(QStringLiteral("metadata")))
            QCOMPARE(edited->metadata, event.metadata);
        if (!changes.contains(QStringLiteral("reminders")))
            QCOMPARE(edited->reminders, event.reminders);
        // In the "all day" row this also shows that switching the flag on leaves the start at
        // 09:00 UTC.
        if (!changes.contains(QStringLiteral("startTime")))
            QCOMPARE(edited->startTime, event.startTime);
        // The one row that names a location passes an empty text, so naming it means removal here;
        // a row with a real location would need another check.
        if (changes.contains(QStringLiteral("location")))
            QVERIFY(!edited->location.has_value());
        // QML gets the same event.
        QVERIFY(fromQml.value<CalendarEventGadget>().event() == *edited);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_CalendarEventGadget)
#include "tst_CalendarEventGadget.moc"
