/*
 * Checks which fields changedFields() reports when one calendar event is compared with another.
 * Each table row takes the event from plainEvent(), applies one edit to a fresh copy through
 * edited(), and states the expected field set and the display names fieldNames() must give for it.
 * The test function then compares the edited event with an untouched one in both directions and
 * looks at their hashes. Rows with an empty set matter as much as the others: they fix which
 * differences must not count as a change.
 */
#include "Models/CalendarEventField.h"

#include <QTest>

namespace {

// The id and the start time are constants, so two calls give equal events and a row differs from
// the baseline by its edit alone. A random id or the current time here would make the hash check
// pass without testing anything.
CalendarEvent plainEvent()
{
    CalendarEvent event;
    event.id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    event.calendarId = QStringLiteral("local");
    event.title = QStringLiteral("Planning");
    // 1705312800 is 2024-01-15 10:00 UTC, and the end lies 3600 seconds later, at 11:00.
    event.startTime = Date::fromTimeIntervalSince1970(1705312800.0);
    event.endTime = event.startTime.addingTimeInterval(3600);
    // The baseline needs a zone so that the "zone" row has something to remove.
    event.timeZone = QStringLiteral("Europe/Berlin");
    return event;
}

// Takes a callable that changes the event in place through a reference. It works on a new baseline
// each time, so the edits of different rows never add up.
template<typename Edit>
CalendarEvent edited(Edit edit)
{
    CalendarEvent event = plainEvent();
    edit(event);
    return event;
}

} // namespace

// QTest keeps table cells by meta type, so both types must be known to that system before
// addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(CalendarEvent)
Q_DECLARE_METATYPE(CalendarEventFields)

class tst_CalendarEventField : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each member lands in its own field, with the sameness a save's no-op check relies on;
    // every change of a member, even one no field sees, changes the event's hash.
    void eachMemberInItsField_data()
    {
        QTest::addColumn<CalendarEvent>("event");
        QTest::addColumn<CalendarEventFields>("fields");
        QTest::addColumn<QStringList>("names");
        using Field = CalendarEventField;
        // The values go into the row in the order of the addColumn() calls above: event, fields,
        // names. QTest checks the type of each cell, so a new column needs a matching value here.
        const auto row = [](const char *name, const CalendarEvent &event,
                             CalendarEventFields fields, const QStringList &names) {
            QTest::newRow(name) << event << fields << names;
        };
        row("calendar", edited([](CalendarEvent &e) { e.calendarId = QStringLiteral("work"); }),
            Field::calendar, {"calendar"});
        row("title", edited([](CalendarEvent &e) { e.title = QStringLiteral("Review"); }),
            Field::title, {"title"});
        row("notes", edited([](CalendarEvent &e) { e.description = QStringLiteral("Agenda"); }),
            Field::description, {"notes"});
        // The baseline leaves the notes unset, so this compares an unset value with an empty
        // string. The field set must stay empty, yet the hash must still tell the two apart.
        row("empty notes are none", edited([](CalendarEvent &e) { e.description = QString(); }), {},
            {});
        row("location", edited([](CalendarEvent &e) { e.location = QStringLiteral("Room 4"); }),
            Field::location, {"location"});
        row("empty location is none", edited([](CalendarEvent &e) { e.location = QString(); }), {},
            {});
        row("start",
            edited([](CalendarEvent &e) { e.startTime = e.startTime.addingTimeInterval(-60); }),
            Field::start, {"start"});
        row("end", edited([](CalendarEvent &e) { e.endTime = e.endTime.addingTimeInterval(60); }),
            Field::end, {"end"});
        // Both times shift by 60 seconds, so the length stays 3600, and still both fields are
        // reported. The names come in the order start, then end.
        row("moved", edited([](CalendarEvent &e) {
            e.startTime = e.startTime.addingTimeInterval(60);
            e.endTime = e.endTime.addingTimeInterval(60);
        }),
            CalendarEventFields(Field::start) | Field::end, {"start", "end"});
        row("all day", edited([](CalendarEvent &e) { e.isAllDay = true; }), Field::allDay,
            {"all-day setting"});
        row("zone", edited([](CalendarEvent &e) { e.timeZone.reset(); }), Field::timeZone,
            {"time zone"});
        row("rule",
            edited([](CalendarEvent &e) { e.recurrenceRule = QStringLiteral("RRULE:FREQ=DAILY"); }),
            Field::recurrence, {"repeat rule"});
        // A rule holding one space counts as no rule at all, not only an empty one.
        row("blank rule is none",
            edited([](CalendarEvent &e) { e.recurrenceRule = QStringLiteral(" "); }), {}, {});
        // The organizer has no field of its own; a change to it is reported as a change of guests,
        // even while the guest list stays empty.
        row("organizer", edited([](CalendarEvent &e) {
            e.organizer = EventAttendee {QStringLiteral("boss@example.com"), std::nullopt,
                AttendeeResponse::accepted, false, true};
        }),
            Field::attendees, {"guests"});
        row("guest", edited([](CalendarEvent &e) {
            e.attendees.append(EventAttendee {QStringLiteral("a@example.com"), std::nullopt,
                AttendeeResponse::needsAction, false, false});
        }),
            Field::attendees, {"guests"});
        row("status", edited([](CalendarEvent &e) { e.status = EventStatus::tentative; }),
            Field::status, {"status"});
        row("visibility",
            edited([](CalendarEvent &e) { e.visibility = EventVisibility::private_; }),
            Field::visibility, {"visibility"});
        row("color", edited([](CalendarEvent &e) { e.color = QStringLiteral("#78B9E6"); }),
            Field::color, {"color"});
        row("task block", edited([](CalendarEvent &e) { e.markAsTaskBlock(std::nullopt); }),
            Field::marks, {"task-block tag"});
        row("empty metadata is none",
            edited([](CalendarEvent &e) { e.metadata = QHash<QString, QString>(); }), {}, {});
        row("reminders", edited([](CalendarEvent &e) {
            e.reminders = QList<EventReminder> {{ReminderMethod::popup, 10}};
        }),
            Field::reminders, {"reminders"});
        // An empty list says "no reminders"; an absent one, "the calendar's defaults".
        row("no reminders are not the defaults",
            edited([](CalendarEvent &e) { e.reminders = QList<EventReminder>(); }),
            Field::reminders, {"reminders"});
        // None of these three members belongs to a field, so the set is empty, while the hash must
        // still change.
        row("bookkeeping", edited([](CalendarEvent &e) {
            e.etag = QStringLiteral("\"2\"");
            e.updated = Date::fromTimeIntervalSince1970(1705312900.0);
            e.needsMigration = true;
        }),
            {}, {});
    }

    void eachMemberInItsField()
    {
        QFETCH(CalendarEvent, event);
        QFETCH(CalendarEventFields, fields);
        QFETCH(QStringList, names);
        const CalendarEvent plain = plainEvent();
        QCOMPARE(changedFields(plain, event), fields);
        // The second comparison swaps the arguments: removing a value must be reported just like
        // adding it. An implementation that looked only at what the new event contains would fail
        // here.
        QCOMPARE(changedFields(event, plain), fields);
        QCOMPARE(fieldNames(fields), names);
        QVERIFY(qHash(event) != qHash(plain));
        CalendarEvent copy = event;
        QCOMPARE(qHash(copy), qHash(event));
    }
};

// A core application without a GUI is enough for these value types. The .moc include below is
// needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(tst_CalendarEventField)
#include "tst_CalendarEventField.moc"
