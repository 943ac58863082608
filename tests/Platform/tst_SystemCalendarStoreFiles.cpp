// The system calendar store on files as other programs and servers write them: several events
// in one file, one UID in two calendars, properties libical cannot read, occurrences shared
// without their series, and hostile input that must neither hang nor fill the memory.
#include "Platform/SystemCalendarError.h"
#include "Platform/SystemCalendarStore.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// A file that cannot be opened reads as empty, so a test that looks for text in the result fails
// at its own check.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The folder is created first because init leaves no root behind. The data is flushed when the
// file object goes out of scope, so a store queried after the call sees the complete text.
void writeAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// All-day events are described by their own date without a conversion, because midnight on 1
// January at UTC+1 would become 31 December in UTC. Timed events show both ends in UTC, so the
// expected strings hold in whatever zone the machine runs.
QString describe(const SystemEvent &event)
{
    if (event.isAllDay)
        return event.startDate.date().toString(Qt::ISODate) + u' ' + event.title;
    return event.startDate.toUTC().toString(Qt::ISODate) + u' '
        + event.endDate.toUTC().toString(Qt::ISODate) + u' ' + event.title;
}

// The order of the list is kept, so comparing the result checks the order of the events as well as
// their content.
QStringList described(const QList<SystemEvent> &events)
{
    QStringList lines;
    for (const SystemEvent &event : events)
        lines.append(describe(event));
    return lines;
}

// The text of one VEVENT of a file, found by its UID.
QByteArray eventText(const QByteArray &file, const QByteArray &uid)
{
    qsizetype at = file.indexOf("UID:" + uid);
    if (at < 0)
        return {};
    // Searching backwards from the UID finds the BEGIN of the same event and searching forwards
    // finds its END, so neighbouring events stay out. The END:VEVENT line itself is not part of
    // the result.
    const qsizetype begin = file.lastIndexOf("BEGIN:VEVENT", at);
    const qsizetype end = file.indexOf("END:VEVENT", at);
    return file.mid(begin, end - begin);
}

} // namespace

// Tests put files into a folder per calendar under m_root, query a store on that root and then
// compare the raw bytes on disk. Where a second store is built on the same root after a save, it
// checks what reached the file instead of what the first store may still hold.
class tst_SystemCalendarStoreFiles : public QObject
{
    Q_OBJECT

    QString m_root;

    // The folder name doubles as the calendar's identifier in the store: an event installed under
    // "work" comes back with the calendarIdentifier "work".
    QString folder(const QString &calendar = u"personal"_qs) const
    {
        return m_root + u'/' + calendar;
    }

    // Copies a fixture into a calendar under its own file name and returns the path of the copy. A
    // missing fixture ends the whole run through qFatal, since a test on an empty calendar would
    // fail in misleading ways. QFile::copy does not overwrite, so the target must not exist yet.
    QString install(const QString &fixture, const QString &calendar = u"personal"_qs)
    {
        const QString source = QFINDTESTDATA(u"../fixtures/ical/"_qs + fixture);
        const QString target = folder(calendar) + u'/' + fixture;
        QDir().mkpath(folder(calendar));
        if (source.isEmpty() || !QFile::copy(source, target))
            qFatal("fixture %s missing", qPrintable(fixture));
        // QFile::copy carries the permissions over, so a fixture from a read-only source tree
        // would stay read-only, and a test that opens the copy for writing would fail.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // The bytes as they were before a store touched them, for comparison with the installed copy.
    QByteArray fixture(const QString &name) const
    {
        return readAll(QFINDTESTDATA(u"../fixtures/ical/"_qs + name));
    }

private Q_SLOTS:
    // Runs before each test function and each data row, and the row's tag is part of the path so
    // that rows do not share files. The folder is removed here because one left by an earlier run
    // would add its events to the counts.
    void init()
    {
        m_root = QDir::tempPath() + u"/files-"_qs
            + QString::fromLatin1(QTest::currentTestFunction()) + u'-'
            + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        QDir(m_root).removeRecursively();
    }

    void oneUidInTwoCalendarsStaysTwoEvents()
    {
        // The same file goes into both calendars, so the UID alone cannot tell the events apart,
        // and the lookups below pass the calendar as well.
        const QString personal = install(u"invitation-in-two-calendars.ics"_qs);
        const QString work = install(u"invitation-in-two-calendars.ics"_qs, u"work"_qs);
        SystemCalendarStore store(m_root);
        const QList<SystemEvent> events = store.events(utc(2025, 3, 1), utc(2025, 4, 1));
        QCOMPARE(events.size(), 2);
        // The order between the two calendars is left open, since both events start at the same
        // time. The check is just that they differ.
        QVERIFY(events[0].calendarIdentifier != events[1].calendarIdentifier);

        std::optional<SystemEvent> inWork
            = store.event(u"work"_qs, u"invitation-42@example.org"_qs);
        QVERIFY(inWork);
        QCOMPARE(inWork->calendarIdentifier, u"work"_qs);
        // The UID is unchanged and still matches both files, so the calendarIdentifier carried in
        // the event has to lead the save to the right one.
        inWork->title = u"Project review (moved room)"_qs;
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
        // The file itself has to go, not just the event inside it.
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

        // This lookup gives the UID without a calendar, which is enough here because one calendar
        // is installed.
        std::optional<SystemEvent> epiphany = store.event(u"holiday-epiphany@example.org"_qs);
        QVERIFY(epiphany);
        epiphany->title = u"Three Kings"_qs;
        store.saveEvent(*epiphany);

        // The neighbours are compared as raw text against the fixture. Reading them back as events
        // would not reveal a changed property order, line folding or a lost property that the
        // store does not model.
        const QByteArray original = fixture(u"several-events.ics"_qs);
        const QByteArray written = readAll(path);
        QCOMPARE(eventText(written, "holiday-newyear@example.org"),
            eventText(original, "holiday-newyear@example.org"));
        QCOMPARE(eventText(written, "holiday-labour@example.org"),
            eventText(original, "holiday-labour@example.org"));
        // Properties of the calendar around the events have to survive the edit too.
        QVERIFY(written.contains("X-WR-CALNAME:Holidays"));
        QCOMPARE(described(SystemCalendarStore(m_root).events(utc(2025, 1, 1), utc(2025, 6, 1))),
            QStringList({u"2025-01-01 New Year"_qs, u"2025-01-06 Three Kings"_qs,
                u"2025-05-01 Labour Day"_qs}));
        // The edited event stays in the shared file. Moving it to a file of its own would leave
        // two files here.
        QCOMPARE(QDir(folder()).entryList({u"*.ics"_qs}, QDir::Files).size(), 1);
    }

    void unreadablePropertiesSurviveASave()
    {
        const QString path = install(u"unreadable-properties.ics"_qs);
        SystemCalendarStore store(m_root);
        std::optional<SystemEvent> event = store.event(u"edited@example.org"_qs);
        QVERIFY(event);
        event->title = u"Edited"_qs;
        // The times change along with the title, so the unreadable lines have to survive a save
        // that also rewrites the date properties.
        event->startDate = utc(2025, 3, 10, 11);
        event->endDate = utc(2025, 3, 10, 12);
        store.saveEvent(*event);

        const QByteArray written = readAll(path);
        // libical records a property it cannot parse as an X-LIC-ERROR property in the component,
        // and writing the parsed tree out as it is would put those into the user's file.
        QVERIFY2(!written.contains("X-LIC-ERROR"), written.constData());
        // PRIORITY takes an integer and GEO two numbers, so these values do not parse. The last
        // line has an unquoted comma in a parameter and an escaped one in the value, and both must
        // come back unchanged. The trailing line break makes sure that nothing was added at the
        // end.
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
        // The event appears at its own time, 14:00, although its RECURRENCE-ID further down names
        // 13:00, the start it replaces.
        QCOMPARE(described(events),
            QStringList({u"2025-03-12T14:00:00Z 2025-03-12T15:00:00Z Weekly sync (this week only)"_qs}));
        QCOMPARE(events[0].identifier, u"someone-elses-series@example.org"_qs);

        SystemEvent changed = events[0];
        changed.title = u"Weekly sync (moved)"_qs;
        store.saveEvent(changed);
        const QByteArray written = readAll(path);
        // The RECURRENCE-ID must survive the save, because it ties the occurrence to its place in
        // a series that is not in this file.
        QVERIFY(written.contains("RECURRENCE-ID:20250312T130000Z"));
        QVERIFY(written.contains("SUMMARY:Weekly sync (moved)"));
        QCOMPARE(SystemCalendarStore(m_root).events(utc(2025, 3, 1), utc(2025, 4, 1)).size(), 1);
        // The copy edited before the save still identifies the event. It is the last one in the
        // file, so the file goes with it.
        store.removeEvent(changed);
        QVERIFY(!QFileInfo::exists(path));
    }

    void aTitleEditKeepsParametersOfUnchangedTexts()
    {
        const QString path = install(u"parameters-with-commas.ics"_qs);
        SystemCalendarStore store(m_root);
        std::optional<SystemEvent> event = store.event(u"parameters@example.org"_qs);
        QVERIFY(event);
        // The store hands out unescaped text: the file's \n is a real line break here and \, a
        // plain comma. The checks after the save expect the escaped form again.
        QCOMPARE(event->notes, u"Erste Zeile\nzweite Zeile, mit Komma"_qs);
        QCOMPARE(event->location, u"Raum 1, Haus 2"_qs);
        event->title = u"New title"_qs;
        store.saveEvent(*event);
        const QByteArray written = readAll(path);
        // The parameters belong to texts the edit did not touch. Setting these properties anew
        // from the plain strings would lose LANGUAGE and ALTREP.
        QVERIFY(written.contains("DESCRIPTION;LANGUAGE=de:Erste Zeile\\nzweite Zeile\\, mit Komma\r\n"));
        QVERIFY(written.contains("LOCATION;ALTREP=\"http://example.org/room\":Raum 1\\, Haus 2\r\n"));
        QVERIFY(written.contains("SUMMARY:New title"));
    }

    void extraDates_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("expected");
        // The 6th, 13th and 20th are a week apart and the 8th lies between them. A start given
        // twice would add a fifth line.
        QTest::newRow("an RDATE on a start the rule gives is one occurrence")
            << u"rdate-duplicates.ics"_qs
            << QStringList({u"2025-01-06T09:00:00Z 2025-01-06T10:00:00Z Standup"_qs,
                   u"2025-01-08T09:00:00Z 2025-01-08T10:00:00Z Standup"_qs,
                   u"2025-01-13T09:00:00Z 2025-01-13T10:00:00Z Standup"_qs,
                   u"2025-01-20T09:00:00Z 2025-01-20T10:00:00Z Standup"_qs});
        // The occurrences last one hour, three hours and half an hour, so a length taken from the
        // event instead of the period would show in the last two.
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
        // ignoreMessage accepts one matching warning and fails the test if none comes.
        // failOnWarning then turns a second one into a failure, so the query over the whole year
        // must stay silent.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"never@example.org.*never occurs"_qs));
        QTest::failOnWarning(QRegularExpression(u"never occurs"_qs));
        QVERIFY(store.events(utc(2025, 3, 1), utc(2025, 4, 1)).isEmpty());
        QVERIFY(store.events(utc(2025, 1, 1), utc(2026, 1, 1)).isEmpty());
        // An event without occurrences is missing from ranges but can still be looked up by its
        // UID.
        QVERIFY(store.event(u"never@example.org"_qs));
    }

    void rscaleKeepsItsCase()
    {
        const QString path = install(u"rscale-case.ics"_qs);
        SystemCalendarStore store(m_root);
        std::optional<SystemEvent> event = store.event(u"rscale@example.org"_qs);
        QVERIFY(event);
        event->title = u"Wedding anniversary"_qs;
        store.saveEvent(*event);
        // The title edit must leave the rule line as the file had it, including the lower-case
        // calendar name, and the rule must still give its yearly occurrence afterwards.
        QVERIFY(readAll(path).contains("RRULE:RSCALE=gregorian;FREQ=YEARLY\r\n"));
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
        // The save keeps the shape of the file and does not wrap the event in a VCALENDAR.
        QVERIFY(written.startsWith("BEGIN:VEVENT"));
        QVERIFY(written.contains("SUMMARY:Still bare"));
    }

    void zoneRulesFinerThanMonthlyAreRefused()
    {
        install(u"zone-rule-every-minute.ics"_qs);
        SystemCalendarStore store(m_root);
        // A zone rule that repeats every minute would have to be expanded over years to find one
        // offset. Refusing the zone must not lose the event, which is still expected below.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Refusing the time zone.*Every Minute"_qs));
        const QList<SystemEvent> events = store.events(utc(2025, 3, 9), utc(2025, 3, 12));
        QCOMPARE(events.size(), 1);
        // Read as local time, which is what a time without a usable zone means.
        QCOMPARE(events[0].startDate.timeSpec(), Qt::LocalTime);
        QCOMPARE(events[0].startDate.time(), QTime(9, 0));
    }

    void aKnownZoneUsesTheSystemZoneData()
    {
        install(u"known-zone-with-bad-block.ics"_qs);
        SystemCalendarStore store(m_root);
        const QList<SystemEvent> events = store.events(utc(2025, 3, 9), utc(2025, 3, 12));
        // 08:00Z is 09:00 in Berlin, which is still on winter time on 10 March, so the bad block
        // in the file has not shifted the event.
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
        // 5 << 20 makes 5,242,880 characters on a single unfolded line, a length the store leaves
        // out of parsing.
        const QByteArray huge = "ATTACH;VALUE=BINARY;ENCODING=BASE64:" + QByteArray(5 << 20, 'A')
            + "\r\n";
        text += huge + "END:VEVENT\r\nEND:VCALENDAR\r\n";
        const QString path = folder() + u"/huge.ics"_qs;
        writeAll(path, text);
        SystemCalendarStore store(m_root);
        // The warning is expected before the query and again before the save, because both go
        // through the file's text. The weekly rule with COUNT=2 gives 10 and 17 March, so the rest
        // of the event is still read.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Leaving out a line.*huge\\.ics"_qs));
        QCOMPARE(store.events(utc(2025, 3, 1), utc(2025, 4, 1)).size(), 2);
        std::optional<SystemEvent> event = store.event(u"huge@example.org"_qs);
        event->title = u"Still huge"_qs;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Leaving out a line.*huge\\.ics"_qs));
        store.saveEvent(*event);
        // The line left out of parsing has to be back in the saved file with its full length.
        QVERIFY(readAll(path).contains(huge));
    }

    void everyMinuteSeriesAreBoundedPerQuery()
    {
        // The series start on 1 January, so 59 days or 84,960 occurrences lie before the queried
        // month. March alone holds 44,640 per series, far above the bound of 5,000 checked below.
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
        // One warning is expected per series, named by its UID, so a series cut short without a
        // message fails the test.
        for (int i = 0; i < 10; ++i)
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(u"minutely-%1@example.org.*more occurrences"_qs.arg(i)));
        const QList<SystemEvent> month = store.events(utc(2025, 3, 1), utc(2025, 4, 1));
        QVERIFY(!month.isEmpty());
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
        // The repeated query finds nothing changed on disk. What the store keeps from it must not
        // hide the changes that follow.
        QCOMPARE(store.events(utc(2025, 1, 1), utc(2025, 6, 1)).size(), 3);
        QByteArray text = readAll(path);
        text.replace("SUMMARY:Epiphany", "SUMMARY:Epiphanias");
        {
            // The text is written over the old bytes in place, so the folder's list of files stays
            // the same. The new title is two characters longer, so no old tail remains after the
            // text. The block closes the file before the next query.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(text);
        }
        QCOMPARE(store.event(u"holiday-epiphany@example.org"_qs)->title, u"Epiphanias"_qs);
        writeAll(folder() + u"/other.ics"_qs, fixture(u"invitation-in-two-calendars.ics"_qs));
        // The invitation falls in March, so the new file adds one event to the three. Removing the
        // first file then leaves that one.
        QCOMPARE(store.events(utc(2025, 1, 1), utc(2025, 6, 1)).size(), 4);
        QVERIFY(QFile::remove(path));
        QCOMPARE(store.events(utc(2025, 1, 1), utc(2025, 6, 1)).size(), 1);
    }
};

TOVRELA_TEST_MAIN(tst_SystemCalendarStoreFiles)
#include "tst_SystemCalendarStoreFiles.moc"
