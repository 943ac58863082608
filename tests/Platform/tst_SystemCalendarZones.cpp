/*
 * Puts calendar files with many zone names and awkward wall-clock times through the store and
 * compares the occurrences as UTC instants. The tests share the process-wide TZ variable: init
 * sets it and empties the root before each test, and SystemZone changes it for a scope or for
 * good. Instants expected from a local time must therefore be worked out while its zone is still
 * set. Reading the same files again with a new store, often under another TZ, shows whether the
 * written text alone is enough. One test leaves the store out of the reading and lets libical
 * evaluate the zone definition it wrote.
 */
#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore.h"
#include "tests/support/StorageFixtures.h"
#include "tests/support/TestDates.h"

#include <libical/ical.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include <ctime>

// Time zones under every name tzdata gives them, and wall-clock times that a daylight-saving
// change skips or repeats, through real files in a temporary folder.
namespace {

using TestDates::utc;

// The events must end with their own line break, since END:VCALENDAR follows directly.
QByteArray calendarText(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\n" + events
        + "END:VCALENDAR\r\n";
}

// A start that is not valid becomes a visible word, so a failed comparison shows it instead of an
// empty string.
QStringList startsInUtc(const QList<SystemEvent> &events)
{
    QStringList starts;
    for (const SystemEvent &event : events)
        starts.append(event.startDate.isValid() ? event.startDate.toUTC().toString(Qt::ISODate)
                                                : u"invalid"_qs);
    return starts;
}

// Every occurrence as its instants, whatever its title.
QStringList occurrenceSet(const QList<SystemEvent> &events)
{
    QStringList set;
    for (const SystemEvent &event : events) {
        // All-day events keep their plain dates, since a conversion to UTC could move them to the
        // day before.
        set.append(event.isAllDay ? event.startDate.date().toString(Qt::ISODate) + u".."_qs
                    + event.endDate.date().toString(Qt::ISODate)
                                  : event.startDate.toUTC().toString(Qt::ISODate) + u' '
                    + event.endDate.toUTC().toString(Qt::ISODate));
    }
    // Sorting takes out the order of events with equal starts, which a save may change. Duplicates
    // stay in the list, so an occurrence shown twice still makes a difference.
    set.sort();
    return set;
}

// The system zone for the life of the object, as the TZ variable sets it for a user.
class SystemZone
{
public:
    // The old value is read in the initializer list, before set overwrites it.
    explicit SystemZone(const QByteArray &zone)
        : m_before(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        set(zone);
    }
    ~SystemZone()
    {
        // qgetenv gives an empty value both for an unset and for an empty variable, and the two
        // mean different zones, so m_had decides between restoring and unsetting.
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    // A copy would restore TZ a second time, when its own life ends.
    SystemZone(const SystemZone &) = delete;
    SystemZone &operator=(const SystemZone &) = delete;

    // Changes the zone without restoring it, for callers that set the next one themselves. Without
    // tzset the C library could go on using the zone it read before.
    static void set(const QByteArray &zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    QByteArray m_before;
    bool m_had = false;
};

// The names of every zone file the system's zoneinfo holds.
QList<QByteArray> zoneinfoNames()
{
    const QString root = u"/usr/share/zoneinfo"_qs;
    QList<QByteArray> names;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(root).relativeFilePath(path);
        // Besides the zones: copies with leap seconds or for POSIX rules only, the rules a
        // POSIX TZ text borrows, and the system's own zone under another name.
        if (name.startsWith(u"posix/"_qs) || name.startsWith(u"right/"_qs) || name == u"posixrules"
            || name == u"localtime")
            continue;
        // Compiled zone files begin with these four bytes. The folder also holds plain tables and
        // lists, which drop out here.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.read(4) == "TZif")
            names.append(name.toUtf8());
    }
    // The order in which a folder is walked is not defined, and sorting makes runs comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class tst_SystemCalendarZones : public QObject
{
    Q_OBJECT

    QString m_root;

    QString folder() const { return m_root + u"/personal"_qs; }

private Q_SLOTS:
    // Slashes in the row tags are replaced as well as spaces, because "link US/Central" would
    // otherwise name a nested folder.
    void init()
    {
        m_root = QDir::tempPath() + u"/zones-"_qs
            + QString::fromLatin1(QTest::currentTestFunction()) + u'-'
            + QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'_').replace(u' ', u'_');
        QDir(m_root).removeRecursively();
        // Far from the zones below, so a time read as local instead is plainly wrong.
        SystemZone::set("Asia/Tokyo");
    }

    // init leaves its zone set after each test, so it is taken back once at the end.
    void cleanupTestCase() { qunsetenv("TZ"); }

    void aZoneByAnyNameKeepsItsInstants_data()
    {
        QTest::addColumn<QByteArray>("tzid");
        QTest::addColumn<QByteArray>("zone"); // the zone an event made here is in
        QTest::addColumn<QStringList>("starts"); // 1 June and 1 December 2017, 09:00 there

        // The hours are those of 09:00 local time in UTC. For US/Central that is 14:00 in June at
        // UTC-5 and 15:00 in December at UTC-6.
        const auto row
            = [](const char *tag, const char *tzid, const char *zone, int summer, int summerMinute,
                  int winter, int winterMinute) {
                  QTest::newRow(tag)
                      << QByteArray(tzid) << QByteArray(zone)
                      << QStringList({utc(2017, 6, 1, summer, summerMinute).toString(Qt::ISODate),
                             utc(2017, 12, 1, winter, winterMinute).toString(Qt::ISODate)});
              };
        row("link US/Central", "US/Central", "US/Central", 14, 0, 15, 0);
        row("link US/Pacific", "US/Pacific", "US/Pacific", 16, 0, 17, 0);
        row("link GMT", "GMT", "GMT", 9, 0, 9, 0);
        row("link Asia/Calcutta", "Asia/Calcutta", "Asia/Calcutta", 3, 30, 3, 30);
        row("link Europe/Kiev", "Europe/Kiev", "Europe/Kiev", 6, 0, 7, 0);
        row("link GB", "GB", "GB", 8, 0, 9, 0);
        // The sign in these names is reversed: Etc/GMT+5 lies five hours behind UTC, so 09:00
        // there is 14:00Z all year.
        row("link Etc/GMT+5", "Etc/GMT+5", "Etc/GMT+5", 14, 0, 14, 0);
        row("link America/Buenos_Aires", "America/Buenos_Aires", "America/Buenos_Aires", 12, 0, 12,
            0);
        row("canonical America/Chicago", "America/Chicago", "America/Chicago", 14, 0, 15, 0);
        row("canonical Europe/Berlin", "Europe/Berlin", "Europe/Berlin", 7, 0, 8, 0);
        row("canonical EST5EDT", "EST5EDT", "EST5EDT", 13, 0, 14, 0);
        // Here the name in the file and the zone differ: the prefix is dropped, and what the store
        // writes afterwards uses the plain name.
        row("prefixed link", "/freeassociation.sourceforge.net/US/Central", "US/Central", 14, 0, 15,
            0);
        // Windows names are not in tzdata, so they have to be mapped to a zone that is before an
        // offset can be found.
        row("Windows name", "Central Standard Time", "America/Chicago", 14, 0, 15, 0);
        row("Windows name of Berlin", "W. Europe Standard Time", "Europe/Berlin", 7, 0, 8, 0);
    }

    void aZoneByAnyNameKeepsItsInstants()
    {
        QFETCH(QByteArray, tzid);
        QFETCH(QByteArray, zone);
        QFETCH(QStringList, starts);
        const QDateTime from = utc(2017, 5, 1);
        const QDateTime to = utc(2018, 1, 1);

        // Read without a VTIMEZONE, as many programs write a zone they take as known.
        const QString path = folder() + u"/series.ics"_qs;
        // Six months between two occurrences put one in June and one in December, so a zone read
        // with a fixed offset gets at least one wrong wherever the clocks change. %1 stands for
        // the TZID in both time lines.
        const QByteArray series = "BEGIN:VEVENT\r\nUID:series@example.org\r\n"
                                  "DTSTAMP:20170101T000000Z\r\nDTSTART;TZID=%1:20170601T090000\r\n"
                                  "DTEND;TZID=%1:20170601T100000\r\n"
                                  "RRULE:FREQ=MONTHLY;INTERVAL=6;COUNT=2\r\nSUMMARY:Series\r\n"
                                  "END:VEVENT\r\n";
        QVERIFY(
            StorageFixtures::writeFile(path, calendarText(QByteArray(series).replace("%1", tzid))));
        {
            SystemCalendarStore store(m_root);
            QList<SystemEvent> read = store.events(from, to);
            QCOMPARE(startsInUtc(read), starts);

            // An edited occurrence stays in the series' zone, once.
            QCOMPARE(read.size(), 2);
            read[1].title = u"Edited"_qs;
            store.saveEvent(read[1]);
            const QList<SystemEvent> edited = store.events(from, to);
            QCOMPARE(startsInUtc(edited), starts);
            QCOMPARE(edited[1].title, u"Edited"_qs);
            // The RECURRENCE-ID holds the original start as wall-clock time under the resolved
            // name. For "Central Standard Time" in the file it reads America/Chicago.
            QVERIFY(StorageFixtures::readFile(path).contains(
                "RECURRENCE-ID;TZID=" + zone + ":20171201T090000"));
        }
        {
            // A new store under a different system zone must find the same instants, which rules
            // out that the results above leaned on the zone set in init.
            SystemZone other("America/Sao_Paulo");
            const QList<SystemEvent> again = SystemCalendarStore(m_root).events(from, to);
            QCOMPARE(startsInUtc(again), starts);
        }

        // A new event made in the zone keeps it, and a definition of it for other programs.
        QDir(m_root).removeRecursively();
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        SystemEvent event;
        event.title = u"New"_qs;
        event.startDate = QDateTime(QDate(2017, 6, 1), QTime(9, 0), QTimeZone(zone));
        event.endDate = event.startDate.addSecs(3600);
        event.recurrenceRule = u"RRULE:FREQ=MONTHLY;INTERVAL=6;COUNT=2"_qs;
        // The event has no identifier until the save gives it one. The file is named after it, so
        // the path below can be built only afterwards.
        store.saveEvent(event);
        const QByteArray written
            = StorageFixtures::readFile(folder() + u'/' + event.identifier + u".ics"_qs);
        QVERIFY2(
            written.contains("DTSTART;TZID=" + zone + ":20170601T090000"), written.constData());
        // The definition must carry the same name as the TZID of the times, or a program reading
        // the file could not match the two.
        QVERIFY2(written.contains("BEGIN:VTIMEZONE\r\nTZID:" + zone + "\r\n"), written.constData());
        QCOMPARE(startsInUtc(store.events(from, to)), starts);
        SystemZone other("Pacific/Auckland");
        QCOMPARE(startsInUtc(SystemCalendarStore(m_root).events(from, to)), starts);
    }

    // Whatever the system zone, a local time is written so that it reads back to the same
    // instants under any other.
    void everySystemZoneReadsBackUnderAnother()
    {
        const QList<QByteArray> names = zoneinfoNames();
        // Without zone files the loop would run over nothing and the test would pass. Europe/Kiev
        // is one of the older names, so finding it also shows that links are in the list.
        QVERIFY(names.contains("Europe/Kiev"));
        QHash<QString, QStringList> expected;
        {
            // One store saves under all the zones in turn, so it must look up the system zone at
            // each save and not keep the first one.
            SystemCalendarStore store(m_root);
            QVERIFY(store.requestAccess());
            for (const QByteArray &name : names) {
                // Set before the times are built, because Qt::LocalTime means whatever zone is
                // current when the time is converted.
                SystemZone::set(name);
                SystemEvent event;
                event.title = QString::fromUtf8(name);
                event.startDate = QDateTime(QDate(2024, 1, 15), QTime(9, 0), Qt::LocalTime);
                event.endDate = event.startDate.addSecs(1800);
                event.recurrenceRule = u"RRULE:FREQ=MONTHLY;INTERVAL=6;COUNT=2"_qs;
                store.saveEvent(event);
                // Both instants are converted while the zone is still set. The rule repeats once
                // after six months, so one lies in January and the other in July, and the title
                // serves as the key to find them again.
                expected[event.title] = {event.startDate.toUTC().toString(Qt::ISODate),
                    QDateTime(QDate(2024, 7, 15), QTime(9, 0), Qt::LocalTime)
                        .toUTC()
                        .toString(Qt::ISODate)};
            }
        }
        // An offset that is not a whole hour makes it unlikely that a time wrongly read as local
        // still matches.
        SystemZone::set("America/St_Johns");
        QHash<QString, QStringList> read;
        for (const SystemEvent &event :
            SystemCalendarStore(m_root).events(utc(2024, 1, 1), utc(2024, 8, 1)))
            read[event.title].append(event.startDate.toUTC().toString(Qt::ISODate));
        // Failures are collected, so one run names all the zones that went wrong. A zone whose
        // event is missing gives an empty list and is reported too.
        QStringList wrong;
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            if (read.value(it.key()) != it.value())
                wrong.append(it.key() + u": "_qs + read.value(it.key()).join(u", "_qs));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; "_qs)));
    }

    void daylightSavingEdges_data()
    {
        QTest::addColumn<QByteArray>("times"); // DTSTART, DTEND and RRULE lines of the event
        QTest::addColumn<QStringList>("starts");

        const QByteArray zone = ";TZID=Europe/Berlin";
        // A null rule leaves the RRULE line out, and an empty tzid gives a time without a zone.
        const auto lines
            = [](const QByteArray &tzid, const char *start, const char *end, const char *rule) {
                  return "DTSTART" + tzid + ':' + start + "\r\nDTEND" + tzid + ':' + end + "\r\n"
                      + (rule ? QByteArray(rule) + "\r\n" : QByteArray());
              };
        // 31 March 2024 02:00 jumps to 03:00: 02:15 is read as 03:15 CEST, 01:15Z.
        const QStringList gapSingle {u"2024-03-31T01:15:00Z"_qs};
        // 02:15 is 01:15Z in winter time. On the 31st it moves to 03:15 summer time, again 01:15Z,
        // and from 1 April on 02:15 in summer time is 00:15Z.
        const QStringList gapDaily {u"2024-03-29T01:15:00Z"_qs, u"2024-03-30T01:15:00Z"_qs,
            u"2024-03-31T01:15:00Z"_qs, u"2024-04-01T00:15:00Z"_qs};
        // 27 October 2024 03:00 goes back to 02:00: 02:15 is its first instant, 02:15 CEST.
        const QStringList foldSingle {u"2024-10-27T00:15:00Z"_qs};
        // Up to the 27th 02:15 is still summer time and so 00:15Z. On the 28th it is winter time
        // and 01:15Z.
        const QStringList foldDaily {u"2024-10-25T00:15:00Z"_qs, u"2024-10-26T00:15:00Z"_qs,
            u"2024-10-27T00:15:00Z"_qs, u"2024-10-28T01:15:00Z"_qs};
        // Floating times are read in the system zone, which the test sets to Berlin, so both
        // variants share the same expected instants.
        for (const auto &[name, tzid] :
            {std::pair {"zone", zone}, std::pair {"floating", QByteArray()}}) {
            QTest::addRow("spring gap, %s, single", name)
                << lines(tzid, "20240331T021500", "20240331T031500", nullptr) << gapSingle;
            // The end at 03:00 summer time is 01:00Z, while the start moves to 01:15Z. Taken
            // literally, the event would end before it starts.
            QTest::addRow("spring gap, %s, ends on the hour", name)
                << lines(tzid, "20240331T021500", "20240331T030000", nullptr) << gapSingle;
            QTest::addRow("spring gap, %s, daily", name)
                << lines(tzid, "20240329T021500", "20240329T031500", "RRULE:FREQ=DAILY;COUNT=4")
                << gapDaily;
            QTest::addRow("autumn fold, %s, single", name)
                << lines(tzid, "20241027T021500", "20241027T031500", nullptr) << foldSingle;
            QTest::addRow("autumn fold, %s, daily", name)
                << lines(tzid, "20241025T021500", "20241025T031500", "RRULE:FREQ=DAILY;COUNT=4")
                << foldDaily;
        }
    }

    void daylightSavingEdges()
    {
        QFETCH(QByteArray, times);
        QFETCH(QStringList, starts);
        SystemZone berlin("Europe/Berlin");
        QVERIFY(StorageFixtures::writeFile(folder() + u"/edge.ics"_qs,
            calendarText("BEGIN:VEVENT\r\nUID:edge@example.org\r\nDTSTAMP:20240101T000000Z\r\n"
                + times + "SUMMARY:Edge\r\nEND:VEVENT\r\n")));
        // The range takes in both changes of 2024 and the days around them.
        const QList<SystemEvent> events
            = SystemCalendarStore(m_root).events(utc(2024, 3, 1), utc(2024, 11, 30));
        QCOMPARE(startsInUtc(events), starts);
        for (const SystemEvent &event : events) {
            QVERIFY(event.endDate.isValid());
            // An end equal to the start is accepted: in the gap, 02:15 and 03:15 fall on the same
            // instant, 01:15Z.
            QVERIFY(event.endDate >= event.startDate);
        }
    }

    // What a title save writes reads back to the same occurrences, for every file of the tests.
    void aTitleSaveKeepsEveryOccurrence_data()
    {
        QTest::addColumn<QString>("fixture");
        const QString root = QFINDTESTDATA("../fixtures");
        QVERIFY(!root.isEmpty());
        // The rows come from the folder itself, so a fixture added for another test is covered
        // here as well.
        QDirIterator it(root, {u"*.ics"_qs}, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        for (const QString &file : files)
            QTest::newRow(qPrintable(QDir(root).relativeFilePath(file))) << file;
    }

    void aTitleSaveKeepsEveryOccurrence()
    {
        QFETCH(QString, fixture);
        SystemZone berlin("Europe/Berlin");
        // The fixture's content goes into a calendar of its own under a fixed name, so the save
        // changes the copy and not the fixture.
        QVERIFY(StorageFixtures::writeFile(
            folder() + u"/file.ics"_qs, StorageFixtures::readFile(fixture)));
        // Forty years take in fixtures of very different dates. The same range is used before and
        // after, so a series cut off at its end is cut off the same way.
        const QDateTime from = utc(1995, 1, 1);
        const QDateTime to = utc(2035, 1, 1);
        QStringList before;
        QStringList uids;
        {
            SystemCalendarStore store(m_root);
            const QList<SystemEvent> events = store.events(from, to);
            before = occurrenceSet(events);
            // A series appears once per occurrence under the same identifier. Collecting the
            // identifiers first means that the title of each event is changed once.
            for (const SystemEvent &event : events) {
                if (!uids.contains(event.identifier))
                    uids.append(event.identifier);
            }
            for (const QString &uid : std::as_const(uids)) {
                std::optional<SystemEvent> event = store.event(uid);
                if (!event)
                    continue;
                // occurrenceSet leaves titles out, so the rename forces a save without changing
                // what is compared.
                event->title += u" (renamed)"_qs;
                try {
                    store.saveEvent(*event);
                } catch (const SystemCalendarError &) {
                    // A file this store keeps as it is stays as it was.
                }
            }
        }
        QCOMPARE(occurrenceSet(SystemCalendarStore(m_root).events(from, to)), before);
    }

    // A written zone carries the history its events need, not the zone's whole past, and gives
    // a program that reads only the file the same instants.
    void aWrittenZoneStartsAtTheEarliestEvent_data()
    {
        QTest::addColumn<QDate>("earliest");
        QTest::addColumn<QDate>("later");
        QTest::newRow("this year") << QDate(2025, 3, 10) << QDate(2031, 7, 1);
        // Germany had no summer time in 1979, and in 1996 its end moved from September to October.
        // 1 October 1996 is therefore still summer time, which a block holding just the earlier
        // rules would get wrong.
        QTest::newRow("rules changed since") << QDate(1979, 12, 1) << QDate(1996, 10, 1);
        // An event that starts in July needs the summer offset to be in force from the beginning
        // of the block.
        QTest::newRow("in summer time") << QDate(1995, 7, 20) << QDate(2030, 11, 3);
    }

    void aWrittenZoneStartsAtTheEarliestEvent()
    {
        QFETCH(QDate, earliest);
        QFETCH(QDate, later);
        SystemCalendarStore store(m_root);
        QVERIFY(store.requestAccess());
        const QTimeZone zone("Europe/Berlin");
        SystemEvent event;
        event.title = u"Early"_qs;
        event.startDate = QDateTime(earliest, QTime(9, 0), zone);
        event.endDate = event.startDate.addSecs(3600);
        store.saveEvent(event);
        const QByteArray written
            = StorageFixtures::readFile(folder() + u'/' + event.identifier + u".ics"_qs);
        const qsizetype begin = written.indexOf("BEGIN:VTIMEZONE");
        // The search is limited to the zone block, since the event has a DTSTART of its own.
        const QByteArray block = written.mid(begin, written.indexOf("END:VTIMEZONE") - begin);
        // Berlin's recorded history reaches back to the 1890s, so a block with the whole past
        // would contain such dates.
        QVERIFY2(
            !block.contains("DTSTART:18") && !block.contains("DTSTART:190"), block.constData());

        icalcomponent *root = icalparser_parse_string(written.constData());
        QVERIFY(root);
        // The zone belongs to the parsed component, so root may be freed only after the last
        // conversion.
        icaltimezone *defined = icalcomponent_get_timezone(root, "Europe/Berlin");
        QVERIFY(defined);
        // The day half a year after the later one tests the other half of the year, and 2045 shows
        // that the last rules go on without an end date.
        for (const QDate &day : {earliest, later, later.addMonths(6), QDate(2045, 1, 1)}) {
            icaltimetype local = icaltime_null_time();
            local.year = day.year();
            local.month = day.month();
            local.day = day.day();
            local.hour = 9;
            // The zone from the file is used here, not libical's own of the same name, so the
            // conversion depends on the written definition alone.
            local.zone = defined;
            const icaltimetype inUtc
                = icaltime_convert_to_zone(local, icaltimezone_get_utc_timezone());
            // Qt's zone data gives the reference, so the written block is measured against a
            // source that libical has no part in.
            QCOMPARE(QDateTime(QDate(inUtc.year, inUtc.month, inUtc.day),
                         QTime(inUtc.hour, inUtc.minute), Qt::UTC),
                QDateTime(day, QTime(9, 0), zone).toUTC());
        }
        icalcomponent_free(root);
    }
};

QTEST_GUILESS_MAIN(tst_SystemCalendarZones)
#include "tst_SystemCalendarZones.moc"
