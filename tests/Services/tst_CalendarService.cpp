/*
 * Checks the calendar service against real iCalendar files in a temporary folder, where a
 * subfolder is a calendar and an .ics file holds an event or a series. Events go in either through
 * the service or as raw file text, and come out through date-range queries, through libical or as
 * raw bytes. This shows both that the service reads its own events back and that the files hold
 * what other programs expect. A few tests skip the files and call the static mapping functions
 * with hand-built system objects. The service's calls are coroutines, which awaitTask() waits for.
 */
#include "Platform/SystemCalendar.h"
#include "Platform/SystemEvent.h"
#include "Services/CalendarError.h"
#include "Services/CalendarService.h"
#include "Utilities/Console.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <libical/ical.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimeZone>

#include <functional>
#include <memory>

namespace {

// Creates the missing parent folders first, so writing a file to a new subfolder also creates that
// calendar. An existing file is replaced.
void writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

using TestDates::local;

// Takes an IANA zone name and a wall-clock hour, so the expected instant follows that zone's
// summer time.
Date inZone(const char *zone, int year, int month, int day, int hour)
{
    return TestDates::inZone(QTimeZone(zone), year, month, day, hour);
}

CalendarEvent makeEvent(const QString &title, Date start, Date end)
{
    CalendarEvent result;
    result.title = title;
    result.startTime = start;
    result.endTime = end;
    return result;
}

// The fields this service writes; what the store adds (ids, stamps, colour) left out.
QString written(const CalendarEvent &event)
{
    // One line of text lets a failed comparison show which field differs. Absent optionals become
    // "-", so an absent text and an empty one stay apart: an event without a place reads "Gym | -
    // | - | ...".
    return QStringList {event.title, event.description.value_or(u"-"_qs),
        event.location.value_or(u"-"_qs), event.startTime.toDateTime().toString(Qt::ISODate),
        event.endTime.toDateTime().toString(Qt::ISODate),
        event.isAllDay ? u"all-day"_qs : u"timed"_qs, event.timeZone.value_or(u"-"_qs),
        event.recurrenceRule.value_or(u"-"_qs)}
        .join(u" | ");
}

// Keeps the order of the input, so index 3 of a weekly series is its fourth occurrence if the
// input was sorted by start.
QList<CalendarEvent> titled(const QList<CalendarEvent> &events, const QString &title)
{
    QList<CalendarEvent> matching;
    for (const CalendarEvent &event : events) {
        if (event.title == title)
            matching.append(event);
    }
    return matching;
}

// Opened without text translation, so CRLF line ends survive for byte comparisons. A file that
// cannot be opened gives an empty array.
QByteArray readFixture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList icsFiles(const QString &root)
{
    QStringList files;
    for (const QString &folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &name : QDir(root + u'/' + folder).entryList({u"*.ics"_qs}))
            files.append(root + u'/' + folder + u'/' + name);
    }
    return files;
}

// A daily series on 5, 6 and 7 January 2026 with five attendees, each in a different participation
// state. The last one is a room that shares the organizer's address, to check that a shared
// address neither merges attendees nor makes both of them organizer.
const QByteArray meetingFile
    = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
      "BEGIN:VEVENT\r\nUID:meeting-1\r\n"
      "DTSTART:20260105T090000Z\r\nDTEND:20260105T100000Z\r\n"
      "RRULE:FREQ=DAILY;COUNT=3\r\n"
      "SUMMARY:Standup\r\nSTATUS:TENTATIVE\r\n"
      "ORGANIZER;CN=Ada:mailto:ada@example.com\r\n"
      "ATTENDEE;CN=Ada;PARTSTAT=ACCEPTED:mailto:ada@example.com\r\n"
      "ATTENDEE;ROLE=OPT-PARTICIPANT;PARTSTAT=DECLINED:mailto:bo@example.com\r\n"
      "ATTENDEE;PARTSTAT=IN-PROCESS:mailto:cy@example.com\r\n"
      "ATTENDEE;PARTSTAT=DELEGATED:mailto:di@example.com\r\n"
      "ATTENDEE;CUTYPE=ROOM;PARTSTAT=COMPLETED:mailto:ada@example.com\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";

} // namespace

class tst_CalendarService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The root is a subfolder, which leaves space beside it for files that must not count as
        // calendars.
        m_root = m_dir->filePath(u"calendars"_qs);
        m_service = std::make_unique<CalendarService>(m_root);
        Console::setSink([this](const QString &line) { m_lines.append(line); });
        // Qt Test uses one object for all test functions, so lines of the previous test would
        // otherwise still be here.
        m_lines.clear();
    }

    void cleanup()
    {
        m_service.reset();
        m_dir.reset();
        Console::setSink({});
    }

    void withoutAccessEveryOperationIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        // One row per operation, so a single one that is let through is reported by its name.
        for (const char *name : {"fetchCalendars", "getEventsForDateRange", "createEvent",
                 "updateEvent", "deleteEvent"})
            QTest::newRow(name) << name;
    }

    void withoutAccessEveryOperationIsRefused()
    {
        QFETCH(QString, name);
        // A calendars folder that cannot exist: its parent is a file.
        writeAll(m_dir->filePath(u"blocked"_qs), "file");
        CalendarService service(m_dir->filePath(u"blocked/calendars"_qs));
        // Access is reported as a plain false here, whereas the operations below throw.
        QVERIFY(!awaitTask(service.requestCalendarAccess()));
        const CalendarEvent sample
            = makeEvent(u"A"_qs, local(2026, 1, 5, 9), local(2026, 1, 5, 10));
        try {
            if (name == u"fetchCalendars")
                awaitTask(service.fetchCalendars());
            else if (name == u"getEventsForDateRange")
                awaitTask(service.getEventsForDateRange(local(2026, 1, 1), local(2026, 2, 1)));
            else if (name == u"createEvent")
                awaitTask(service.createEvent(sample));
            else if (name == u"updateEvent")
                awaitTask(service.updateEvent(sample));
            else
                awaitTask(service.deleteEvent(sample));
            // Reached just when the chosen call returned without throwing.
            QFAIL("the operation was allowed");
        } catch (const CalendarError &error) {
            QVERIFY(error.isAccessDenied());
        }
    }

    void writtenEventsReadBackEqualAndTheFilesAreICalendar()
    {
        // Three kinds of time are covered: a timed event in a zone, an all-day event, and a series
        // that crosses a clock change.
        CalendarEvent timed = makeEvent(u"Flight"_qs, inZone("America/New_York", 2026, 3, 10, 8),
            inZone("America/New_York", 2026, 3, 10, 11));
        timed.timeZone = u"America/New_York"_qs;
        timed.description = u"Gate 12"_qs;
        timed.location = u"JFK"_qs;
        CalendarEvent allDay = makeEvent(u"Trip"_qs, local(2026, 3, 12), local(2026, 3, 14));
        allDay.isAllDay = true;
        CalendarEvent weekly = makeEvent(u"Gym"_qs, inZone("Europe/Berlin", 2026, 3, 9, 18),
            inZone("Europe/Berlin", 2026, 3, 9, 19));
        weekly.timeZone = u"Europe/Berlin"_qs;
        // The field holds the rule with its "RRULE:" prefix, which is also how the line must
        // appear in the file.
        weekly.recurrenceRule = u"RRULE:FREQ=WEEKLY;COUNT=4"_qs;

        for (const CalendarEvent &original : {timed, allDay, weekly})
            QVERIFY(awaitTask(m_service->createEvent(original)));
        QVERIFY(m_lines.contains(u"✅ Successfully created local event: Gym"_qs));

        // A second service reads the folder as another program's change would be read.
        CalendarService reader(m_root);
        const QList<CalendarEvent> events
            = awaitTask(reader.getEventsForDateRange(local(2026, 3, 1), local(2026, 4, 30)));
        // One flight, one trip and four gym dates: the query returns occurrences, not stored
        // events.
        QCOMPARE(events.size(), 6);
        QCOMPARE(written(titled(events, u"Flight"_qs).value(0)), written(timed));
        QCOMPARE(written(titled(events, u"Trip"_qs).value(0)), written(allDay));
        const QList<CalendarEvent> gym = titled(events, u"Gym"_qs);
        QCOMPARE(gym.size(), 4);
        QCOMPARE(written(gym[0]), written(weekly));
        // Past the change to summer time the series keeps its wall-clock hour.
        QCOMPARE(gym[3].startTime, inZone("Europe/Berlin", 2026, 3, 30, 18));

        const QStringList files = icsFiles(m_root);
        // Three files for six occurrences, since a series is stored once with its rule.
        QCOMPARE(files.size(), 3);
        int zoned = 0;
        for (const QString &path : files) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            // Parsing with libical directly keeps this check independent of the service's own
            // reader. The caller owns the returned tree and must free it.
            icalcomponent *root = icalparser_parse_string(text.constData());
            QVERIFY2(root, qPrintable(path));
            // This component, its properties and the strings read from it belong to the tree, so
            // the texts are copied into QStrings before the tree is freed.
            icalcomponent *vevent = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT);
            QVERIFY(vevent);
            const QString uid = QString::fromUtf8(icalcomponent_get_uid(vevent));
            // The file name without .ics has to equal the UID inside, which ties a file to its
            // event.
            QCOMPARE(QFileInfo(path).completeBaseName(), uid);
            icalproperty *start = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY);
            icalparameter *tzid = icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER);
            const QString summary = QString::fromUtf8(icalcomponent_get_summary(vevent));
            // An all-day event has dates without a zone, so a TZID is asked of the other two
            // alone.
            if (summary != u"Trip") {
                QVERIFY(tzid);
                ++zoned;
                QVERIFY(icalcomponent_get_first_property(vevent, ICAL_DTEND_PROPERTY));
            }
            if (summary == u"Gym")
                QVERIFY(text.contains("RRULE:FREQ=WEEKLY;COUNT=4"));
            icalcomponent_free(root);
        }
        // Flight and Gym. Without this count the loop would also pass if the titles were not
        // recognised.
        QCOMPARE(zoned, 2);
    }

    void idsAreStableAndFindTheEventWhereverItMoved()
    {
        QVERIFY(awaitTask(m_service->createEvent(
            makeEvent(u"Review"_qs, local(2026, 1, 5, 9), local(2026, 1, 5, 10)))));
        // Same title and an overlapping time, so neither title nor time is enough to tell the two
        // events apart.
        QVERIFY(awaitTask(m_service->createEvent(
            makeEvent(u"Review"_qs, local(2026, 1, 5, 9, 30), local(2026, 1, 5, 10, 30)))));
        const auto load = [this] {
            return awaitTask(
                m_service->getEventsForDateRange(local(2026, 1, 1), local(2026, 2, 1)));
        };
        const QList<CalendarEvent> first = load();
        const QList<CalendarEvent> second = load();
        QCOMPARE(first.size(), 2);
        // Two separate reads must give the same id, since callers hold on to it between loading
        // and editing.
        QCOMPARE(first[0].id, second[0].id);
        QVERIFY(first[0].id != first[1].id);

        // The later of two same-titled events moves by far more than its length plus an hour.
        CalendarEvent moved = first[1];
        // From 5 January 09:30 to 7 January 15:00. A search near the old or new time would miss
        // one end of this move, so the event has to be found by its id.
        moved.startTime = local(2026, 1, 7, 15);
        moved.endTime = local(2026, 1, 7, 16);
        moved.title = u"Review (moved)"_qs;
        QVERIFY(awaitTask(m_service->updateEvent(moved)));
        // Moved on again from the copy read after that move.
        moved = load().value(1);
        // The id stays the same although both time and title have changed since the first read.
        QCOMPARE(moved.id, first[1].id);
        moved.startTime = local(2026, 1, 9, 8);
        moved.endTime = local(2026, 1, 9, 9);
        QVERIFY(awaitTask(m_service->updateEvent(moved)));

        QList<CalendarEvent> after = load();
        QCOMPARE(after.size(), 2);
        // The event with the same title must be untouched; an update matched by title could have
        // hit this one.
        QCOMPARE(after[0].title, u"Review"_qs);
        QCOMPARE(after[0].startTime, local(2026, 1, 5, 9));
        QCOMPARE(after[1].id, first[1].id);
        QCOMPARE(after[1].startTime, local(2026, 1, 9, 8));

        QVERIFY(awaitTask(m_service->deleteEvent(after[1])));
        after = load();
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].id, first[0].id);
        // The copy still carries the id of the event just deleted. Deleting something that is gone
        // throws instead of returning false.
        QVERIFY_THROWS_EXCEPTION(CalendarError, awaitTask(m_service->deleteEvent(moved)));
    }

    void anEventCreatedHereCanBeRemovedByItsOwnId()
    {
        const CalendarEvent created
            = makeEvent(u"Focus"_qs, local(2026, 1, 6, 13), local(2026, 1, 6, 14));
        QVERIFY(awaitTask(m_service->createEvent(created)));
        // The event is passed exactly as built, without being read back, so the id given before
        // storing must still lead to the stored event.
        QVERIFY(awaitTask(m_service->deleteEvent(created)));
        // The file itself has to go, not just the event inside it.
        QVERIFY(icsFiles(m_root).isEmpty());
    }

    void occurrencesChangeAndGoOneAtATime()
    {
        // Put into the folder behind the service's back, as another program would do it.
        writeAll(m_root + u"/work/meeting-1.ics"_qs, meetingFile);
        const auto load = [this] {
            return awaitTask(
                m_service->getEventsForDateRange(local(2026, 1, 1), local(2026, 2, 1)));
        };
        QList<CalendarEvent> events = load();
        QCOMPARE(events.size(), 3);
        // Each occurrence carries the rule of its series, so a caller can tell that it repeats.
        for (const CalendarEvent &occurrence : events)
            QCOMPARE(occurrence.recurrenceRule, u"RRULE:FREQ=DAILY;COUNT=3"_qs);

        CalendarEvent changed = events[1];
        changed.title = u"Long standup"_qs;
        // Half an hour on top of one hour gives the 5400 seconds checked at the end.
        changed.endTime = changed.endTime.addingTimeInterval(1800);
        QVERIFY(awaitTask(m_service->updateEvent(changed)));
        // Taken from the list loaded before the update, so changing the second occurrence must not
        // make the third one's id invalid.
        QVERIFY(awaitTask(m_service->deleteEvent(events[2])));

        events = load();
        QCOMPARE(events.size(), 2);
        // The first occurrence keeps its title, which shows that the edit did not reach the whole
        // series.
        QCOMPARE(events[0].title, u"Standup"_qs);
        QCOMPARE(events[1].title, u"Long standup"_qs);
        // An occurrence split off by an edit keeps its id, so a further edit still finds it.
        QCOMPARE(events[1].id, changed.id);
        QCOMPARE(events[1].endTime.timeIntervalSince(events[1].startTime), 5400.0);
    }

    void participantsAndStatusAreRead()
    {
        writeAll(m_root + u"/work/meeting-1.ics"_qs, meetingFile);
        const CalendarEvent standup
            = awaitTask(m_service->getEventsForDateRange(local(2026, 1, 1), local(2026, 2, 1)))
                  .value(0);
        QCOMPARE(standup.status, EventStatus::tentative);
        QCOMPARE(standup.calendarId, u"work"_qs);
        QVERIFY(standup.organizer);
        // The address is kept as a URI with its scheme, not cut down to the bare mail address.
        QCOMPARE(standup.organizer->email, u"mailto:ada@example.com"_qs);
        QCOMPARE(standup.organizer->displayName, u"Ada"_qs);
        QVERIFY(standup.organizer->isOrganizer);
        QCOMPARE(standup.organizer->responseStatus, AttendeeResponse::accepted);
        const QList<EventAttendee> &people = standup.attendees;
        // The room with the organizer's address is listed as an attendee of its own and not merged
        // with the first.
        QCOMPARE(people.size(), 5);
        // In file order: ACCEPTED, DECLINED, IN-PROCESS, DELEGATED and COMPLETED. The model has no
        // value for the last three, so they become tentative, needsAction and accepted.
        const QList<AttendeeResponse> responses {AttendeeResponse::accepted,
            AttendeeResponse::declined, AttendeeResponse::tentative, AttendeeResponse::needsAction,
            AttendeeResponse::accepted};
        // Set by ROLE=OPT-PARTICIPANT, which just the second attendee has.
        const QList<bool> optional {false, true, false, false, false};
        const QList<bool> organizer {true, false, false, false, false};
        for (int i = 0; i < people.size(); ++i) {
            QCOMPARE(people[i].responseStatus, responses[i]);
            QCOMPARE(people[i].isOptional, optional[i]);
            QCOMPARE(people[i].isOrganizer, organizer[i]);
        }
        // No CN in the file means no display name; the address is not put in its place.
        QVERIFY(!people[1].displayName);
        QCOMPARE(standup.visibility, EventVisibility::default_);
        // The file gives its times in UTC, for which either no zone or "UTC" is accepted.
        QVERIFY(!standup.timeZone || standup.timeZone == u"UTC"_qs);
    }

    void untitledEventsAreShownAsNoTitle()
    {
        // The event has no SUMMARY line. The end date is exclusive in iCalendar, so 7 to 8 January
        // is a single day.
        writeAll(m_root + u"/work/blank.ics"_qs,
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:blank\r\n"
            "DTSTART;VALUE=DATE:20260107\r\nDTEND;VALUE=DATE:20260108\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n");
        const QList<CalendarEvent> events
            = awaitTask(m_service->getEventsForDateRange(local(2026, 1, 1), local(2026, 2, 1)));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].title, u"(No Title)"_qs);
        QVERIFY(events[0].isAllDay);
        QVERIFY(!events[0].recurrenceRule);
        // The folder sets no colour, so the default one is used.
        QCOMPARE(events[0].color, u"#007aff"_qs);
        // Found by its id, not by the title it is shown with.
        QVERIFY(awaitTask(m_service->deleteEvent(events[0])));
    }

    void calendarsAreMapped()
    {
        QVERIFY(awaitTask(m_service->requestCalendarAccess()));
        // The name comes from the displayname file and not from the folder, and the colour is
        // expected back in lower case.
        writeAll(m_root + u"/team/color"_qs, "#FF0000");
        writeAll(m_root + u"/team/displayname"_qs, "Team");
        const QList<Calendar> calendars = awaitTask(m_service->fetchCalendars());
        // The team folder written here and the default calendar of the service.
        QCOMPARE(calendars.size(), 2);
        int primaries = 0;
        for (const Calendar &calendar : calendars) {
            QVERIFY(!calendar.googleCalendarId);
            QVERIFY(calendar.isSelected);
            QCOMPARE(calendar.accessRole, CalendarAccessRole::owner);
            QVERIFY(calendar.isOwner);
            QCOMPARE(calendar.foregroundColor, u"#ffffff"_qs);
            primaries += calendar.isPrimary ? 1 : 0;
            if (calendar.name == u"Team")
                QCOMPARE(calendar.backgroundColor, u"#ff0000"_qs);
        }
        // Exactly one calendar may be primary, because events without a known calendar go there.
        QCOMPARE(primaries, 1);
    }

    void calendarRoles_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("type");
        QTest::addColumn<CalendarAccessRole>("role");
        QTest::addColumn<bool>("owner");
        QTest::newRow("writable folder") << true << "local" << CalendarAccessRole::owner << true;
        // Role and ownership are separate: a local folder that cannot be written is still the
        // user's own, but gives the reader role.
        QTest::newRow("read-only folder") << false << "local" << CalendarAccessRole::reader << true;
        // The type outweighs the write flag: a subscribed calendar is a reader's even when it is
        // marked writable.
        QTest::newRow("subscribed") << true << "subscribed" << CalendarAccessRole::reader << false;
    }

    void calendarRoles()
    {
        QFETCH(bool, writable);
        QFETCH(QString, type);
        QFETCH(CalendarAccessRole, role);
        QFETCH(bool, owner);
        // The mapping is static, so combinations that are hard to set up on disk can be passed in
        // directly.
        SystemCalendar calendar;
        calendar.identifier = u"holidays"_qs;
        calendar.title = u"Holidays"_qs;
        calendar.allowsContentModifications = writable;
        calendar.type = type;
        const Calendar mapped = CalendarService::toCalendar(calendar);
        QCOMPARE(mapped.accessRole, role);
        QCOMPARE(mapped.isOwner, owner);
        QVERIFY(!mapped.isPrimary);
        QCOMPARE(mapped.backgroundColor, u"#007aff"_qs);
    }

    void taskBlockMarksTravelWithTheEvent()
    {
        const QUuid list = QUuid::fromString(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_qs);
        CalendarEvent block = makeEvent(u"Writing"_qs, local(2026, 1, 8, 9), local(2026, 1, 8, 11));
        // An ordinary metadata key, there to show that just the task block marks are stored.
        block.metadata = QHash<QString, QString> {{u"note"_qs, u"not for the store"_qs}};
        block.markAsTaskBlock(list);
        QVERIFY(awaitTask(m_service->createEvent(block)));
        CalendarEvent read
            = awaitTask(m_service->getEventsForDateRange(local(2026, 1, 8), local(2026, 1, 9)))
                  .value(0);
        QVERIFY(read.isTaskBlock());
        QCOMPARE(read.taskListId(), list);
        // The block mark and the list id; the note is gone.
        QCOMPARE(read.metadata->size(), 2);

        // A change that leaves the metadata alone keeps the marks; one that drops them unmarks.
        read.title = u"Writing, part two"_qs;
        QVERIFY(awaitTask(m_service->updateEvent(read)));
        read = awaitTask(m_service->getEventsForDateRange(local(2026, 1, 8), local(2026, 1, 9)))
                   .value(0);
        QVERIFY(read.isTaskBlock());
        QCOMPARE(read.taskListId(), list);
        // No metadata at all means unmarking, so a caller that builds an update from scratch
        // instead of from the event it read removes the marks.
        read.metadata.reset();
        QVERIFY(awaitTask(m_service->updateEvent(read)));
        read = awaitTask(m_service->getEventsForDateRange(local(2026, 1, 8), local(2026, 1, 9)))
                   .value(0);
        QVERIFY(!read.metadata);

        // A list id that is not a UUID cannot be stored; the block mark still is.
        CalendarEvent odd = makeEvent(u"Odd"_qs, local(2026, 1, 9, 9), local(2026, 1, 9, 10));
        odd.metadata = QHash<QString, QString> {
            {u"isTaskBlock"_qs, u"true"_qs}, {u"taskListId"_qs, u"not-a-uuid"_qs}};
        QVERIFY(awaitTask(m_service->createEvent(odd)));
        read = awaitTask(m_service->getEventsForDateRange(local(2026, 1, 9), local(2026, 1, 10)))
                   .value(0);
        // The outer parentheses keep the commas inside the braces from being taken as further
        // macro arguments.
        QCOMPARE(read.metadata, (QHash<QString, QString> {{u"isTaskBlock"_qs, u"true"_qs}}));
    }

    void remindersTravelWithTheEvent()
    {
        // value(0) gives a default event when nothing is found, so a lost event fails the
        // comparison instead of crashing.
        const auto readBack = [this] {
            return awaitTask(m_service->getEventsForDateRange(local(2026, 1, 8), local(2026, 1, 9)))
                .value(0);
        };
        CalendarEvent event = makeEvent(u"Dentist"_qs, local(2026, 1, 8, 9), local(2026, 1, 8, 10));
        event.reminders = QList<EventReminder> {{ReminderMethod::popup, 10}, {ReminderMethod::email, 60}};
        QVERIFY(awaitTask(m_service->createEvent(event)));
        CalendarEvent read = readBack();
        QCOMPARE(read.reminders, event.reminders);

        // Editing another field must carry the reminders along unchanged, with their methods.
        read.title = u"Dentist, moved"_qs;
        QVERIFY(awaitTask(m_service->updateEvent(read)));
        read = readBack();
        QCOMPARE(read.reminders, event.reminders);

        // The new list replaces the stored one: two reminders become one, with none left over from
        // before.
        read.reminders = QList<EventReminder> {{ReminderMethod::email, 30}};
        QVERIFY(awaitTask(m_service->updateEvent(read)));
        QCOMPARE(readBack().reminders, read.reminders);

        read = readBack();
        // An empty list removes the reminders. The file cannot tell an empty list from none, so it
        // reads back as an empty optional.
        read.reminders = QList<EventReminder>();
        QVERIFY(awaitTask(m_service->updateEvent(read)));
        QCOMPARE(readBack().reminders, std::nullopt);
    }

    void taskBlockMarksOfCalendarsTheUserCannotWriteAreIgnored_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("isTaskBlock");
        QTest::newRow("own calendar") << true << u"local"_qs << true;
        // The same marked event is used in all rows, so the calendar alone decides whether the
        // mark counts.
        QTest::newRow("read-only folder") << false << u"local"_qs << false;
        QTest::newRow("subscribed") << true << u"subscribed"_qs << false;
    }

    void taskBlockMarksOfCalendarsTheUserCannotWriteAreIgnored()
    {
        QFETCH(bool, writable);
        QFETCH(QString, type);
        QFETCH(bool, isTaskBlock);
        SystemCalendar calendar;
        calendar.identifier = u"shared"_qs;
        calendar.allowsContentModifications = writable;
        calendar.type = type;
        SystemEvent event;
        event.identifier = u"block"_qs;
        event.calendarIdentifier = calendar.identifier;
        event.title = u"Writing"_qs;
        event.startDate = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
        event.endDate = event.startDate.addSecs(3600);
        event.isTaskBlock = true;
        event.taskListIdentifier = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_qs;
        const CalendarEvent mapped = CalendarService::toCalendarEvent(event, calendar);
        QCOMPARE(mapped.isTaskBlock(), isTaskBlock);
        // Mark and list id are dropped together; a list id without the mark would be half a task
        // block.
        QCOMPARE(mapped.taskListId().has_value(), isTaskBlock);
    }

    void unknownCalendarMeansTheDefault()
    {
        CalendarEvent googleOne
            = makeEvent(u"Elsewhere"_qs, local(2026, 1, 8, 9), local(2026, 1, 8, 10));
        // An id that no folder here has, as on an event that came from Google. It must neither
        // fail nor create a calendar of that name.
        googleOne.calendarId = u"primary-google-id@example.com"_qs;
        QVERIFY(awaitTask(m_service->createEvent(googleOne)));
        // The default calendar's id is not fixed in the test but looked up by its primary flag.
        QString defaultId;
        for (const Calendar &calendar : awaitTask(m_service->fetchCalendars())) {
            if (calendar.isPrimary)
                defaultId = calendar.id;
        }
        const QList<CalendarEvent> events
            = awaitTask(m_service->getEventsForDateRange(local(2026, 1, 1), local(2026, 2, 1)));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].calendarId, defaultId);
    }

    void colorText_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hex");
        QTest::newRow("red") << QColor::fromRgbF(1, 0, 0) << "#ff0000";
        QTest::newRow("white") << QColor::fromRgbF(1, 1, 1) << "#ffffff";
        // 0.5 of 255 is 127.5, which is cut to 127, or 7f; rounding would give 80.
        QTest::newRow("half grey") << QColor::fromRgbF(0.5, 0.5, 0.5) << "#7f7f7f";
        // 18, 52 and 86 are 12, 34 and 56 in hex; the alpha value of 10 leaves no trace.
        QTest::newRow("alpha dropped") << QColor(18, 52, 86, 10) << "#123456";
        QTest::newRow("invalid") << QColor() << "#000000";
    }

    void colorText()
    {
        QFETCH(QColor, color);
        QFETCH(QString, hex);
        QCOMPARE(CalendarService::colorToHex(color), hex);
    }

    void freeSlotsLieBetweenEvents()
    {
        QVERIFY(awaitTask(m_service->createEvent(
            makeEvent(u"A"_qs, local(2026, 1, 5, 9), local(2026, 1, 5, 10)))));
        QVERIFY(awaitTask(m_service->createEvent(
            makeEvent(u"B"_qs, local(2026, 1, 5, 10, 30), local(2026, 1, 5, 12)))));
        // Asks for at least one hour between 08:00 and 14:00. The gap before A is exactly 3600
        // seconds and counts, while the half hour between A and B is too short.
        const QList<DateInterval> free = awaitTask(
            m_service->findAvailableSlots(3600, local(2026, 1, 5, 8), local(2026, 1, 5, 14)));
        QCOMPARE(free.size(), 2);
        QCOMPARE(free[0], (DateInterval {local(2026, 1, 5, 8), local(2026, 1, 5, 9)}));
        // A longer gap comes back whole and is not cut into pieces of the requested length.
        QCOMPARE(free[1], (DateInterval {local(2026, 1, 5, 12), local(2026, 1, 5, 14)}));
    }

    void oneInvitationInTwoCalendarsGetsTwoIdsAndEditsStayApart()
    {
        const QString fixture = QFINDTESTDATA("../fixtures/ical/invitation-in-two-calendars.ics");
        const QByteArray original = readFixture(fixture);
        // Identical bytes in both folders mean identical UIDs, so an id made from the UID alone
        // would be the same for both events.
        writeAll(m_root + u"/personal/invitation.ics"_qs, original);
        writeAll(m_root + u"/work/invitation.ics"_qs, original);
        const QList<CalendarEvent> events
            = awaitTask(m_service->getEventsForDateRange(inZone("UTC", 2025, 3, 1, 0),
                inZone("UTC", 2025, 4, 1, 0)));
        QCOMPARE(events.size(), 2);
        QVERIFY(events[0].id != events[1].id);
        // Both events start at the same time, so the copy to edit is picked by calendar and not by
        // position.
        CalendarEvent inWork = events[0].calendarId == u"work"_qs ? events[0] : events[1];
        inWork.title = u"Project review (work copy)"_qs;
        QVERIFY(awaitTask(m_service->updateEvent(inWork)));
        // The other calendar's file must stay the same byte for byte, not just keep its title.
        QCOMPARE(readFixture(m_root + u"/personal/invitation.ics"_qs), original);
        QVERIFY(readFixture(m_root + u"/work/invitation.ics"_qs).contains("SUMMARY:Project review (work copy)"));
        // The edit was made in the existing file; writing a new one named after the UID would make
        // this three.
        QCOMPARE(icsFiles(m_root).size(), 2);
    }

    void aTitleEditKeepsTheTimesAsWritten_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("start");
        // The line end is part of the expected text, so a "Z" added after the time would not
        // match.
        QTest::newRow("floating") << u"floating-time.ics"_qs << QByteArray("DTSTART:20250310T090000\r\n");
        // "Office Time" is defined inside the file and is not an IANA name, so the line has to be
        // kept and not rewritten with a system zone.
        QTest::newRow("zone of the file's own")
            << u"zone-defined-in-file.ics"_qs
            << QByteArray("DTSTART;TZID=Office Time:20250310T090000\r\n");
    }

    void aTitleEditKeepsTheTimesAsWritten()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, start);
        const QString path = m_root + u"/personal/"_qs + fixture;
        writeAll(path, readFixture(QFINDTESTDATA(u"../fixtures/ical/"_qs + fixture)));
        // The range has more than a day to spare on both sides, so the event is found whatever
        // zone a floating time is read in.
        QList<CalendarEvent> events = awaitTask(m_service->getEventsForDateRange(
            inZone("UTC", 2025, 3, 9, 0), inZone("UTC", 2025, 3, 12, 0)));
        QCOMPARE(events.size(), 1);
        events[0].title = u"Renamed"_qs;
        QVERIFY(awaitTask(m_service->updateEvent(events[0])));
        const QByteArray written = readFixture(path);
        QVERIFY2(written.contains(start), written.constData());
        QVERIFY(written.contains("SUMMARY:Renamed"));
    }

    void readingALargeFolderLeavesTheWindowResponsive()
    {
        // 3000 files with a daily series of three give the 9000 occurrences expected below.
        for (int i = 0; i < 3000; ++i) {
            writeAll(m_root + u"/personal/e%1.ics"_qs.arg(i),
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\n"
                "UID:e" + QByteArray::number(i) + "\r\nDTSTART:20260105T090000Z\r\n"
                "DTEND:20260105T100000Z\r\nRRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Many\r\n"
                "END:VEVENT\r\nEND:VCALENDAR\r\n");
        }
        // The main thread's event loop keeps turning while the store reads.
        int turns = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
        // With an interval of 0 the timer fires whenever the event loop comes round, so the count
        // shows how often the loop got control during the read.
        ticker.start(0);
        const QList<CalendarEvent> events = awaitTask(
            m_service->getEventsForDateRange(local(2026, 1, 1), local(2026, 2, 1)));
        ticker.stop();
        QCOMPARE(events.size(), 9000);
        // If the read held the main thread, the loop could hardly turn before the result was
        // there.
        QVERIFY2(turns > 1, qPrintable(QString::number(turns)));
    }

private:
    // Declared before the service, so the folder is also destroyed after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    std::unique_ptr<CalendarService> m_service;
    QStringList m_lines;
};

TOVRELA_TEST_MAIN(tst_CalendarService)
#include "tst_CalendarService.moc"
