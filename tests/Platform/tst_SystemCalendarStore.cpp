/*
 * Exercises SystemCalendarStore on real folders of .ics files, one folder per calendar below
 * m_root. init() names a root for each test and data row, and nothing is there until the test
 * writes a file or calls requestAccess(). Input is laid down with writeAll(), install() or a
 * copied fixture, then queried or edited through a store. A second store on the same root often
 * reads the result, so the answer comes from the disk and not from what the first store holds.
 * Occurrences are compared as lines of text, files as bytes or as parsed by libical.
 */
#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <libical/ical.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a later contains()
// or comparison with real text fails instead of stopping the run.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Makes the folders on the way and replaces the whole file. The data is on the disk when this
// returns, because the QFile closes at the end of the scope. A failed QVERIFY returns from this
// helper alone: the test is marked as failed but its next lines still run.
void writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// One line per occurrence that also shows the UTC offset, as in "2025-01-06T10:00:00+01:00
// 2025-01-06T11:00:00+01:00 Review", so a right instant in the wrong zone is noticed. An all-day
// event shows its two dates, the second being the exclusive end.
QString describe(const SystemEvent &event)
{
    if (event.isAllDay) {
        return event.startDate.date().toString(Qt::ISODate) + u".."_qs
            + event.endDate.date().toString(Qt::ISODate) + u' ' + event.title;
    }
    return event.startDate.toString(Qt::ISODate) + u' ' + event.endDate.toString(Qt::ISODate) + u' '
        + event.title;
}

// Berlin wall-clock time. In January and early March the zone is an hour ahead of UTC, so
// berlin(2025, 3, 10, 10) is 09:00 UTC; in June it is two hours ahead.
QDateTime berlin(int year, int month, int day, int hour, int minute = 0)
{
    return TestDates::dateTimeIn(QTimeZone("Europe/Berlin"), year, month, day, hour, minute);
}

using TestDates::utc;

// What the store sets itself; cleared so a saved event compares with its reading.
SystemEvent withoutStamps(SystemEvent event)
{
    event.creationDate = {};
    event.lastModifiedDate = {};
    return event;
}

// Owns the component tree of one parsed text. Copies are forbidden because both would free the
// same tree. What firstEvent() returns belongs to the tree and is gone with this object; both it
// and root may be null when the text did not parse.
struct ParsedFile
{
    icalcomponent *root = nullptr;
    explicit ParsedFile(const QByteArray &data)
        : root(icalparser_parse_string(data.constData())) { }
    ~ParsedFile()
    {
        if (root)
            icalcomponent_free(root);
    }
    ParsedFile(const ParsedFile &) = delete;
    ParsedFile &operator=(const ParsedFile &) = delete;
    icalcomponent *firstEvent() const
    {
        return root ? icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT) : nullptr;
    }
};

// For tests that care about the instant and not the zone: 09:00 in Berlin in March reads
// "08:00:00Z". An all-day event shows its first day alone, since a date has no place on the UTC
// line.
QString describeInUtc(const SystemEvent &event)
{
    if (event.isAllDay)
        return event.startDate.date().toString(Qt::ISODate) + u' ' + event.title;
    return event.startDate.toUTC().toString(Qt::ISODate) + u' '
        + event.endDate.toUTC().toString(Qt::ISODate) + u' ' + event.title;
}

QStringList described(const QList<SystemEvent> &events)
{
    QStringList lines;
    for (const SystemEvent &event : events)
        lines.append(describeInUtc(event));
    return lines;
}

// The text of one VEVENT of a file, found by its UID.
QByteArray eventText(const QByteArray &file, const QByteArray &uid)
{
    // Takes the first UID line that begins with the given text, so pass enough of the UID to tell
    // it from its neighbours. Nothing found gives an empty text.
    qsizetype at = file.indexOf("UID:" + uid);
    if (at < 0)
        return {};
    // Searched backwards from the UID, so properties written ahead of it are part of the result.
    // The END:VEVENT line is not.
    const qsizetype begin = file.lastIndexOf("BEGIN:VEVENT", at);
    const qsizetype end = file.indexOf("END:VEVENT", at);
    return file.mid(begin, end - begin);
}

} // namespace

// A slot whose name ends in _data fills the rows for the slot named without it. The helpers above
// the slots are plain private members, which Qt Test does not run.
class tst_SystemCalendarStore : public QObject
{
    Q_OBJECT

    QString m_root;

    // The folder of the calendar that requestAccess() makes when there is none. Tests that lay
    // files here first create it themselves and can query without asking for access.
    QString calendarFolder() const { return m_root + u"/personal"_qs; }

    QString folder(const QString &calendar = u"personal"_qs) const
    {
        return m_root + u'/' + calendar;
    }

    // Copies a fixture into a calendar under its own file name and returns the path of the copy. A
    // fixture that cannot be found or copied ends the whole run through qFatal, as the QVERIFY
    // family returns without a value and does not fit a function that returns a path.
    QString install(const QString &fixture, const QString &calendar = u"personal"_qs)
    {
        const QString source = QFINDTESTDATA(u"../fixtures/ical/"_qs + fixture);
        const QString target = folder(calendar) + u'/' + fixture;
        QDir().mkpath(folder(calendar));
        if (source.isEmpty() || !QFile::copy(source, target))
            qFatal("fixture %s missing", qPrintable(fixture));
        // QFile::copy takes the permissions over from the source, and a source tree may be
        // read-only, while tests go on to rewrite or edit the copy.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // The fixture's bytes as they are in the source folder, to compare with an installed copy
    // after the store has worked on it.
    QByteArray fixture(const QString &name) const
    {
        return readAll(QFINDTESTDATA(u"../fixtures/ical/"_qs + name));
    }

private Q_SLOTS:
    void init()
    {
        // Function and row name make the root unique: the row "timed in UTC" ends in
        // "timed_in_UTC", and a test without rows ends in a bare hyphen. Two tests therefore never
        // find each other's calendars.
        m_root = QDir::tempPath() + u"/calendars-"_qs
            + QString::fromLatin1(QTest::currentTestFunction()) + u'-'
            + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        // Clears what an earlier run left and does not make the folder again, because some tests
        // start from a root that does not exist.
        QDir(m_root).removeRecursively();
    }

    void defaultRootIsUnderApplicationSupport()
    {
        SystemCalendarStore store;
        const QString expected
            = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + u"/com.Halvern.Tovrela/calendars"_qs;
        QCOMPARE(store.rootPath(), expected);
        // Checked apart from the expected path, which is built from the same QStandardPaths call
        // and would not show that the location lies outside the home folder.
        QVERIFY(store.rootPath().startsWith(QDir::homePath()));
    }

    void accessCreatesTheFolderAndADefaultCalendar()
    {
        SystemCalendarStore store(m_root);
        // Before access was asked for there is no root folder, and a query throws instead of
        // giving an empty list that would look like a user without calendars.
        QVERIFY_THROWS_EXCEPTION(SystemCalendarError, store.calendars());
        QVERIFY(store.requestAccess());
        QVERIFY(QFileInfo(calendarFolder()).isDir());
        const QList<SystemCalendar> calendars = store.calendars();
        QCOMPARE(calendars.size(), 1);
        QCOMPARE(calendars[0].identifier, u"personal"_qs);
        // The identifier is the folder's name, the title comes from the displayname file inside
        // it; here they differ in the first letter's case.
        QCOMPARE(calendars[0].title, u"Personal"_qs);
        QVERIFY(calendars[0].allowsContentModifications);
        QVERIFY(calendars[0].isDefault);
        QCOMPARE(calendars[0].type, u"local"_qs);
        // A second request neither fails nor adds another calendar.
        QVERIFY(store.requestAccess());
        QCOMPARE(store.calendars().size(), 1);
    }

    void calendarsReadDisplayNameAndColor_data()
    {
        QTest::addColumn<QByteArray>("displayname");
        QTest::addColumn<QByteArray>("color");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("colorHex");
        // The final line feed belongs to the file and not to the value, and the colour comes back
        // in lower case: "#FF8800\n" gives "#ff8800".
        QTest::newRow("vdirsyncer form")
            << QByteArray("Work\n") << QByteArray("#FF8800\n") << u"Work"_qs << u"#ff8800"_qs;
        // Eight hex digits carry the alpha last, and it is cut off: "#3366CCFF" gives "#3366cc".
        QTest::newRow("with alpha")
            << QByteArray("Home") << QByteArray("#3366CCFF") << u"Home"_qs << u"#3366cc"_qs;
        // With no displayname the title falls back to the folder name, and with no colour file the
        // colour stays empty.
        QTest::newRow("no files") << QByteArray() << QByteArray() << u"team"_qs << QString();
        // A colour that is not in hex form is treated as no colour. It does not make the calendar
        // unreadable: the title is still taken.
        QTest::newRow("bad colour")
            << QByteArray("Team") << QByteArray("blue") << u"Team"_qs << QString();
    }

    void calendarsReadDisplayNameAndColor()
    {
        QFETCH(QByteArray, displayname);
        QFETCH(QByteArray, color);
        QFETCH(QString, title);
        QFETCH(QString, colorHex);
        const QString folder = m_root + u"/team"_qs;
        QDir().mkpath(folder);
        // An empty value in the row stands for a file that is not there; no empty file is written
        // for it.
        if (!displayname.isEmpty())
            writeAll(folder + u"/displayname"_qs, displayname);
        if (!color.isEmpty())
            writeAll(folder + u"/color"_qs, color);
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        const std::optional<SystemCalendar> calendar = store.calendar(u"team"_qs);
        QVERIFY(calendar);
        QCOMPARE(calendar->title, title);
        QCOMPARE(calendar->colorHex, colorHex);
        QVERIFY(calendar->isDefault); // the only writable calendar
        // An identifier names a folder directly below the root. One that climbs must find nothing,
        // even though a folder called team exists.
        QVERIFY(!store.calendar(u"../team"_qs));
    }

    void savedEventsReadBackEqual_data()
    {
        QTest::addColumn<SystemEvent>("event");
        SystemEvent timed;
        // Letters outside ASCII, a semicolon, a comma and a line break: iCalendar text has to
        // escape the last three, so these strings come back equal only when writing and reading
        // agree on it.
        timed.title = u"Dentist \u00E4\u00DF"_qs;
        timed.notes = u"Bring the card;\nline two, with comma"_qs;
        timed.location = u"Hauptstra\u00DFe 1, Berlin"_qs;
        timed.startDate = berlin(2025, 3, 10, 10);
        timed.endDate = berlin(2025, 3, 10, 11, 30);
        QTest::newRow("timed in Berlin") << timed;

        SystemEvent inUtc = timed;
        inUtc.startDate = utc(2025, 3, 10, 8);
        inUtc.endDate = utc(2025, 3, 10, 9);
        QTest::newRow("timed in UTC") << inUtc;

        SystemEvent allDay;
        allDay.title = u"Holiday"_qs;
        allDay.isAllDay = true;
        allDay.startDate = QDateTime(QDate(2025, 7, 1), QTime(0, 0), Qt::LocalTime);
        // The end is the first day after the event: 1 July to 4 July covers three days.
        allDay.endDate = QDateTime(QDate(2025, 7, 4), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("all-day, three days") << allDay;

        SystemEvent weekly = timed;
        // UNTIL is given in UTC, as RFC 5545 asks for when the start has a time zone, and the rule
        // must come back in exactly this spelling.
        weekly.recurrenceRule = u"RRULE:FREQ=WEEKLY;UNTIL=20250601T080000Z;BYDAY=MO,WE"_qs;
        QTest::newRow("weekly with until") << weekly;

        SystemEvent newYork = timed;
        // 01:30 of the night the clock goes back, the first time: what the written 01:30 means.
        newYork.startDate = QDateTime(QDate(2025, 11, 2), QTime(5, 30), Qt::UTC)
                                .toTimeZone(QTimeZone("America/New_York"));
        // The clocks go back at 06:00 UTC that night, so the end at 06:30 UTC shows 01:30 on the
        // wall again, just as the start does. An end written as plain wall-clock time would be
        // read as the start.
        newYork.endDate = newYork.startDate.addSecs(3600);
        newYork.recurrenceRule = u"RRULE:FREQ=DAILY;COUNT=5"_qs;
        QTest::newRow("daily in New York") << newYork;

        SystemEvent block = timed;
        block.isTaskBlock = true;
        // The identifier is in upper case, the form in which the store returns it, so the
        // comparison with the reading holds.
        block.taskListIdentifier = u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_qs;
        QTest::newRow("task block of a list") << block;

        SystemEvent rscale = allDay;
        rscale.recurrenceRule = u"RRULE:RSCALE=gregorian;FREQ=YEARLY;BYMONTH=7"_qs;
        QTest::newRow("yearly with RSCALE") << rscale;

        SystemEvent reminded = timed;
        // Seconds relative to the start: -600 is ten minutes before, -86400 a day before. The
        // first alarm appears twice on purpose, because neither duplicates nor the order may be
        // lost.
        reminded.alarms = {{SystemAlarm::Action::display, -600},
            {SystemAlarm::Action::email, -86400}, {SystemAlarm::Action::display, -600}};
        QTest::newRow("reminders") << reminded;
    }

    // Saves through one store and reads through another. saveEvent() also fills in the event it is
    // given: the identifier and the calendar are empty before the call and are checked afterwards
    // on the same object.
    void savedEventsReadBackEqual()
    {
        QFETCH(SystemEvent, event);
        {
            SystemCalendarStore store(m_root);
            QVERIFY(store.requestAccess());
            store.saveEvent(event);
        }
        QVERIFY(!event.identifier.isEmpty());
        QCOMPARE(event.calendarIdentifier, u"personal"_qs);
        SystemCalendarStore reader(m_root);
        const std::optional<SystemEvent> read = reader.event(event.identifier);
        QVERIFY(read);
        QVERIFY(read->creationDate.isValid());
        QVERIFY(read->lastModifiedDate.isValid());
        // The stamps are checked for presence above and then cleared on the reading, as the saved
        // event has nothing the test could compare them with.
        QCOMPARE(withoutStamps(*read), event);
        // QDateTime compares instants, so the same moment in another zone would pass the check
        // above. The zone needs a check of its own.
        QCOMPARE(read->timeZoneIdentifier(), event.timeZoneIdentifier());
        QVERIFY(QFileInfo::exists(calendarFolder() + u'/' + event.identifier + u".ics"_qs));
    }

    void writtenFilesAreValidICalendar()
    {
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        SystemEvent event;
        event.identifier = u"meeting-1@tovrela"_qs;
        event.title = u"Planning"_qs;
        event.startDate = berlin(2025, 3, 10, 10);
        event.endDate = berlin(2025, 3, 10, 11);
        event.recurrenceRule = u"RRULE:FREQ=WEEKLY;COUNT=10;BYDAY=MO"_qs;
        store.saveEvent(event);

        // An identifier set by the caller is kept and names the file; the @ in it is allowed to
        // stay.
        const QString path = calendarFolder() + u"/meeting-1@tovrela.ics"_qs;
        const ParsedFile parsed(readAll(path));
        QVERIFY(parsed.root);
        QCOMPARE(icalcomponent_isa(parsed.root), ICAL_VCALENDAR_COMPONENT);
        // libical marks what it could not read with error properties inside the tree instead of
        // failing, so a non-null root says little without this count.
        QCOMPARE(icalcomponent_count_errors(parsed.root), 0);
        QCOMPARE(icalcomponent_count_components(parsed.root, ICAL_VEVENT_COMPONENT), 1);
        icalcomponent *vevent = parsed.firstEvent();
        QCOMPARE(QString::fromUtf8(icalcomponent_get_uid(vevent)), event.identifier);
        QVERIFY(icalcomponent_get_first_property(vevent, ICAL_DTSTAMP_PROPERTY));
        for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY}) {
            icalproperty *property = icalcomponent_get_first_property(vevent, kind);
            QVERIFY(property);
            icalparameter *tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
            QVERIFY(tzid);
            // The zone is named in the parameter, so the values below are wall-clock times without
            // a Z: 10:00 in Berlin is written as 100000, not as 090000Z.
            QCOMPARE(QByteArray(icalparameter_get_tzid(tzid)), QByteArray("Europe/Berlin"));
        }
        QCOMPARE(QByteArray(icaltime_as_ical_string(icalcomponent_get_dtstart(vevent))),
            QByteArray("20250310T100000"));
        QCOMPARE(QByteArray(icaltime_as_ical_string(icalcomponent_get_dtend(vevent))),
            QByteArray("20250310T110000"));
        icalproperty *rrule = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY);
        QVERIFY(rrule);
        // libical gives the value without the property name, while the store's rules carry the
        // RRULE: prefix.
        QCOMPARE(u"RRULE:"_qs + QString::fromUtf8(icalproperty_get_value_as_string(rrule)),
            event.recurrenceRule);
        QCOMPARE(store.event(event.identifier)->recurrenceRule, event.recurrenceRule);

        // All-day events are written as dates with an exclusive end.
        SystemEvent allDay;
        allDay.identifier = u"day-off"_qs;
        allDay.title = u"Day off"_qs;
        allDay.isAllDay = true;
        allDay.startDate = QDateTime(QDate(2025, 5, 2), QTime(0, 0), Qt::LocalTime);
        allDay.endDate = QDateTime(QDate(2025, 5, 3), QTime(0, 0), Qt::LocalTime);
        store.saveEvent(allDay);
        const QByteArray allDayText = readAll(calendarFolder() + u"/day-off.ics"_qs);
        // One day off on 2 May ends on 3 May. VALUE=DATE has to be there, since a date without it
        // would be read as a malformed date-time.
        QVERIFY2(allDayText.contains("DTSTART;VALUE=DATE:20250502"), allDayText.constData());
        QVERIFY2(allDayText.contains("DTEND;VALUE=DATE:20250503"), allDayText.constData());
    }

    void offsetOnlyZonesAreWrittenInUtc()
    {
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        SystemEvent event;
        event.identifier = u"offset"_qs;
        event.title = u"Offset"_qs;
        // A zone made from 3600 seconds is a bare offset with no name that a TZID could carry.
        // 10:00 at +01:00 is therefore written as 09:00 UTC.
        event.startDate = QDateTime(QDate(2025, 2, 1), QTime(10, 0), QTimeZone(3600));
        event.endDate = event.startDate.addSecs(1800);
        store.saveEvent(event);
        const QByteArray text = readAll(calendarFolder() + u"/offset.ics"_qs);
        QVERIFY2(text.contains("DTSTART:20250201T090000Z"), text.constData());
        // Compares the instant. The zone read back is UTC and no longer the offset that was saved.
        QCOMPARE(SystemCalendarStore(m_root).event(u"offset"_qs)->startDate, event.startDate);
    }

    void recurrenceExpansion_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        const QDateTime from = utc(2025, 1, 1);
        const QDateTime to = utc(2025, 5, 1);
        for (const char *name : {"weekly-until", "weekly-count", "exdate", "override", "dst-berlin",
                 "all-day", "embedded-timezone", "windows-timezone", "date-until"})
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(name) << from
                                << to;
        // Same input but other expected lines, since the range starts and ends at a given minute
        // on a day of the series instead of at midnight, where it is easy to lose or gain an
        // occurrence at the edge.
        QTest::newRow("weekly-until clipped to the range")
            << u"weekly-until"_qs << u"weekly-until-clipped"_qs << utc(2025, 1, 13, 8, 29)
            << utc(2025, 1, 20, 8, 1);
    }

    void recurrenceExpansion()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, expected);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        const QString input = QFINDTESTDATA(u"../fixtures/recurrence/"_qs + fixture + u".ics"_qs);
        const QString output
            = QFINDTESTDATA(u"../fixtures/recurrence/"_qs + expected + u".expected"_qs);
        QVERIFY(!input.isEmpty() && !output.isEmpty());
        QDir().mkpath(calendarFolder());
        QVERIFY(QFile::copy(input, calendarFolder() + u'/' + fixture + u".ics"_qs));

        // No requestAccess() here: the calendar folder was made above, and an existing root is
        // enough for a query.
        SystemCalendarStore store(m_root);
        QStringList lines;
        for (const SystemEvent &event : store.events(from, to)) {
            lines.append(describe(event));
            QCOMPARE(event.identifier, fixture + u"@example.com"_qs);
            // Every occurrence carries the start that identifies it in its series, one that was
            // never changed too.
            QVERIFY(event.occurrenceDate.isValid());
        }
        const QStringList wanted
            = QString::fromUtf8(readAll(output)).split(u'\n', Qt::SkipEmptyParts);
        // Compares whole lists, so the order of the occurrences counts as well as their times and
        // titles.
        QCOMPARE(lines, wanted);
    }

    // Golden files: an .ics file beside the occurrences expected in a range, in the wall-clock
    // time of a zone ("zone", America/New_York by default). Each file is read again for the
    // later half of its range, so a query that starts after DTSTART gives the same times.
    void goldenFiles_data()
    {
        QTest::addColumn<QString>("input");
        for (const char *set : {"rfc5545", "cases"}) {
            const QString folder
                = QFINDTESTDATA(u"../fixtures/recurrence/"_qs + QString::fromLatin1(set));
            // A fixture folder that is not found or has been emptied must fail here; otherwise the
            // other set's rows would pass and hide that these no longer run.
            QVERIFY(!folder.isEmpty());
            const QStringList names = QDir(folder).entryList({u"*.ics"_qs}, QDir::Files, QDir::Name);
            QVERIFY(!names.isEmpty());
            for (const QString &name : names)
                QTest::newRow(qPrintable(name)) << folder + u'/' + name;
        }
    }

    void goldenFiles()
    {
        QFETCH(QString, input);
        QTimeZone zone("America/New_York");
        bool titles = false;
        QDateTime from;
        QDateTime to;
        QStringList wanted;
        QString expectedPath = input;
        expectedPath.replace(QRegularExpression(u"\\.ics$"_qs), u".expected"_qs);
        const QStringList lines
            = QString::fromUtf8(readAll(expectedPath)).split(u'\n', Qt::SkipEmptyParts);
        // The .expected file is read line by line: # starts a remark, "zone", "titles" and "range"
        // set up the test, and what is left is an expected occurrence.
        for (const QString &line : lines) {
            if (line.startsWith(u'#'))
                continue;
            if (line.startsWith(u"zone "_qs)) {
                // Must stand before the range line, whose days are turned into instants with the
                // zone known at that point. A zone given later would leave the range in New York
                // time.
                zone = QTimeZone(line.mid(5).toUtf8());
            } else if (line == u"titles"_qs) {
                titles = true;
            } else if (line.startsWith(u"range "_qs)) {
                const QStringList days = line.mid(6).split(u' ');
                // Both days mean the midnight they begin with, in the file's zone: "range
                // 2025-01-01 2025-02-01" ends as February begins.
                from = QDate::fromString(days[0], Qt::ISODate).startOfDay(zone);
                to = QDate::fromString(days[1], Qt::ISODate).startOfDay(zone);
            } else {
                wanted.append(line);
            }
        }
        // Catches a file without a range line or with a zone name the system does not know, before
        // an empty result could match an empty list.
        QVERIFY(zone.isValid() && from.isValid() && to.isValid());
        // Timed occurrences are turned into the file's zone before they are printed, whatever zone
        // they were read in. All-day ones are dates and are not converted. The end and the title
        // appear only when the file asks for titles.
        const auto describeIn = [&](const SystemEvent &event) {
            if (event.isAllDay) {
                return event.startDate.date().toString(Qt::ISODate) + u".."_qs
                    + event.endDate.date().toString(Qt::ISODate) + u' ' + event.title;
            }
            QString text = event.startDate.toTimeZone(zone).toString(u"yyyy-MM-dd HH:mm"_qs);
            if (titles)
                text += event.endDate.toTimeZone(zone).toString(u"-HH:mm "_qs) + event.title;
            return text;
        };
        QDir().mkpath(calendarFolder());
        QVERIFY(QFile::copy(input, calendarFolder() + u'/' + QFileInfo(input).fileName()));

        SystemCalendarStore store(m_root);
        // A search that was cut short or given up may still give the expected lines for this
        // range, so the warning itself fails the test.
        QTest::failOnWarning(QRegularExpression(u"more occurrences|limit of work|never occurs"_qs));
        QStringList found;
        for (const SystemEvent &event : store.events(from, to)) {
            found.append(describeIn(event));
            QVERIFY(event.occurrenceDate.isValid());
        }
        QCOMPARE(found, wanted);

        // A list with fewer than two lines has no later half to ask for.
        if (wanted.size() < 2 || titles)
            return;
        // The later half, from the moment of its first occurrence.
        const qsizetype half = wanted.size() / 2;
        const QList<SystemEvent> all = SystemCalendarStore(m_root).events(from, to);
        const QDateTime middle = all[half].startDate;
        QStringList later;
        for (const SystemEvent &event : SystemCalendarStore(m_root).events(middle, to))
            later.append(describeIn(event));
        QCOMPARE(later, wanted.mid(half));
    }

    void occurrencesHaveDistinctIdentities()
    {
        QDir().mkpath(calendarFolder());
        QVERIFY(QFile::copy(QFINDTESTDATA("../fixtures/recurrence/override.ics"),
            calendarFolder() + u"/override.ics"_qs));
        SystemCalendarStore store(m_root);
        const QList<SystemEvent> events = store.events(utc(2025, 1, 1), utc(2025, 2, 1));
        QCOMPARE(events.size(), 3);
        QSet<QString> identities;
        for (const SystemEvent &event : events)
            identities.insert(event.occurrenceIdentifier());
        // The three occurrences share one UID, so the identity must come from the start as well.
        QCOMPARE(identities.size(), 3);
        // The moved occurrence keeps its original start as its identity.
        QCOMPARE(events[1].occurrenceDate, berlin(2025, 1, 13, 10));
        QVERIFY(events[1].isDetached);
        const std::optional<SystemEvent> found
            = store.occurrence(u"override@example.com"_qs, berlin(2025, 1, 13, 10));
        QVERIFY(found);
        QCOMPARE(found->title, u"Review (moved)"_qs);
        const std::optional<SystemEvent> plain
            = store.occurrence(u"override@example.com"_qs, berlin(2025, 1, 20, 10));
        QVERIFY(plain);
        QCOMPARE(plain->startDate, berlin(2025, 1, 20, 10));
        // The lookup wants the exact original start. 11:00 falls inside the occurrence of 10:00 or
        // right at its end, but names no occurrence.
        QVERIFY(!store.occurrence(u"override@example.com"_qs, berlin(2025, 1, 20, 11)));
    }

    // Starts from a file with things the store has no field for, edits title and times, and looks
    // for the rest in the bytes written.
    void updateKeepsUnknownProperties()
    {
        const QByteArray original
            = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
              "BEGIN:VEVENT\r\nUID:keep-me\r\nDTSTAMP:20250101T000000Z\r\n"
              "DTSTART;TZID=Europe/Berlin:20250310T100000\r\n"
              "DTEND;TZID=Europe/Berlin:20250310T110000\r\n"
              "SUMMARY:Old title\r\nX-OTHER-TOOL-FLAG:kept\r\n"
              "ATTENDEE;CN=Ada;PARTSTAT=ACCEPTED;ROLE=OPT-PARTICIPANT:mailto:ada@example.com\r\n"
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\n"
              "DESCRIPTION:Reminder\r\nEND:VALARM\r\n"
              "END:VEVENT\r\nEND:VCALENDAR\r\n";
        writeAll(calendarFolder() + u"/keep-me.ics"_qs, original);
        SystemCalendarStore store(m_root);
        std::optional<SystemEvent> event = store.event(u"keep-me"_qs);
        QVERIFY(event);
        QCOMPARE(event->attendees.size(), 1);
        QCOMPARE(event->attendees[0].name, u"Ada"_qs);
        QCOMPARE(event->attendees[0].status, u"ACCEPTED"_qs);
        QCOMPARE(event->attendees[0].role, u"OPT-PARTICIPANT"_qs);
        event->title = u"New title"_qs;
        event->startDate = berlin(2025, 3, 11, 9);
        event->endDate = berlin(2025, 3, 11, 10);
        // The event came from this store's own reading, which is what allows it to be saved over
        // the file.
        store.saveEvent(*event);

        const QByteArray written = readAll(calendarFolder() + u"/keep-me.ics"_qs);
        QVERIFY(written.contains("X-OTHER-TOOL-FLAG:kept"));
        QVERIFY(written.contains("BEGIN:VALARM"));
        QVERIFY(written.contains("SUMMARY:New title"));
        QVERIFY(!written.contains("Old title"));
        QVERIFY(written.contains("DTSTART;TZID=Europe/Berlin:20250311T090000"));
        // The original has no SEQUENCE, which iCalendar counts as 0, so the first edit writes 1.
        QVERIFY(written.contains("SEQUENCE:1"));
        SystemCalendarStore reader(m_root);
        const std::optional<SystemEvent> read = reader.event(u"keep-me"_qs);
        QCOMPARE(read->startDate, berlin(2025, 3, 11, 9));
        // The attendee's name, status and role are parameters of the property; they must survive
        // an edit that never touched them.
        QCOMPARE(read->attendees, event->attendees);
    }

    void alarmsAsOtherProgramsWriteThem()
    {
        const QByteArray alarms
            = "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT15M\r\nX-WR-ALARMUID:a1\r\nEND:VALARM\r\n"
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;RELATED=END:PT5M\r\n"
              "DESCRIPTION:After\r\nEND:VALARM\r\n"
              "BEGIN:VALARM\r\nACTION:EMAIL\r\nTRIGGER;VALUE=DATE-TIME:20250310T080000Z\r\n"
              "DESCRIPTION:Mail\r\nSUMMARY:Mail\r\nEND:VALARM\r\n";
        const QByteArray original
            = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
              "BEGIN:VEVENT\r\nUID:alarms\r\nDTSTAMP:20250101T000000Z\r\n"
              "DTSTART:20250310T090000Z\r\nDTEND:20250310T100000Z\r\nSUMMARY:Review\r\n"
            + alarms + "END:VEVENT\r\nEND:VCALENDAR\r\n";
        const QString path = calendarFolder() + u"/alarms.ics"_qs;
        writeAll(path, original);
        SystemCalendarStore store(m_root);
        std::optional<SystemEvent> event = store.event(u"alarms"_qs);
        QVERIFY(event);
        // All three as seconds from the start at 09:00 UTC. 15 minutes before is -900. 5 minutes
        // after the end at 10:00 is 65 minutes after the start, 3900. The fixed time 08:00 is an
        // hour before, -3600.
        const QList<SystemAlarm> expected {{SystemAlarm::Action::audio, -900},
            {SystemAlarm::Action::display, 3900}, {SystemAlarm::Action::email, -3600}};
        QCOMPARE(event->alarms, expected);

        // An edit of another field keeps every alarm as it was written.
        event->title = u"Review, moved"_qs;
        store.saveEvent(*event);
        // The three blocks must be there as one unbroken piece, so their order, their spelling and
        // lines such as X-WR-ALARMUID are covered by this one check.
        QVERIFY(readAll(path).contains(alarms));

        // Removing one alarm and adding one touches only those two.
        event->alarms.removeAt(1);
        event->alarms.append({SystemAlarm::Action::display, -300});
        store.saveEvent(*event);
        const QByteArray written = readAll(path);
        QVERIFY2(written.contains("X-WR-ALARMUID:a1"), written.constData());
        QVERIFY(!written.contains("RELATED=END"));
        // The alarm with a fixed time is held as -3600 in memory but keeps its own form in the
        // file; it is not rewritten as an offset.
        QVERIFY(written.contains("TRIGGER;VALUE=DATE-TIME:20250310T080000Z"));
        // A display alarm needs a description, and the new one takes the event's title, with the
        // comma escaped as iCalendar text wants it.
        QVERIFY(written.contains("ACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nDESCRIPTION:Review\\, moved"));
        SystemCalendarStore reader(m_root);
        QCOMPARE(reader.event(u"alarms"_qs)->alarms, event->alarms);
    }

    void taskBlockMarksAreXPropertiesOfTheirOwn()
    {
        const QString list = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_qs;
        const QByteArray original
            = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
              "BEGIN:VEVENT\r\nUID:block\r\nDTSTAMP:20250101T000000Z\r\n"
              "DTSTART;TZID=Europe/Berlin:20250310T100000\r\n"
              "DTEND;TZID=Europe/Berlin:20250310T110000\r\n"
              "RRULE:FREQ=DAILY;COUNT=3\r\n"
              "SUMMARY:Writing\r\nX-OTHER-TOOL-FLAG:kept\r\n"
              "END:VEVENT\r\nEND:VCALENDAR\r\n";
        const QString path = calendarFolder() + u"/block.ics"_qs;
        writeAll(path, original);
        SystemCalendarStore store(m_root);
        std::optional<SystemEvent> series = store.event(u"block"_qs);
        QVERIFY(series);
        // A file without the marks reads as an ordinary event with an empty list identifier.
        QVERIFY(!series->isTaskBlock);
        QVERIFY(series->taskListIdentifier.isEmpty());

        series->isTaskBlock = true;
        series->taskListIdentifier = list;
        // Saved on the series as event() returns it, so the marks stand in the series' own VEVENT
        // and its occurrences take them from there.
        store.saveEvent(*series);
        QByteArray written = readAll(path);
        QVERIFY2(written.contains("X-TOVRELA-TASK-BLOCK:TRUE\r\n"), written.constData());
        QVERIFY(written.contains("X-TOVRELA-TASK-LIST-ID:" + list.toLatin1() + "\r\n"));
        QVERIFY(written.contains("X-OTHER-TOOL-FLAG:kept\r\n"));
        QVERIFY(written.contains("SUMMARY:Writing\r\n"));

        // Every occurrence is a block of the list, a changed one too, after a reload.
        {
            SystemCalendarStore reader(m_root);
            QList<SystemEvent> days = reader.events(utc(2025, 3, 1), utc(2025, 4, 1));
            QCOMPARE(days.size(), 3);
            SystemEvent later = days[1];
            later.startDate = later.startDate.addSecs(3600);
            later.endDate = later.endDate.addSecs(3600);
            // Gives the second day a VEVENT of its own inside the file. The marks must be copied
            // into it, since it no longer reads from the series.
            reader.saveEvent(later, SystemCalendarStore::Span::thisEvent);
        }
        SystemCalendarStore reader(m_root);
        const QList<SystemEvent> days = reader.events(utc(2025, 3, 1), utc(2025, 4, 1));
        QCOMPARE(days.size(), 3);
        QVERIFY(days[1].isDetached);
        for (const SystemEvent &day : days) {
            QVERIFY(day.isTaskBlock);
            QCOMPARE(day.taskListIdentifier, list);
        }

        // Unmarked again: only this program's lines go.
        series = reader.event(u"block"_qs);
        series->isTaskBlock = false;
        series->taskListIdentifier.clear();
        reader.saveEvent(*series);
        written = readAll(path);
        QCOMPARE(written.count("X-TOVRELA-"), 2); // the changed occurrence keeps its own marks
        QVERIFY(written.contains("X-OTHER-TOOL-FLAG:kept\r\n"));
        QVERIFY(!SystemCalendarStore(m_root).event(u"block"_qs)->isTaskBlock);
    }

    void taskBlockMarksAsOtherProgramsMayWriteThem_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("isTaskBlock");
        QTest::addColumn<QString>("listId");
        const QString list = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_qs;
        const QByteArray block = "X-TOVRELA-TASK-BLOCK:TRUE\r\n";
        // The value True counts like TRUE, and the identifier is brought into upper case, so that
        // it compares equal to the form the program uses.
        QTest::newRow("values in any letter case")
            << QByteArray("X-TOVRELA-TASK-BLOCK:True\r\n"
                          "X-TOVRELA-TASK-LIST-ID:0f8fad5b-d9cb-469f-a165-70867728950e\r\n")
            << true << list;
        QTest::newRow("not true")
            << QByteArray("X-TOVRELA-TASK-BLOCK:FALSE\r\n") << false << QString();
        // The two marks are read independently: a list identifier is kept even if the event is no
        // block.
        QTest::newRow("list without the block mark")
            << QByteArray("X-TOVRELA-TASK-LIST-ID:" + list.toLatin1() + "\r\n") << false << list;
        // An identifier of the wrong form is dropped, but the event stays a block; one bad line
        // does not void the other.
        QTest::newRow("list id that is no UUID")
            << block + "X-TOVRELA-TASK-LIST-ID:../../etc/passwd\r\n" << true << QString();
        // QUuid itself would accept braces. Here the bare form is asked for, so a braced one
        // counts as no identifier.
        QTest::newRow("braced list id")
            << block + "X-TOVRELA-TASK-LIST-ID:{" + list.toLatin1() + "}\r\n" << true << QString();
    }

    void taskBlockMarksAsOtherProgramsMayWriteThem()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, isTaskBlock);
        QFETCH(QString, listId);
        // The row's lines go in raw, right before END:VEVENT, and so need their own line ends.
        writeAll(calendarFolder() + u"/marked.ics"_qs,
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
            "BEGIN:VEVENT\r\nUID:marked\r\nDTSTAMP:20250101T000000Z\r\n"
            "DTSTART:20250310T100000Z\r\nDTEND:20250310T110000Z\r\nSUMMARY:Marked\r\n"
            + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n");
        SystemCalendarStore store(m_root);
        const QList<SystemEvent> read = store.events(utc(2025, 3, 10), utc(2025, 3, 11));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].isTaskBlock, isTaskBlock);
        QCOMPARE(read[0].taskListIdentifier, listId);
    }

    void aTaskListIdentifierThatIsNoUuidIsRefused()
    {
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        SystemEvent event;
        event.title = u"Block"_qs;
        event.startDate = utc(2025, 1, 2, 9);
        event.endDate = utc(2025, 1, 2, 10);
        event.isTaskBlock = true;
        // Holds a line break and a complete ATTENDEE line. Written as it is, it would end the
        // mark's line and add an attendee to the event.
        event.taskListIdentifier = u"x\r\nATTENDEE:mailto:eve@example.com"_qs;
        try {
            store.saveEvent(event);
            // Reached when nothing was thrown; QFAIL returns from the test. The try block is
            // spelled out because the kind of the error matters here, and not just that there is
            // one.
            QFAIL("no error");
        } catch (const SystemCalendarError &error) {
            QCOMPARE(error.kind(), SystemCalendarError::Kind::invalidEvent);
        }
        // The refusal has to come before anything is written, so no file may be left from the
        // attempt.
        QVERIFY(QDir(calendarFolder()).entryList({u"*.ics"_qs}, QDir::Files).isEmpty());
    }

    // A save writes every member the copy holds, so only a copy of what is stored now may be
    // saved: one read before another program changed the file, or of an event deleted since,
    // would put back what that program did away with.
    void aSaveOfACopyNoLongerStoredIsRefused_data()
    {
        QTest::addColumn<bool>("deleteIt");
        QTest::newRow("the file changed since") << false;
        QTest::newRow("the event was deleted since") << true;
    }

    void aSaveOfACopyNoLongerStoredIsRefused()
    {
        QFETCH(bool, deleteIt);
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        SystemEvent made;
        made.title = u"Planning"_qs;
        made.startDate = utc(2025, 3, 4, 9);
        made.endDate = utc(2025, 3, 4, 10);
        store.saveEvent(made);
        // Saving the copy just saved again is fine: it carries the version it wrote.
        made.location = u"Room 1"_qs;
        store.saveEvent(made);
        // Read after the second save, so this copy is current until the file is changed below.
        SystemEvent stale = *store.event(made.identifier);

        const QStringList files = QDir(calendarFolder()).entryList({u"*.ics"_qs}, QDir::Files);
        // The identifier was made by the store, so the path is taken from the folder, and the two
        // saves must have gone to one file.
        QCOMPARE(files.size(), 1);
        const QString path = calendarFolder() + u'/' + files.first();
        QByteArray elsewhere;
        if (deleteIt) {
            QVERIFY(QFile::remove(path));
        } else {
            // Changes the same field the stale copy will change, so a save that went through would
            // silently replace this title.
            elsewhere = readAll(path).replace("SUMMARY:Planning", "SUMMARY:Planning (moved)");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(elsewhere);
            file.close();
        }

        stale.title = u"Planning v2"_qs;
        try {
            store.saveEvent(stale);
            QFAIL("a stale copy was saved");
        } catch (const SystemCalendarError &error) {
            QCOMPARE(error.kind(),
                deleteIt ? SystemCalendarError::Kind::notFound
                         : SystemCalendarError::Kind::changedElsewhere);
        }
        if (deleteIt) {
            // A refused save must not bring the deleted file back under its old name.
            QVERIFY(QDir(calendarFolder()).entryList({u"*.ics"_qs}, QDir::Files).isEmpty());
        } else {
            // Byte for byte what the other program wrote, so nothing was written before the check
            // failed.
            QCOMPARE(readAll(path), elsewhere);
            // A copy read again saves.
            SystemEvent fresh = *store.event(made.identifier);
            QCOMPARE(fresh.title, u"Planning (moved)"_qs);
            fresh.notes = u"Agenda"_qs;
            store.saveEvent(fresh);
            QCOMPARE(store.event(made.identifier)->notes, u"Agenda"_qs);
        }
    }

    // An undone deletion of one occurrence brings the occurrence back into its own series, the
    // file as it was, and never undoes what another program changed in the file since.
    void anOccurrenceRemovedComesBackIntoItsSeries_data()
    {
        QTest::addColumn<bool>("changedSince");
        QTest::newRow("the file as the removal left it") << false;
        QTest::newRow("the file changed since") << true;
    }

    void anOccurrenceRemovedComesBackIntoItsSeries()
    {
        QFETCH(bool, changedSince);
        QDir().mkpath(calendarFolder());
        const QString path = calendarFolder() + u"/exdate.ics"_qs;
        QVERIFY(QFile::copy(QFINDTESTDATA("../fixtures/recurrence/exdate.ics"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray original = readAll(path);
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        const QList<SystemEvent> before = store.events(utc(2025, 1, 1), utc(2025, 2, 1));
        QCOMPARE(before.size(), 2);

        const std::optional<SystemCalendarStore::RemovedEvent> removed
            = store.removeEvent(before[1], SystemCalendarStore::Span::thisEvent);
        QVERIFY(removed.has_value());
        QCOMPARE(removed->identifier, u"exdate@example.com"_qs);
        QCOMPARE(store.events(utc(2025, 1, 1), utc(2025, 2, 1)).size(), 1);

        // The rename goes through the same store but changes the file after the removal all the
        // same. The record no longer fits, so restoring throws and the renamed file stays as it
        // is.
        if (changedSince) {
            SystemEvent renamed = *store.event(u"exdate@example.com"_qs);
            renamed.title = u"Choir rehearsal"_qs;
            store.saveEvent(renamed);
            const QByteArray elsewhere = readAll(path);
            QVERIFY_THROWS_EXCEPTION(SystemCalendarError, store.restoreEvent(*removed));
            QCOMPARE(readAll(path), elsewhere);
            return;
        }
        store.restoreEvent(*removed);
        // The exact bytes, not just an equal series: an undo leaves no new SEQUENCE, stamp or
        // reordered line behind.
        QCOMPARE(readAll(path), original);
        const QList<SystemEvent> after = SystemCalendarStore(m_root).events(utc(2025, 1, 1),
            utc(2025, 2, 1));
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[1].identifier, before[1].identifier);
        QCOMPARE(after[1].occurrenceDate, before[1].occurrenceDate);
    }

    void savingAnOccurrenceMakesAChangedOccurrence()
    {
        QDir().mkpath(calendarFolder());
        QVERIFY(QFile::copy(QFINDTESTDATA("../fixtures/recurrence/exdate.ics"),
            calendarFolder() + u"/exdate.ics"_qs));
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        QList<SystemEvent> events = store.events(utc(2025, 1, 1), utc(2025, 2, 1));
        QCOMPARE(events.size(), 2);
        SystemEvent moved = events[1]; // 20 January
        moved.title = u"Choir (concert)"_qs;
        moved.startDate = berlin(2025, 1, 21, 19);
        moved.endDate = berlin(2025, 1, 21, 21);
        // Writes a second VEVENT with the same UID next to the series and leaves the rule alone.
        // The new time may lie on another day: the occurrence of the 20th is shown on the 21st and
        // no longer on the 20th.
        store.saveEvent(moved, SystemCalendarStore::Span::thisEvent);

        SystemCalendarStore reader(m_root);
        events = reader.events(utc(2025, 1, 1), utc(2025, 2, 1));
        QStringList lines;
        for (const SystemEvent &event : events)
            lines.append(describe(event));
        QCOMPARE(lines,
            QStringList({u"2025-01-06T18:00:00+01:00 2025-01-06T19:00:00+01:00 Choir"_qs,
                u"2025-01-21T19:00:00+01:00 2025-01-21T21:00:00+01:00 Choir (concert)"_qs}));
        // Looking the UID up gives the series itself, which keeps its title.
        QCOMPARE(reader.event(u"exdate@example.com"_qs)->title, u"Choir"_qs);
        const ParsedFile parsed(readAll(calendarFolder() + u"/exdate.ics"_qs));
        // One component for the series and one for the changed occurrence, in the same file.
        QCOMPARE(icalcomponent_count_components(parsed.root, ICAL_VEVENT_COMPONENT), 2);
    }

    void savingWithFutureEventsMovesTheSeries()
    {
        QDir().mkpath(calendarFolder());
        QVERIFY(QFile::copy(QFINDTESTDATA("../fixtures/recurrence/override.ics"),
            calendarFolder() + u"/override.ics"_qs));
        QFile::setPermissions(
            calendarFolder() + u"/override.ics"_qs, QFile::ReadOwner | QFile::WriteOwner);
        SystemCalendarStore store(m_root);
        QList<SystemEvent> events = store.events(utc(2025, 1, 1), utc(2025, 2, 1));
        QCOMPARE(events.size(), 3);
        SystemEvent later = events[2]; // 20 January, 10:00
        later.startDate = berlin(2025, 1, 20, 11);
        later.endDate = berlin(2025, 1, 20, 12);
        // The change is made on the third occurrence but moves the whole series by an hour: 6
        // January is expected at 11:00 too. The occurrence that had been moved to 14 January keeps
        // its own time, and it must still be found as a change of its series after the shift.
        store.saveEvent(later, SystemCalendarStore::Span::futureEvents);

        QStringList lines;
        for (const SystemEvent &event :
            SystemCalendarStore(m_root).events(utc(2025, 1, 1), utc(2025, 2, 1)))
            lines.append(describe(event));
        QCOMPARE(lines,
            QStringList({u"2025-01-06T11:00:00+01:00 2025-01-06T12:00:00+01:00 Review"_qs,
                u"2025-01-14T14:00:00+01:00 2025-01-14T15:30:00+01:00 Review (moved)"_qs,
                u"2025-01-20T11:00:00+01:00 2025-01-20T12:00:00+01:00 Review"_qs}));
    }

    void movingASeriesWithUntilKeepsItsLastOccurrence()
    {
        QDir().mkpath(calendarFolder());
        const QString path = calendarFolder() + u"/weekly-until.ics"_qs;
        QVERIFY(QFile::copy(QFINDTESTDATA("../fixtures/recurrence/weekly-until.ics"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        SystemCalendarStore store(m_root);
        SystemEvent first = store.events(utc(2025, 1, 1), utc(2025, 2, 1)).first();
        first.startDate = berlin(2025, 1, 6, 10);
        first.endDate = berlin(2025, 1, 6, 10, 30);
        // If the start moves to a later hour and UNTIL stayed where it was, the last occurrence
        // could fall behind it and be lost. Four are expected, on 6, 13, 20 and 27 January, so the
        // limit has to move along.
        store.saveEvent(first, SystemCalendarStore::Span::futureEvents);
        const QList<SystemEvent> events
            = SystemCalendarStore(m_root).events(utc(2025, 1, 1), utc(2025, 3, 1));
        QCOMPARE(events.size(), 4);
        QCOMPARE(events.last().startDate, berlin(2025, 1, 27, 10));
    }

    void removal_data()
    {
        // The three lines a, b and c below are the occurrences 0, 1 and 2. The span travels
        // through the table as an int and is cast back in the test.
        QTest::addColumn<int>("occurrence"); // index in January, -1 for the series
        QTest::addColumn<int>("span");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<bool>("fileKept");
        const QString a = u"2025-01-06T10:00:00+01:00 2025-01-06T11:00:00+01:00 Review"_qs;
        const QString b = u"2025-01-14T14:00:00+01:00 2025-01-14T15:30:00+01:00 Review (moved)"_qs;
        const QString c = u"2025-01-20T10:00:00+01:00 2025-01-20T11:00:00+01:00 Review"_qs;
        const int thisEvent = int(SystemCalendarStore::Span::thisEvent);
        const int future = int(SystemCalendarStore::Span::futureEvents);
        QTest::newRow("first occurrence only") << 0 << thisEvent << QStringList {b, c} << true;
        QTest::newRow("changed occurrence only") << 1 << thisEvent << QStringList {a, c} << true;
        QTest::newRow("last occurrence only") << 2 << thisEvent << QStringList {a, b} << true;
        // The second occurrence and the ones after it go. The second is the changed one, so its
        // own VEVENT has to go as well and not only the part the rule gives.
        QTest::newRow("from the second on") << 1 << future << QStringList {a} << true;
        // Nothing is left of a series that ends before its first occurrence, so the file itself is
        // removed.
        QTest::newRow("from the first on") << 0 << future << QStringList {} << false;
        QTest::newRow("the series") << -1 << thisEvent << QStringList {} << false;
    }

    void removal()
    {
        QFETCH(int, occurrence);
        QFETCH(int, span);
        QFETCH(QStringList, remaining);
        QFETCH(bool, fileKept);
        QDir().mkpath(calendarFolder());
        const QString path = calendarFolder() + u"/override.ics"_qs;
        QVERIFY(QFile::copy(QFINDTESTDATA("../fixtures/recurrence/override.ics"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        SystemCalendarStore store(m_root);
        const QList<SystemEvent> events = store.events(utc(2025, 1, 1), utc(2025, 2, 1));
        QCOMPARE(events.size(), 3);
        // With -1 the target is the series as event() returns it. The span then says thisEvent,
        // yet the whole series goes, because what was passed in is not one of its occurrences.
        const SystemEvent target
            = occurrence < 0 ? *store.event(u"override@example.com"_qs) : events[occurrence];
        store.removeEvent(target, SystemCalendarStore::Span(span));

        QCOMPARE(QFileInfo::exists(path), fileKept);
        SystemCalendarStore reader(m_root);
        QStringList lines;
        for (const SystemEvent &event : reader.events(utc(2025, 1, 1), utc(2025, 2, 1)))
            lines.append(describe(event));
        QCOMPARE(lines, remaining);
        // What stays must still parse without errors, which the lines above would not show.
        if (fileKept)
            QCOMPARE(icalcomponent_count_errors(ParsedFile(readAll(path)).root), 0);
    }

    void removingAnUnknownEventFails()
    {
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        SystemEvent missing;
        missing.identifier = u"nobody"_qs;
        try {
            // The kind tells a caller that the event is not there, apart from access or file
            // errors.
            store.removeEvent(missing);
            QFAIL("no error");
        } catch (const SystemCalendarError &error) {
            QCOMPARE(error.kind(), SystemCalendarError::Kind::notFound);
        }
    }

    void unparseableFilesAreSkippedAndKept()
    {
        const QByteArray garbage = "this is not a calendar\nBEGIN:VEVENT\nno end\n";
        const QString broken = calendarFolder() + u"/broken.ics"_qs;
        writeAll(broken, garbage);
        // Proper iCalendar, but the event has no start and so no place in a calendar. The file is
        // passed over with the same warning as one that does not parse.
        const QByteArray noStart
            = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:nostart\r\n"
              "SUMMARY:No start\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const QString startless = calendarFolder() + u"/nostart.ics"_qs;
        writeAll(startless, noStart);
        QDir().mkpath(calendarFolder());
        QVERIFY(QFile::copy(QFINDTESTDATA("../fixtures/recurrence/weekly-count.ics"),
            calendarFolder() + u"/weekly-count.ics"_qs));

        SystemCalendarStore store(m_root);
        // Announced before the query that logs them. Each call covers one message, and a message
        // that never comes fails the test, so this also proves that the warnings are given.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"cannot be parsed.*broken\\.ics"_qs));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(u"cannot be parsed.*nostart\\.ics"_qs));
        // Three occurrences from weekly-count.ics: the two bad files beside it do not stop the
        // query.
        QCOMPARE(store.events(utc(2025, 1, 1), utc(2025, 2, 1)).size(), 3);
        // Once per file: a second query logs nothing more (an extra line would fail the test).
        QCOMPARE(store.events(utc(2025, 1, 1), utc(2025, 2, 1)).size(), 3);
        // Leaving the file out holds for lookups by UID as well, not just for ranges.
        QVERIFY(!store.event(u"nostart"_qs));

        // An event whose file name would be the broken file's gets another name.
        SystemEvent event;
        event.identifier = u"broken"_qs;
        event.title = u"New"_qs;
        event.startDate = utc(2025, 1, 2, 9);
        event.endDate = utc(2025, 1, 2, 10);
        // broken.ics is taken by a file the store cannot read and must not replace, so the new
        // event goes to broken-2.ics. Its UID stays "broken", as the lookup below shows.
        store.saveEvent(event);
        QCOMPARE(readAll(broken), garbage);
        QCOMPARE(readAll(startless), noStart);
        QVERIFY(QFileInfo::exists(calendarFolder() + u"/broken-2.ics"_qs));
        QCOMPARE(store.event(u"broken"_qs)->title, u"New"_qs);
    }

    void fileNamesComeFromSanitisedIdentifiers_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::newRow("path climbing") << u"../../outside"_qs;
        QTest::newRow("slashes") << u"a/b\\c"_qs;
        QTest::newRow("hidden") << u".hidden"_qs;
        QTest::newRow("spaces and hash") << u"my event #1"_qs;
    }

    void fileNamesComeFromSanitisedIdentifiers()
    {
        QFETCH(QString, uid);
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        SystemEvent event;
        event.identifier = uid;
        event.title = u"Odd"_qs;
        event.startDate = utc(2025, 1, 2, 9);
        event.endDate = utc(2025, 1, 2, 10);
        store.saveEvent(event);
        const QStringList files = QDir(calendarFolder()).entryList({u"*.ics"_qs}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // A name with a leading dot would be hidden, and the store's own temporaries begin with
        // one.
        QVERIFY(!files[0].startsWith(u'.'));
        QVERIFY(!files[0].contains(u'/') && !files[0].contains(u'\\'));
        // A name that climbed one level would have put a file straight into the root, where only
        // calendar folders belong.
        QCOMPARE(QDir(m_root).entryList(QDir::Files).size(), 0);
        // Only the file name is changed. The identifier inside the file stays as given, and that
        // is how the event is found again.
        QCOMPARE(SystemCalendarStore(m_root).event(uid)->identifier, uid);
    }

    void otherProgramsChangesAreSeen()
    {
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        // The folder is read once while it is empty, so the files that follow must be noticed by a
        // store that already has an answer.
        QVERIFY(store.events(utc(2025, 1, 1), utc(2025, 2, 1)).isEmpty());
        QVERIFY(QFile::copy(QFINDTESTDATA("../fixtures/recurrence/weekly-count.ics"),
            calendarFolder() + u"/lesson.ics"_qs));
        QCOMPARE(store.events(utc(2025, 1, 1), utc(2025, 2, 1)).size(), 3);
        // Rewritten in place by another program, same size, within the same second.
        const QString lesson = calendarFolder() + u"/lesson.ics"_qs;
        QFile::setPermissions(lesson, QFile::ReadOwner | QFile::WriteOwner);
        QByteArray text = readAll(lesson);
        text.replace("SUMMARY:Lesson", "SUMMARY:Lecture").replace("COUNT=3", "COUNT=2");
        {
            QFile file(lesson);
            // ReadWrite does not cut the file short: the same file is written over from its
            // beginning. The new text is no shorter than the old one, so nothing of the old is
            // left at the end.
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(text);
        }
        // Asks through the overload that takes Date values. COUNT=2 now gives two occurrences
        // instead of three.
        const QList<SystemEvent> changed = store.events(
            Date::fromDateTime(utc(2025, 1, 1)), Date::fromDateTime(utc(2025, 2, 1)));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed[0].title, u"Lecture"_qs);
        QVERIFY(QFile::remove(calendarFolder() + u"/lesson.ics"_qs));
        QVERIFY(store.events(utc(2025, 1, 1), utc(2025, 2, 1)).isEmpty());
        // With the file gone, the lookup by UID must forget the event as the range query does.
        QVERIFY(!store.event(u"weekly-count@example.com"_qs));
    }

    // A warm store takes in changes file by file; what it answers is what a store reading the
    // folder anew answers, order included (equal starts in other files, a series, moves to
    // earlier and later, a file removed, a store's own save).
    void changesTakenInFileByFileAnswerAsAFreshRead()
    {
        // Makes a file with one event that ends at 23:59 on its first day: the first 9 characters
        // of 20250110T090000Z are "20250110T", and 235900Z is put behind them.
        const auto single = [](const QByteArray &uid, const QByteArray &start, const QByteArray &title) {
            return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid
                + "\r\nDTSTAMP:20250101T000000Z\r\nDTSTART:" + start + "\r\nDTEND:" + start.left(9)
                + "235900Z\r\nSUMMARY:" + title + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        };
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        const QDateTime from = utc(2025, 1, 1);
        const QDateTime to = utc(2025, 2, 1);
        const auto describeAll = [](const QList<SystemEvent> &events) {
            QStringList lines;
            for (const SystemEvent &event : events)
                lines.append(describe(event));
            return lines;
        };
        // The warm store answers first and a new one after it, over the same files. A failed
        // comparison returns from the lambda alone, so later steps still run and may report more
        // than one difference.
        const auto sameAsFresh = [&] {
            const QStringList warm = describeAll(store.events(from, to));
            QCOMPARE(warm, describeAll(SystemCalendarStore(m_root).events(from, to)));
        };
        // Two files with the same start, so the order between them cannot come from the times.
        writeAll(calendarFolder() + u"/b.ics"_qs, single("b", "20250110T090000Z", "B"));
        writeAll(calendarFolder() + u"/d.ics"_qs, single("d", "20250110T090000Z", "D"));
        QVERIFY(QFile::copy(QFINDTESTDATA("../fixtures/recurrence/weekly-count.ics"),
            calendarFolder() + u"/lesson.ics"_qs));
        sameAsFresh();

        // Same start as B and D, between them by name; then moved before and after them.
        writeAll(calendarFolder() + u"/c.ics"_qs, single("c", "20250110T090000Z", "C"));
        sameAsFresh();
        writeAll(calendarFolder() + u"/c.ics"_qs, single("c", "20250103T090000Z", "C earlier"));
        sameAsFresh();
        // The first file by name gets a late start. The start must count before the name, or A
        // would be listed at the front.
        writeAll(calendarFolder() + u"/a.ics"_qs, single("a", "20250120T090000Z", "A later"));
        writeAll(calendarFolder() + u"/c.ics"_qs, single("c", "20250125T090000Z", "C later"));
        sameAsFresh();
        QVERIFY(QFile::remove(calendarFolder() + u"/d.ics"_qs));
        sameAsFresh();
        // Out of the range, and back.
        writeAll(calendarFolder() + u"/b.ics"_qs, single("b", "20250310T090000Z", "B in March"));
        sameAsFresh();
        writeAll(calendarFolder() + u"/b.ics"_qs, single("b", "20250110T090000Z", "B again"));
        sameAsFresh();
        // The store's own save, and its removal.
        SystemEvent made;
        made.title = u"Made here"_qs;
        made.startDate = utc(2025, 1, 10, 9);
        made.endDate = utc(2025, 1, 10, 10);
        store.saveEvent(made);
        sameAsFresh();
        // A, B again, C later and Made here are one each, and the weekly lesson adds three: seven.
        // D was removed above.
        QCOMPARE(store.events(from, to).size(), 7);
        // Uses the object saveEvent() filled in, which names the event and its calendar.
        store.removeEvent(made);
        sameAsFresh();
    }

    void temporariesOfKilledWritersAreClearedAway()
    {
        QProcess finished;
        // A child that has ended and been waited for gives the number of a process that no longer
        // runs.
        finished.start(u"sleep"_qs, {u"0"_qs});
        QVERIFY(finished.waitForStarted());
        const qint64 deadPid = finished.processId();
        QVERIFY(finished.waitForFinished());
        QVERIFY(SystemCalendarStore(m_root).requestAccess());
        SystemEvent event;
        event.title = u"Kept"_qs;
        event.startDate = utc(2025, 3, 10, 9);
        event.endDate = utc(2025, 3, 10, 10);
        SystemCalendarStore(m_root).saveEvent(event);

        // The pattern of the store's temporaries: a dot, the final name, ".tmp-", the number of
        // the writing process and a random ending. The number is what tells a leftover from a file
        // still being written.
        const QString ofDeadWriter = u".%1.ics.tmp-%2-aB3dE9"_qs.arg(event.identifier).arg(deadPid);
        // pid 1 runs as long as the system does: its writer may still be about to rename.
        const QString ofLiveWriter = u".%1.ics.tmp-1-aB3dE9"_qs.arg(event.identifier);
        // No leading dot and no process number: it does not match the store's pattern, so it is
        // not the store's to delete.
        const QString ofOtherProgram = event.identifier + u".ics.aB3dE9"_qs;
        for (const QString &name : {ofDeadWriter, ofLiveWriter, ofOtherProgram})
            writeAll(calendarFolder() + u'/' + name, "BEGIN:VCALENDAR\r\n");

        SystemCalendarStore store(m_root);
        // A query on a new store is enough to clear up; no save is needed. The temporaries do not
        // count as events either, and one event is found.
        QCOMPARE(store.events(utc(2025, 3, 10), utc(2025, 3, 11)).size(), 1);
        QStringList kept {ofLiveWriter, u"displayname"_qs, event.identifier + u".ics"_qs, ofOtherProgram};
        kept.sort();
        // Hidden files must be listed, as the temporaries start with a dot. Both lists are sorted
        // the same way, because the order of a folder listing is not that of the strings.
        QStringList left = QDir(calendarFolder()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, kept);
    }

    void eventsOutsideEarlierQueriesAreStillFound_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<QDateTime>("expectedStart");
        // 23:00 to 00:30 in Berlin in summer, which is 21:00 to 22:30 UTC on 10 June: over
        // midnight by the wall clock but within one day in UTC.
        QTest::newRow("zoned") << QByteArray("DTSTART;TZID=Europe/Berlin:20250610T230000")
                               << QByteArray("DTEND;TZID=Europe/Berlin:20250611T003000")
                               << berlin(2025, 6, 10, 23);
        QTest::newRow("utc") << QByteArray("DTSTART:20250610T210000Z")
                             << QByteArray("DTEND:20250610T220000Z") << utc(2025, 6, 10, 21);
        // A date without an end lasts that one day. The row leaves the DTEND line out altogether.
        QTest::newRow("date without end")
            << QByteArray("DTSTART;VALUE=DATE:20250610") << QByteArray()
            << QDateTime(QDate(2025, 6, 10), QTime(0, 0), Qt::LocalTime);
        // Property names in iCalendar may be written in either case, so a look at the raw text for
        // DTSTART alone would miss these.
        QTest::newRow("lower-case names")
            << QByteArray("dtstart:20250610T210000Z") << QByteArray("dtend:20250610T220000Z")
            << utc(2025, 6, 10, 21);
    }

    void eventsOutsideEarlierQueriesAreStillFound()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, end);
        QFETCH(QDateTime, expectedStart);
        QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:june\r\nDTSTAMP:20250101T000000Z\r\n";
        text += start + "\r\n";
        if (!end.isEmpty())
            text += end + "\r\n";
        text += "SUMMARY:June\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        writeAll(calendarFolder() + u"/june.ics"_qs, text);
        SystemCalendarStore store(m_root);
        // Asks first for ranges that do not touch the event. A store that put the file aside
        // because of them must still find the event when June is asked for.
        QVERIFY(store.events(utc(2025, 1, 1), utc(2025, 2, 1)).isEmpty());
        // Starts at noon on the day after the event, so an estimate of its dates from the raw text
        // may be generous but the answer must be exact.
        QVERIFY(store.events(utc(2025, 6, 11, 12), utc(2025, 6, 12)).isEmpty());
        const QList<SystemEvent> june = store.events(utc(2025, 6, 1), utc(2025, 7, 1));
        QCOMPARE(june.size(), 1);
        QCOMPARE(june[0].startDate, expectedStart);
        SystemCalendarStore other(m_root);
        QVERIFY(other.events(utc(2025, 1, 1), utc(2025, 2, 1)).isEmpty());
        // The same for a lookup by UID, on a store that has so far only answered for January.
        const std::optional<SystemEvent> found = other.event(u"june"_qs);
        QVERIFY(found);
        QCOMPARE(found->startDate, expectedStart);
    }

    void invalidEventsAreRefused_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("rule");
        QTest::newRow("end before start") << utc(2025, 1, 2, 10) << utc(2025, 1, 2, 9) << QString();
        // A default QDateTime is invalid, which stands for an event whose start was never set.
        QTest::newRow("no start") << QDateTime() << utc(2025, 1, 2, 9) << QString();
        QTest::newRow("unreadable rule")
            << utc(2025, 1, 2, 9) << utc(2025, 1, 2, 10) << u"RRULE:EVERY=SOMETIMES"_qs;
    }

    void invalidEventsAreRefused()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, rule);
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        SystemEvent event;
        event.title = u"Bad"_qs;
        event.startDate = start;
        event.endDate = end;
        event.recurrenceRule = rule;
        try {
            store.saveEvent(event);
            QFAIL("no error");
        } catch (const SystemCalendarError &error) {
            QCOMPARE(error.kind(), SystemCalendarError::Kind::invalidEvent);
        }
        // All three kinds of bad event are refused before a file is made.
        QVERIFY(QDir(calendarFolder()).entryList({u"*.ics"_qs}, QDir::Files).isEmpty());
    }

    void accessIsRefusedWhenTheFolderCannotBeMade()
    {
        // A plain file where a parent folder would have to be. This makes creating the folder fail
        // for the superuser too, which taking away permissions would not.
        writeAll(m_root + u"/not-a-folder"_qs, "plain file");
        SystemCalendarStore store(m_root + u"/not-a-folder/calendars"_qs);
        // Asking for access answers false, while a query that needs the folder throws
        // accessDenied.
        QVERIFY(!store.requestAccess());
        try {
            store.events(utc(2025, 1, 1), utc(2025, 2, 1));
            QFAIL("no error");
        } catch (const SystemCalendarError &error) {
            QCOMPARE(error.kind(), SystemCalendarError::Kind::accessDenied);
        }
    }

    void removingOneEventOfASharedFileKeepsTheOthers()
    {
        const QByteArray twoEvents = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                                     "BEGIN:VEVENT\r\nUID:first\r\nDTSTAMP:20250101T000000Z\r\n"
                                     "DTSTART:20250102T090000Z\r\nDTEND:20250102T100000Z\r\n"
                                     "SUMMARY:First\r\nEND:VEVENT\r\n"
                                     "BEGIN:VEVENT\r\nUID:second\r\nDTSTAMP:20250101T000000Z\r\n"
                                     "DTSTART:20250103T090000Z\r\nDTEND:20250103T100000Z\r\n"
                                     "SUMMARY:Second\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const QString path = calendarFolder() + u"/export.ics"_qs;
        writeAll(path, twoEvents);
        SystemCalendarStore store(m_root);
        const std::optional<SystemEvent> first = store.event(u"first"_qs);
        QVERIFY(first);
        // Cuts one VEVENT out of the file. The file may go only when no event is left in it, and
        // here the second one is.
        store.removeEvent(*first);
        QVERIFY(QFileInfo::exists(path));
        const QByteArray left = readAll(path);
        QVERIFY(left.contains("UID:second"));
        QVERIFY(!left.contains("UID:first"));
        QVERIFY(!SystemCalendarStore(m_root).event(u"first"_qs));
    }

    void fileWithSeveralCalendarsIsNeverRewritten()
    {
        const QByteArray one = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                               "BEGIN:VEVENT\r\nUID:twice\r\nDTSTAMP:20250101T000000Z\r\n"
                               "DTSTART:20250102T090000Z\r\nSUMMARY:A\r\nEND:VEVENT\r\n"
                               "END:VCALENDAR\r\n";
        const QString path = calendarFolder() + u"/twice.ics"_qs;
        writeAll(path, one + one);
        SystemCalendarStore store(m_root);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"more than one VCALENDAR"_qs));
        // The file is passed over as a whole, so its events cannot be found, and what cannot be
        // found cannot be saved over. A rewrite might otherwise keep one of the two calendars and
        // lose the other.
        QVERIFY(!store.event(u"twice"_qs));
        QCOMPARE(readAll(path), one + one);
    }

    void movingToAnotherCalendar()
    {
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        const SystemCalendar work = store.createCalendar(u"Work"_qs, u"#00AA00"_qs);
        QCOMPARE(work.colorHex, u"#00aa00"_qs);
        SystemEvent event;
        event.title = u"Move me"_qs;
        event.startDate = utc(2025, 1, 2, 9);
        event.endDate = utc(2025, 1, 2, 10);
        // A calendar that does not exist is no error: the event goes to the default calendar, and
        // its calendarIdentifier is corrected to say so.
        event.calendarIdentifier = u"no-such-calendar#google"_qs;
        store.saveEvent(event);
        QCOMPARE(event.calendarIdentifier, u"personal"_qs);
        event.calendarIdentifier = work.identifier;
        // The same event with another calendar is a move. The file in the old folder has to go, or
        // the event would show up twice.
        store.saveEvent(event);
        QVERIFY(QDir(calendarFolder()).entryList({u"*.ics"_qs}, QDir::Files).isEmpty());
        SystemCalendarStore reader(m_root);
        QCOMPARE(reader.event(event.identifier)->calendarIdentifier, work.identifier);
        QCOMPARE(reader.events(utc(2025, 1, 1), utc(2025, 2, 1)).size(), 1);
    }

    // Files as other programs and servers write them, and hostile input.

    void oneUidInTwoCalendarsStaysTwoEvents()
    {
        const QString personal = install(u"invitation-in-two-calendars.ics"_qs);
        const QString work = install(u"invitation-in-two-calendars.ics"_qs, u"work"_qs);
        SystemCalendarStore store(m_root);
        const QList<SystemEvent> events = store.events(utc(2025, 3, 1), utc(2025, 4, 1));
        QCOMPARE(events.size(), 2);
        // Both copies have the same UID, so the calendar is needed to tell them apart, which is
        // why event() can also be asked with a calendar first.
        QVERIFY(events[0].calendarIdentifier != events[1].calendarIdentifier);

        std::optional<SystemEvent> inWork
            = store.event(u"work"_qs, u"invitation-42@example.org"_qs);
        QVERIFY(inWork);
        QCOMPARE(inWork->calendarIdentifier, u"work"_qs);
        inWork->title = u"Project review (moved room)"_qs;
        // The event read from work carries its calendar, so the save goes to that copy and not to
        // the first file with this UID.
        store.saveEvent(*inWork);

        // The other calendar's copy is untouched, and each folder still holds one file.
        QCOMPARE(readAll(personal), fixture(u"invitation-in-two-calendars.ics"_qs));
        QVERIFY(readAll(work).contains("SUMMARY:Project review (moved room)"));
        QCOMPARE(QDir(folder()).entryList({u"*.ics"_qs}, QDir::Files).size(), 1);
        QCOMPARE(QDir(folder(u"work"_qs)).entryList({u"*.ics"_qs}, QDir::Files).size(), 1);
        SystemCalendarStore reader(m_root);
        QCOMPARE(reader.event(u"personal"_qs, u"invitation-42@example.org"_qs)->title,
            u"Project review"_qs);
        QCOMPARE(reader.event(u"work"_qs, u"invitation-42@example.org"_qs)->title,
            u"Project review (moved room)"_qs);

        // Removing one copy keeps the other.
        reader.removeEvent(*reader.event(u"work"_qs, u"invitation-42@example.org"_qs));
        QVERIFY(!QFileInfo::exists(work));
        QCOMPARE(readAll(personal), fixture(u"invitation-in-two-calendars.ics"_qs));
    }

    void everyEventOfAFileIsReadAndAnEditKeepsTheOthers()
    {
        const QString path = install(u"several-events.ics"_qs);
        SystemCalendarStore store(m_root);
        QCOMPARE(described(store.events(utc(2025, 1, 1), utc(2025, 6, 1))),
            QStringList({u"2025-01-01 New Year"_qs, u"2025-01-06 Epiphany"_qs,
                u"2025-05-01 Labour Day"_qs}));

        std::optional<SystemEvent> epiphany = store.event(u"holiday-epiphany@example.org"_qs);
        QVERIFY(epiphany);
        epiphany->title = u"Three Kings"_qs;
        store.saveEvent(*epiphany);

        const QByteArray original = fixture(u"several-events.ics"_qs);
        const QByteArray written = readAll(path);
        // The neighbours are compared as text, so the save may not reformat, reorder or refold
        // events it did not change.
        QCOMPARE(eventText(written, "holiday-newyear@example.org"),
            eventText(original, "holiday-newyear@example.org"));
        QCOMPARE(eventText(written, "holiday-labour@example.org"),
            eventText(original, "holiday-labour@example.org"));
        // A property of the calendar itself, outside any event, is kept too.
        QVERIFY(written.contains("X-WR-CALNAME:Holidays"));
        QCOMPARE(described(SystemCalendarStore(m_root).events(utc(2025, 1, 1), utc(2025, 6, 1))),
            QStringList({u"2025-01-01 New Year"_qs, u"2025-01-06 Three Kings"_qs,
                u"2025-05-01 Labour Day"_qs}));
        // The edited event stays in the shared file and does not move to one of its own.
        QCOMPARE(QDir(folder()).entryList({u"*.ics"_qs}, QDir::Files).size(), 1);
    }

    void unreadablePropertiesSurviveASave()
    {
        const QString path = install(u"unreadable-properties.ics"_qs);
        SystemCalendarStore store(m_root);
        std::optional<SystemEvent> event = store.event(u"edited@example.org"_qs);
        QVERIFY(event);
        event->title = u"Edited"_qs;
        event->startDate = utc(2025, 3, 10, 11);
        event->endDate = utc(2025, 3, 10, 12);
        store.saveEvent(*event);

        const QByteArray written = readAll(path);
        // libical puts X-LIC-ERROR properties into its tree for values it cannot read. They must
        // not reach the file, where other programs would see them.
        QVERIFY2(!written.contains("X-LIC-ERROR"), written.constData());
        // Values that do not fit their properties, such as a word where PRIORITY wants a number,
        // next to a property the store does not know. They cannot be held as fields, so they have
        // to be carried over as text.
        for (const QByteArray &line : {QByteArray("PRIORITY:high\r\n"),
                 QByteArray("GEO:somewhere;else\r\n"), QByteArray("PRIORITY:urgent\r\n"),
                 QByteArray("X-CUSTOM;X-PARAM=a,b:kept\\, as it is\r\n")})
            QVERIFY2(written.contains(line), line.constData());
        QCOMPARE(eventText(written, "untouched@example.org"),
            eventText(fixture(u"unreadable-properties.ics"_qs), "untouched@example.org"));
        QVERIFY(written.contains("SUMMARY:Edited"));
        QVERIFY(written.contains("DTSTART:20250310T110000Z"));
    }

    void anOccurrenceWithoutItsSeriesIsShown()
    {
        const QString path = install(u"override-without-series.ics"_qs);
        SystemCalendarStore store(m_root);
        const QList<SystemEvent> events = store.events(utc(2025, 3, 1), utc(2025, 4, 1));
        // Shown at its own time, 14:00 UTC, even though the file has no series it could belong to.
        QCOMPARE(described(events),
            QStringList({u"2025-03-12T14:00:00Z 2025-03-12T15:00:00Z Weekly sync (this week only)"_qs}));
        QCOMPARE(events[0].identifier, u"someone-elses-series@example.org"_qs);

        SystemEvent changed = events[0];
        changed.title = u"Weekly sync (moved)"_qs;
        store.saveEvent(changed);
        const QByteArray written = readAll(path);
        // 13:00 is the start the series would have given. It must stay in the file, or the event
        // would turn from a changed occurrence into one of its own.
        QVERIFY(written.contains("RECURRENCE-ID:20250312T130000Z"));
        QVERIFY(written.contains("SUMMARY:Weekly sync (moved)"));
        QCOMPARE(SystemCalendarStore(m_root).events(utc(2025, 3, 1), utc(2025, 4, 1)).size(), 1);
        store.removeEvent(changed);
        // The occurrence was all the file held, so removing it removes the file.
        QVERIFY(!QFileInfo::exists(path));
    }

    void aTitleEditKeepsParametersOfUnchangedTexts()
    {
        const QString path = install(u"parameters-with-commas.ics"_qs);
        SystemCalendarStore store(m_root);
        std::optional<SystemEvent> event = store.event(u"parameters@example.org"_qs);
        QVERIFY(event);
        // The escapes \n and \, of the file are undone in the fields, so the texts compare in
        // their plain form.
        QCOMPARE(event->notes, u"Erste Zeile\nzweite Zeile, mit Komma"_qs);
        QCOMPARE(event->location, u"Raum 1, Haus 2"_qs);
        event->title = u"New title"_qs;
        store.saveEvent(*event);
        const QByteArray written = readAll(path);
        // These two texts were not edited, so their lines keep the LANGUAGE and ALTREP parameters,
        // which the store has no fields for. Writing them anew from the fields would drop both.
        QVERIFY(written.contains("DESCRIPTION;LANGUAGE=de:Erste Zeile\\nzweite Zeile\\, mit Komma\r\n"));
        QVERIFY(written.contains("LOCATION;ALTREP=\"http://example.org/room\":Raum 1\\, Haus 2\r\n"));
        QVERIFY(written.contains("SUMMARY:New title"));
    }

    void extraDates_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("expected");
        // No start appears twice, although one of the extra dates repeats a start of the rule; 8
        // January is an extra date of its own.
        QTest::newRow("an RDATE on a start the rule gives is one occurrence")
            << u"rdate-duplicates.ics"_qs
            << QStringList({u"2025-01-06T09:00:00Z 2025-01-06T10:00:00Z Standup"_qs,
                   u"2025-01-08T09:00:00Z 2025-01-08T10:00:00Z Standup"_qs,
                   u"2025-01-13T09:00:00Z 2025-01-13T10:00:00Z Standup"_qs,
                   u"2025-01-20T09:00:00Z 2025-01-20T10:00:00Z Standup"_qs});
        // The event lasts an hour. The period on 8 January runs for three and the one on 10
        // January for half an hour, so each brings its own length.
        QTest::newRow("a PERIOD keeps its own end or duration")
            << u"rdate-period.ics"_qs
            << QStringList({u"2025-01-06T09:00:00Z 2025-01-06T10:00:00Z Workshop"_qs,
                   u"2025-01-08T09:00:00Z 2025-01-08T12:00:00Z Workshop"_qs,
                   u"2025-01-10T09:00:00Z 2025-01-10T09:30:00Z Workshop"_qs});
    }

    void extraDates()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, expected);
        install(fixture);
        SystemCalendarStore store(m_root);
        QCOMPARE(described(store.events(utc(2025, 1, 1), utc(2025, 2, 1))), expected);
    }

    void aSeriesThatNeverOccursIsLoggedOnce()
    {
        install(u"series-never-occurs.ics"_qs);
        SystemCalendarStore store(m_root);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"never@example.org.*never occurs"_qs));
        // The line above takes in one such message, and any further one fails the test. The two
        // queries ask for different ranges, so the warning must be remembered per series and not
        // per range.
        QTest::failOnWarning(QRegularExpression(u"never occurs"_qs));
        QVERIFY(store.events(utc(2025, 3, 1), utc(2025, 4, 1)).isEmpty());
        QVERIFY(store.events(utc(2025, 1, 1), utc(2026, 1, 1)).isEmpty());
        // A series without occurrences is still an event that can be found, and so edited or
        // deleted.
        QVERIFY(store.event(u"never@example.org"_qs));
    }

    void rscaleKeepsItsCase()
    {
        const QString path = install(u"rscale-case.ics"_qs);
        SystemCalendarStore store(m_root);
        std::optional<SystemEvent> event = store.event(u"rscale@example.org"_qs);
        QVERIFY(event);
        QCOMPARE(event->recurrenceRule, u"RRULE:RSCALE=gregorian;FREQ=YEARLY"_qs);
        event->title = u"Wedding anniversary"_qs;
        store.saveEvent(*event);
        // The value stays in lower case, as the file had it. A rule that was parsed and printed
        // again could come out spelled differently.
        QVERIFY(readAll(path).contains("RRULE:RSCALE=gregorian;FREQ=YEARLY\r\n"));
        // A yearly rule with RSCALE also has to expand: one occurrence is expected in March 2026.
        QCOMPARE(SystemCalendarStore(m_root).events(utc(2026, 3, 1), utc(2026, 4, 1)).size(), 1);
    }

    void aBareEventIsRead()
    {
        const QString path = install(u"bare-vevent.ics"_qs);
        SystemCalendarStore store(m_root);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"without VCALENDAR.*bare-vevent"_qs));
        QCOMPARE(described(store.events(utc(2025, 3, 1), utc(2025, 4, 1))),
            QStringList({u"2025-03-10T09:00:00Z 2025-03-10T10:00:00Z Bare event"_qs}));
        std::optional<SystemEvent> event = store.event(u"bare@example.org"_qs);
        QVERIFY(event);
        event->title = u"Still bare"_qs;
        store.saveEvent(*event);
        const QByteArray written = readAll(path);
        // The edit keeps the form of the file: it still begins with the event, and no VCALENDAR is
        // put around it.
        QVERIFY(written.startsWith("BEGIN:VEVENT"));
        QVERIFY(written.contains("SUMMARY:Still bare"));
    }

    void zoneRulesFinerThanMonthlyAreRefused()
    {
        install(u"zone-rule-every-minute.ics"_qs);
        SystemCalendarStore store(m_root);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Refusing the time zone.*Every Minute"_qs));
        const QList<SystemEvent> events = store.events(utc(2025, 3, 9), utc(2025, 3, 12));
        // Refusing the zone does not cost the event: it is shown with the wall-clock time from the
        // file.
        QCOMPARE(events.size(), 1);
        // Read as local time, which is what a time without a usable zone means.
        QCOMPARE(events[0].startDate.timeSpec(), Qt::LocalTime);
        QCOMPARE(events[0].startDate.time(), QTime(9, 0));
    }

    // A damaged line in a zone block ends the block where the next event or the calendar
    // begins or ends, so no damaged block makes libical expand a rule it would have refused.
    void zoneBlocksCutShortAreJudgedToo_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // The fixture as it is, since an empty "from" means no replacement. The other rows start
        // from this same text and damage it in another way.
        QTest::newRow("END cut to 9TIMEZONE") << QByteArray() << QByteArray();
        QTest::newRow("END cut to VE") << QByteArray("END:9TIMEZONE") << QByteArray("END:VE");
        QTest::newRow("no END") << QByteArray("END:9TIMEZONE\r\n") << QByteArray();
        QTest::newRow("damaged BEGIN") << QByteArray("BEGIN:VTIMEZONE\r\n")
                                       << QByteArray("BEGIN:VTIMEZONE0\r\n");
    }

    void zoneBlocksCutShortAreJudgedToo()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray text = fixture(u"zone-every-minute-cut-short.ics"_qs);
        if (!from.isEmpty())
            text.replace(from, to);
        writeAll(folder() + u"/tick.ics"_qs, text);
        SystemCalendarStore store(m_root);
        // The warning names the zone, which shows that the cut-off block was recognised as a
        // zone's and judged before libical could use it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Refusing the time zone Tick"_qs));
        const QList<SystemEvent> events = store.events(utc(2025, 3, 9), utc(2025, 3, 12));
        QCOMPARE(events.size(), 1);
        // Start and end both fall back to local time and keep the clock times 9:00 and 10:00, so
        // the length of the event stays right as well.
        QCOMPARE(events[0].startDate.timeSpec(), Qt::LocalTime);
        QCOMPARE(events[0].startDate.time(), QTime(9, 0));
        QCOMPARE(events[0].endDate.time(), QTime(10, 0));
    }

    // Tovrela's own file in Europe/Berlin with one line of its zone block damaged: the event
    // reads right, so an edit must be written where it is read, or be refused.
    void editsOfAFileWithADamagedZoneBlockTake_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("no END:STANDARD") << QByteArray("END:STANDARD\r\n") << QByteArray();
        QTest::newRow("no END:DAYLIGHT") << QByteArray("END:DAYLIGHT\r\n") << QByteArray();
        QTest::newRow("END cut short") << QByteArray("END:VTIMEZONE") << QByteArray("END:9TIMEZONE");
        QTest::newRow("no END:VTIMEZONE") << QByteArray("END:VTIMEZONE\r\n") << QByteArray();
        QTest::newRow("damaged BEGIN")
            << QByteArray("BEGIN:VTIMEZONE\r\n") << QByteArray("BEGIN:VTIMEZONE0\r\n");
    }

    void editsOfAFileWithADamagedZoneBlockTake()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QVERIFY(SystemCalendarStore(m_root).requestAccess());
        SystemEvent made;
        made.title = u"Meeting"_qs;
        made.startDate = berlin(2025, 3, 10, 9);
        made.endDate = berlin(2025, 3, 10, 10);
        SystemCalendarStore(m_root).saveEvent(made);
        const QString path = calendarFolder() + u'/' + made.identifier + u".ics"_qs;
        QByteArray text = readAll(path);
        // The line to be damaged must be in the file. Without this check a change in what the
        // store writes would leave the test running on an undamaged file.
        QVERIFY(text.contains("BEGIN:VTIMEZONE") && text.contains(from));
        // Replaces the first match by its position. A replace by value would change each line that
        // matches.
        text.replace(text.indexOf(from), from.size(), to);
        writeAll(path, text);

        // The second round edits a file that the store has already written once with the damage
        // inside, which is where an error of the first save would show.
        for (const QString &title : {u"Moved"_qs, u"Moved again"_qs}) {
            SystemCalendarStore store(m_root);
            std::optional<SystemEvent> event = store.event(made.identifier);
            QVERIFY(event);
            QCOMPARE(event->startDate, berlin(2025, 3, 10, 9));
            event->title = title;
            event->startDate = event->startDate.addSecs(3600);
            event->endDate = event->endDate.addSecs(3600);
            store.saveEvent(*event);
            const std::optional<SystemEvent> reread = SystemCalendarStore(m_root).event(made.identifier);
            QVERIFY(reread);
            QCOMPARE(reread->title, title);
            // The edit must be found where the reader looks for it. A time written into a part of
            // the file that is not read would leave the old start here.
            QCOMPARE(reread->startDate, event->startDate);
            // One calendar end, no more and no fewer: the save has neither repeated nor swallowed
            // the end of the file around the damaged block.
            QCOMPARE(readAll(path).count("END:VCALENDAR"), 1);
            // Put back for the next round, so each edit starts from the same start.
            event->startDate = berlin(2025, 3, 10, 9);
            event->endDate = berlin(2025, 3, 10, 10);
            store.saveEvent(*event);
        }
        // The damage stays as the file has it: the store writes only what it changed.
        if (!to.isEmpty())
            QVERIFY(readAll(path).contains(to));
    }

    // RFC 5545 numbers weekdays within a month or a year only; finer rules with them match
    // nothing, and libical would search them for minutes.
    void numberedWeekdaysBelowMonthlyNeverMatch_data()
    {
        QTest::addColumn<QByteArray>("rule");
        // An empty rule keeps the one in the fixture, which is daily with a numbered Sunday.
        QTest::newRow("daily, as found") << QByteArray();
        QTest::newRow("weekly") << QByteArray("FREQ=WEEKLY;BYDAY=1SU");
        QTest::newRow("hourly") << QByteArray("FREQ=HOURLY;BYDAY=-1MO");
        QTest::newRow("minutely") << QByteArray("FREQ=MINUTELY;BYDAY=1SU");
        QTest::newRow("secondly") << QByteArray("FREQ=SECONDLY;BYDAY=2TU");
    }

    void numberedWeekdaysBelowMonthlyNeverMatch()
    {
        QFETCH(QByteArray, rule);
        QByteArray text = fixture(u"daily-rule-with-numbered-weekday.ics"_qs);
        // The text to replace must match the fixture's rule letter for letter; a change there has
        // to be made here too.
        if (!rule.isEmpty())
            text.replace("FREQ=DAILY;BYDAY=1SU;BYHOUR=1,2,3;BYMINUTE=1,2", rule);
        writeAll(folder() + u"/sunday.ics"_qs, text);
        SystemCalendarStore store(m_root);
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(u"rule of the series first-sunday-daily@example.org .*never match"_qs));
        const QList<SystemEvent> events = store.events(
            QDateTime(QDate(1997, 9, 1), QTime(0, 0)), QDateTime(QDate(1998, 1, 1), QTime(0, 0)));
        // The start counts as an occurrence even if the rule never matches, so four months give
        // one event, on 2 September at 9:00 by the local clock.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].startDate, QDateTime(QDate(1997, 9, 2), QTime(9, 0)));
    }

    // libical hands over a rule's RSCALE for its caller to free; a zone rule with one is read
    // at every refresh.
    void aZoneRuleWithRscaleIsRead()
    {
        install(u"zone-rule-with-rscale.ics"_qs);
        SystemCalendarStore store(m_root);
        QCOMPARE(described(store.events(utc(2025, 3, 9), utc(2025, 3, 12))),
            QStringList({u"2025-03-10T08:00:00Z 2025-03-10T09:00:00Z Other scale"_qs}));
    }

    void aKnownZoneUsesTheSystemZoneData()
    {
        install(u"known-zone-with-bad-block.ics"_qs);
        SystemCalendarStore store(m_root);
        const QList<SystemEvent> events = store.events(utc(2025, 3, 9), utc(2025, 3, 12));
        // 09:00 in Berlin in March is 08:00 UTC. The name is one the system knows, so the offset
        // comes from its data, whatever the block in the file says.
        QCOMPARE(described(events),
            QStringList({u"2025-03-10T08:00:00Z 2025-03-10T09:00:00Z Known zone"_qs}));
        QCOMPARE(events[0].timeZoneIdentifier(), u"Europe/Berlin"_qs);
    }

    void aHugeLineIsKeptButNotParsed()
    {
        QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:huge@example.org\r\nDTSTAMP:20250101T000000Z\r\n"
                          "DTSTART:20250310T090000Z\r\nDTEND:20250310T100000Z\r\n"
                          "RRULE:FREQ=WEEKLY;COUNT=2\r\nSUMMARY:Huge\r\n";
        // A single line of 5 << 20, that is 5,242,880, characters.
        const QByteArray huge = "ATTACH;VALUE=BINARY;ENCODING=BASE64:" + QByteArray(5 << 20, 'A')
            + "\r\n";
        text += huge + "END:VEVENT\r\nEND:VCALENDAR\r\n";
        const QString path = folder() + u"/huge.ics"_qs;
        writeAll(path, text);
        SystemCalendarStore store(m_root);
        // One warning is expected when the file is first read and another for the save, which has
        // to read it again.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Leaving out a line.*huge\\.ics"_qs));
        QCOMPARE(store.events(utc(2025, 3, 1), utc(2025, 4, 1)).size(), 2);
        std::optional<SystemEvent> event = store.event(u"huge@example.org"_qs);
        event->title = u"Still huge"_qs;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Leaving out a line.*huge\\.ics"_qs));
        store.saveEvent(*event);
        // The parser never sees the line, so the save has to bring it over from the old text. An
        // attachment must not be lost through a changed title.
        QVERIFY(readAll(path).contains(huge));
    }

    void everyMinuteSeriesAreBoundedPerQuery()
    {
        for (int i = 0; i < 10; ++i) {
            const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\n"
                                    "BEGIN:VEVENT\r\nUID:minutely-"
                + QByteArray::number(i)
                + "@example.org\r\nDTSTAMP:20250101T000000Z\r\n"
                  "DTSTART:20250101T000000Z\r\nDURATION:PT1M\r\nRRULE:FREQ=MINUTELY\r\n"
                  "SUMMARY:Tick\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
            writeAll(folder() + u"/minutely-%1.ics"_qs.arg(i), text);
        }
        SystemCalendarStore store(m_root);
        // One warning for each of the ten series, so the bound is kept per series and says which
        // one was cut.
        for (int i = 0; i < 10; ++i)
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(u"minutely-%1@example.org.*more occurrences"_qs.arg(i)));
        const QList<SystemEvent> month = store.events(utc(2025, 3, 1), utc(2025, 4, 1));
        QVERIFY(!month.isEmpty());
        // March has 31 * 24 * 60 = 44,640 minutes, far more than the 5000 occurrences a series may
        // give, so ten series stay within 50,000.
        QVERIFY(month.size() <= 10 * 5000);
        // Each series shows its first occurrences of the range, in order.
        QCOMPARE(month.first().startDate, utc(2025, 3, 1));
        // A week fits whole: 10 series of 7 * 24 * 60 occurrences would not, a day does.
        QCOMPARE(store.events(utc(2025, 3, 1), utc(2025, 3, 1, 1)).size(), 10 * 60);
    }

    void anotherProgramsChangeIsSeenAfterAQuietQuery()
    {
        const QString path = install(u"several-events.ics"_qs);
        SystemCalendarStore store(m_root);
        QCOMPARE(store.events(utc(2025, 1, 1), utc(2025, 6, 1)).size(), 3);
        // The same question again with nothing changed. A store may answer this one from memory,
        // and the change that follows must still be noticed.
        QCOMPARE(store.events(utc(2025, 1, 1), utc(2025, 6, 1)).size(), 3);
        QByteArray text = readAll(path);
        text.replace("SUMMARY:Epiphany", "SUMMARY:Epiphanias");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(text);
        }
        // The first call after the change is a lookup by UID, so that path has to look at the disk
        // as well and not only the range query.
        QCOMPARE(store.event(u"holiday-epiphany@example.org"_qs)->title, u"Epiphanias"_qs);
        writeAll(folder() + u"/other.ics"_qs, fixture(u"invitation-in-two-calendars.ics"_qs));
        // Three events of the old file and one of the new. When the old file is removed, that one
        // is left.
        QCOMPARE(store.events(utc(2025, 1, 1), utc(2025, 6, 1)).size(), 4);
        QVERIFY(QFile::remove(path));
        QCOMPARE(store.events(utc(2025, 1, 1), utc(2025, 6, 1)).size(), 1);
    }

    void summaryKeepsItsLanguageAndLeadingBlanks()
    {
        const QString path = folder() + u"/summary.ics"_qs;
        writeAll(path,
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\nBEGIN:VEVENT\r\n"
            "UID:summary@example.org\r\nDTSTAMP:20250101T000000Z\r\n"
            "DTSTART:20250310T090000Z\r\nDTEND:20250310T100000Z\r\n"
            "SUMMARY;LANGUAGE=de:  Eingerückt\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        SystemCalendarStore store(m_root);
        std::optional<SystemEvent> event = store.event(u"summary@example.org"_qs);
        QVERIFY(event);
        // The two blanks after the colon belong to the value and may not be trimmed.
        QCOMPARE(event->title, u"  Eingerückt"_qs);
        event->title = u" Neuer Titel"_qs;
        store.saveEvent(*event);
        // The title is new, yet its LANGUAGE parameter stays: an edit replaces the value of the
        // line and not the line as a whole.
        QVERIFY(readAll(path).contains("SUMMARY;LANGUAGE=de: Neuer Titel\r\n"));
        QCOMPARE(SystemCalendarStore(m_root).event(u"summary@example.org"_qs)->title,
            u" Neuer Titel"_qs);
    }

    // A file that ends in a bare name (no colon) must not be read past its end.
    void theQuickScanStopsAtTheEndOfTheText_data()
    {
        QTest::addColumn<QByteArray>("ending");
        // Each ending is a name the scan looks for, with no colon or value behind it.
        QTest::newRow("UID") << QByteArray("UID");
        QTest::newRow("UID and line feed") << QByteArray("UID\n");
        QTest::newRow("DTSTART") << QByteArray("DTSTART");
        QTest::newRow("BEGIN") << QByteArray("BEGIN");
    }

    void theQuickScanStopsAtTheEndOfTheText()
    {
        QFETCH(QByteArray, ending);
        const QByteArray text = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20250310T090000Z\r\n"
            + ending;
        // Exactly as long as its text: a read past the end is caught by the sanitizer build.
        const QByteArray exact(text.constData(), text.size());
        writeAll(folder() + u"/truncated.ics"_qs, exact);
        SystemCalendarStore store(m_root);
        // The file also lacks its END lines, so it is reported once and gives no events.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"truncated\\.ics"_qs));
        QVERIFY(store.events(utc(2025, 3, 1), utc(2025, 4, 1)).isEmpty());
    }

    // Files are read by other programs too: a new file and its temporary are the user's alone,
    // a rewritten file keeps its mode, every TZID has its VTIMEZONE, and lines added to a file
    // with bare line feeds use them as well.
    void filesAsOtherProgramsReadThem()
    {
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        SystemEvent event;
        event.title = u"Zoned"_qs;
        event.startDate = berlin(2025, 3, 10, 9);
        event.endDate = berlin(2025, 3, 10, 10);
        store.saveEvent(event);
        const QString path = folder() + u'/' + event.identifier + u".ics"_qs;
        // Nothing for group and others in a new file, whatever the umask says.
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions());
        // The event's file and displayname. A third entry would be a temporary left behind by the
        // save.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 2); // and displayname
        const QByteArray written = readAll(path);
        QVERIFY(written.contains("DTSTART;TZID=Europe/Berlin:20250310T090000"));
        QVERIFY(written.contains("BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"));
        // The zone has to come before the event that names it, for programs that read the file
        // from top to bottom.
        QVERIFY(written.indexOf("BEGIN:VTIMEZONE") < written.indexOf("BEGIN:VEVENT"));
        ParsedFile parsed(written);
        QVERIFY(parsed.root);
        // libical finds the zone by its TZID inside the file, so the block is one that another
        // reader can use.
        QVERIFY(icalcomponent_get_timezone(parsed.root, "Europe/Berlin"));

        const QString lf = folder() + u"/lf.ics"_qs;
        writeAll(lf,
            "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Example//EN\nBEGIN:VEVENT\n"
            "UID:lf@example.org\nDTSTAMP:20250101T000000Z\nDTSTART:20250310T090000Z\n"
            "DTEND:20250310T100000Z\nSUMMARY:Old\nEND:VEVENT\nEND:VCALENDAR\n");
        // Group may read, which a new file would not allow, so a rewrite that makes a new file
        // must set this mode again.
        QVERIFY(QFile::setPermissions(lf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        std::optional<SystemEvent> other = store.event(u"lf@example.org"_qs);
        QVERIFY(other);
        other->title = u"A rather long title that libical folds because it passes the limit"_qs;
        other->startDate = berlin(2025, 3, 11, 9);
        other->endDate = berlin(2025, 3, 11, 10);
        store.saveEvent(*other);
        const QByteArray rewritten = readAll(lf);
        // The long title is folded over several lines, and the zone block and times are new. Not
        // one of these lines may bring a carriage return into the file.
        QVERIFY2(!rewritten.contains('\r'), rewritten.constData());
        QVERIFY(rewritten.contains("\nTZID:Europe/Berlin\n"));
        QVERIFY(rewritten.contains("\nDTSTART;TZID=Europe/Berlin:20250311T090000\n"));
        // For a file of the current user Qt reports the owner's rights twice, as Owner and as
        // User, so the mode 0640 shows as these five flags.
        QCOMPARE(QFileInfo(lf).permissions(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                | QFile::ReadGroup);
        QCOMPARE(SystemCalendarStore(m_root).event(u"lf@example.org"_qs)->title, other->title);
    }

    void theDefaultCalendarStaysWhenAFolderAppears()
    {
        for (const char *name : {"work", "zoo"}) {
            QDir().mkpath(folder(QString::fromLatin1(name)));
            writeAll(folder(QString::fromLatin1(name)) + u"/displayname"_qs, name);
        }
        SystemCalendarStore store(m_root);
        // With two calendars and none marked, the first by name is the default, here work before
        // zoo.
        QCOMPARE(store.defaultCalendarForNewEvents()->identifier, u"work"_qs);
        QDir().mkpath(folder(u"added"_qs));
        writeAll(folder(u"added"_qs) + u"/displayname"_qs, "Added");
        // added comes before work by name. A default picked anew at each call would move there,
        // and new events with it.
        QCOMPARE(store.defaultCalendarForNewEvents()->identifier, u"work"_qs);
        // A new store gives the same answer, so the choice outlives the store that made it.
        QCOMPARE(SystemCalendarStore(m_root).defaultCalendarForNewEvents()->identifier, u"work"_qs);
        SystemEvent event;
        event.title = u"New"_qs;
        event.startDate = utc(2025, 3, 10, 9);
        event.endDate = utc(2025, 3, 10, 10);
        store.saveEvent(event);
        QCOMPARE(event.calendarIdentifier, u"work"_qs);
    }

    // Rules that can never apply cost no search: a zone's is refused, an event's gives its
    // DTSTART alone.
    void rulesThatCanNeverApply()
    {
        // Asks for the ninth Sunday from the end of October, and no month has nine Sundays. A
        // search for the next match would never end by finding one.
        QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:Nowhere/Odd\r\nBEGIN:STANDARD\r\n"
                          "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-9SU\r\n"
                          "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
                          "END:VTIMEZONE\r\n";
        // Three files bring the same zone name, and a warning is expected for each, naming the
        // file it was found in.
        for (int i = 0; i < 3; ++i) {
            writeAll(folder() + u"/odd-%1.ics"_qs.arg(i),
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\n" + zone
                    + "BEGIN:VEVENT\r\nUID:odd-" + QByteArray::number(i)
                    + "@example.org\r\nDTSTAMP:20250101T000000Z\r\n"
                      "DTSTART;TZID=Nowhere/Odd:20250310T090000\r\n"
                      "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30\r\nSUMMARY:Odd\r\n"
                      "END:VEVENT\r\nEND:VCALENDAR\r\n");
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(u"Refusing the time zone Nowhere/Odd of .*odd-%1"_qs.arg(i)));
        }
        SystemCalendarStore store(m_root);
        const QList<SystemEvent> events = store.events(utc(2025, 1, 1), utc(2030, 1, 1));
        // 30 February never comes, so in five years each of the three series gives its DTSTART and
        // nothing more.
        QCOMPARE(events.size(), 3);
        // The zone was refused, so the time is the one written in the file, 9:00.
        QCOMPARE(events[0].startDate.time(), QTime(9, 0));
    }
};

TOVRELA_TEST_MAIN(tst_SystemCalendarStore)
#include "tst_SystemCalendarStore.moc"
