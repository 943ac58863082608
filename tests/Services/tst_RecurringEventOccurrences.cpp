/*
 * Checks how a repeating calendar event becomes single occurrences within a date range, and how an
 * edited occurrence is folded back into its series. The timed cases start from weekly(), which
 * gives a 09:00 Berlin series, and compare wall-clock texts from startsInBerlin(), so a wrong UTC
 * offset shows as a shifted hour. Occurrences taken from one expansion are passed to
 * appliedToSeries() to check moves and their undo. The final case sends the same kind of series
 * through LocalCalendarStorage, saving with one instance and reading with another.
 */
#include "Models/UuidText.h"
#include "Services/LocalCalendarStorage.h"
#include "Services/RecurringEventOccurrences.h"
#include "Utilities/Console.h"
#include "tests/support/TestEnvironment.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>

#include <ctime>

// Repeating events kept on this machine are expanded by the system calendar store's own code:
// each occurrence with its own identity and the series' id, and a change from an occurrence
// is a change of the series.

namespace {

// A fixed zone, so the expected texts do not depend on the machine. Its clocks change on 30 March
// and 26 October 2025, and the cases below cross both nights.
const QTimeZone berlin("Europe/Berlin");

// The offset follows from the date: 09:00 on 18 March is 08:00 UTC, while 09:00 on 1 April is
// 07:00 UTC.
Date inBerlin(int year, int month, int day, int hour, int minute = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), berlin));
}

// The start, 18 March 2025, is a Tuesday in winter time and the length is 30 minutes. The rule is
// stored even when it is an empty string, so a caller that wants an event with no rule at all has
// to reset recurrenceRule afterwards.
CalendarEvent weekly(const QString &rule)
{
    CalendarEvent event;
    event.title = QStringLiteral("Standup");
    event.calendarId = QStringLiteral("local-offline-calendar");
    event.startTime = inBerlin(2025, 3, 18, 9);
    event.endTime = inBerlin(2025, 3, 18, 9, 30);
    event.timeZone = QStringLiteral("Europe/Berlin");
    event.recurrenceRule = rule;
    return event;
}

// Keeps the order of the list, so a comparison also checks the order of the occurrences. The end
// is written without its date, as in "2025-03-18 09:00-09:30".
QStringList startsInBerlin(const QList<CalendarEvent> &events)
{
    QStringList starts;
    for (const CalendarEvent &event : events) {
        starts.append(event.startTime.toDateTime().toTimeZone(berlin).toString(
                          QStringLiteral("yyyy-MM-dd HH:mm"))
            + event.endTime.toDateTime().toTimeZone(berlin).toString(QStringLiteral("-HH:mm")));
    }
    return starts;
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot with the same name, with init() and
// cleanup() around every row.
class tst_RecurringEventOccurrences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Console::setSink([](const QString &) { });
    }
    void cleanup() { Console::setSink({}); }

    void occurrencesInARange_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("expected");
        // Summer time starts on 30 March: the wall-clock time stays.
        QTest::newRow("weekly, across summer time")
            << "FREQ=WEEKLY"
            << QStringList {"2025-03-18 09:00-09:30", "2025-03-25 09:00-09:30",
                   "2025-04-01 09:00-09:30", "2025-04-08 09:00-09:30"};
        // COUNT includes the first occurrence, so the series ends on 25 March although the range
        // goes on into April.
        QTest::newRow("with RRULE: and a count")
            << "RRULE:FREQ=WEEKLY;COUNT=2"
            << QStringList {"2025-03-18 09:00-09:30", "2025-03-25 09:00-09:30"};
        // UNTIL is in UTC: 22:59:59 on 27 March is 23:59:59 in Berlin, still winter time, so the
        // 09:00 occurrence on that Thursday belongs to the series.
        QTest::newRow("weekdays, from the editor")
            << "FREQ=WEEKLY;BYDAY=TU,TH;UNTIL=20250327T225959Z"
            << QStringList {"2025-03-18 09:00-09:30", "2025-03-20 09:00-09:30",
                   "2025-03-25 09:00-09:30", "2025-03-27 09:00-09:30"};
        // The hours run 9, 14, 19, and the count stops the series before it reaches the next day.
        QTest::newRow("every five hours") << "FREQ=HOURLY;INTERVAL=5;COUNT=3"
                                          << QStringList {"2025-03-18 09:00-09:30",
                                                 "2025-03-18 14:00-14:30", "2025-03-18 19:00-19:30"};
    }

    void occurrencesInARange()
    {
        QFETCH(QString, rule);
        QFETCH(QStringList, expected);
        const CalendarEvent series = weekly(rule);
        QVERIFY(RecurringEventOccurrences::isRepeating(series));
        // The range ends at midnight before 9 April, so the endless weekly rule gives the Tuesdays
        // 18 and 25 March, 1 and 8 April, and 15 April stays out.
        const QList<CalendarEvent> found = RecurringEventOccurrences::occurrences(
            series, inBerlin(2025, 3, 17, 0), inBerlin(2025, 4, 9, 0));
        QCOMPARE(startsInBerlin(found), expected);
        QSet<QUuid> ids;
        // The first is the event itself; the others name it.
        QCOMPARE(found.first().id, series.id);
        QVERIFY(!RecurringEventOccurrences::seriesIdOf(found.first()));
        for (const CalendarEvent &occurrence : found) {
            ids.insert(occurrence.id);
            if (occurrence.id != series.id) {
                QCOMPARE(occurrence.recurringEventId, std::optional(uuidText(series.id)));
                QCOMPARE(RecurringEventOccurrences::seriesIdOf(occurrence), std::optional(series.id));
            }
            QCOMPARE(occurrence.title, series.title);
        }
        // A set drops duplicates, so equal sizes mean that no two occurrences share an id.
        QCOMPARE(ids.size(), found.size());
        // The same occurrence has the same identity in another range.
        const QList<CalendarEvent> later = RecurringEventOccurrences::occurrences(
            series, found.last().startTime, inBerlin(2025, 4, 9, 0));
        // The range now starts exactly at the last occurrence, which must still be included. In
        // the weekly row it was at index 3 and is now at index 0, so an id made from the position
        // in the result would fail here.
        QCOMPARE(later.first().id, found.last().id);
    }

    // An offline or local series at 02:30 meets the night the clock skips or repeats that time:
    // that occurrence is 03:30 summer time, or the first 02:30.
    void aTimeTheClockSkipsOrRepeats_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<std::optional<QString>>("zone");
        QTest::addColumn<QStringList>("startsInUtc");
        // 02:30 on 29 March is winter time, 01:30 UTC. On 30 March that time does not exist; with
        // the offset from before the change it is again 01:30 UTC, shown as 03:30 summer time. On
        // 31 March 02:30 is 00:30 UTC.
        const QStringList spring {
            "2025-03-29T01:30:00Z", "2025-03-30T01:30:00Z", "2025-03-31T00:30:00Z"};
        // On 26 October 02:30 comes twice, at 00:30 and at 01:30 UTC, and the earlier one is
        // expected. The next day is in winter time, so 02:30 is 01:30 UTC.
        const QStringList autumn {
            "2025-10-25T00:30:00Z", "2025-10-26T00:30:00Z", "2025-10-27T01:30:00Z"};
        QTest::newRow("spring, in its zone")
            << QDate(2025, 3, 29) << std::optional<QString>(u"Europe/Berlin"_qs) << spring;
        // Without a zone the series follows the zone of the process, which the test sets to
        // Berlin, so the same UTC times are expected.
        QTest::newRow("spring, local") << QDate(2025, 3, 29) << std::optional<QString>() << spring;
        QTest::newRow("autumn, in its zone")
            << QDate(2025, 10, 25) << std::optional<QString>(u"Europe/Berlin"_qs) << autumn;
        QTest::newRow("autumn, local") << QDate(2025, 10, 25) << std::optional<QString>() << autumn;
    }

    void aTimeTheClockSkipsOrRepeats()
    {
        QFETCH(QDate, first);
        QFETCH(std::optional<QString>, zone);
        QFETCH(QStringList, startsInUtc);
        // Has to come before the expansion, since the rows without a zone depend on it. tzset()
        // makes the C library read TZ again.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // QVERIFY and QCOMPARE return from the function when they fail, so the guard is what
        // removes TZ on every way out. Left in place, it would change what local time means for
        // the cases that follow.
        const auto restore = qScopeGuard([] {
            qunsetenv("TZ");
            tzset();
        });
        CalendarEvent series = weekly(u"FREQ=DAILY;COUNT=3"_qs);
        series.startTime = Date::fromDateTime(QDateTime(first, QTime(2, 30), berlin));
        series.endTime = Date::fromDateTime(QDateTime(first, QTime(3, 0), berlin));
        series.timeZone = zone;
        QStringList starts;
        for (const CalendarEvent &occurrence :
            RecurringEventOccurrences::occurrences(series, series.startTime,
                Date::fromDateTime(QDateTime(first.addDays(5), QTime(0, 0), berlin)))) {
            // On 30 March the start moves to 03:30 summer time, but the wall-clock end of 03:00 is
            // 01:00 UTC, half an hour before it. An end worked out on its own from the clock would
            // therefore lie before the start.
            QVERIFY(occurrence.endTime >= occurrence.startTime);
            starts.append(occurrence.startTime.toDateTime().toUTC().toString(Qt::ISODate));
        }
        QCOMPARE(starts, startsInUtc);
    }

    // A missing rule, a text that is no rule and a rule of blanks all count as not repeating.
    // expanded() must hand such events back unchanged and in the same order.
    void eventsWithoutARuleStayAsTheyAre()
    {
        CalendarEvent single = weekly(QString());
        single.recurrenceRule.reset();
        CalendarEvent unreadable = weekly(QStringLiteral("EVERY TUESDAY"));
        CalendarEvent blank = weekly(QStringLiteral("  "));
        const QList<CalendarEvent> events {single, unreadable, blank};
        for (const CalendarEvent &event : events)
            QVERIFY(!RecurringEventOccurrences::isRepeating(event));
        QCOMPARE(RecurringEventOccurrences::expanded(
                     events, inBerlin(2025, 3, 1, 0), inBerlin(2025, 5, 1, 0)),
            events);
    }

    // An all-day event runs from local midnight to the next local midnight, so the end is the
    // first day that no longer belongs to it.
    void anAllDaySeriesKeepsWholeDays()
    {
        CalendarEvent series;
        series.title = QStringLiteral("Holiday");
        series.isAllDay = true;
        series.startTime = Date::fromDateTime(QDate(2025, 3, 28).startOfDay(Qt::LocalTime));
        series.endTime = Date::fromDateTime(QDate(2025, 3, 29).startOfDay(Qt::LocalTime));
        series.recurrenceRule = QStringLiteral("FREQ=DAILY;COUNT=4");
        const QList<CalendarEvent> days = RecurringEventOccurrences::occurrences(series,
            Date::fromDateTime(QDate(2025, 3, 1).startOfDay(Qt::LocalTime)),
            Date::fromDateTime(QDate(2025, 4, 30).startOfDay(Qt::LocalTime)));
        QCOMPARE(days.size(), 4);
        for (qsizetype i = 0; i < days.size(); ++i) {
            // The expected midnights are counted in calendar days, not in steps of 86400 seconds,
            // because a day on which the clocks change is not 24 hours long.
            QCOMPARE(days[i].startTime.toDateTime().toLocalTime(),
                QDate(2025, 3, 28).addDays(i).startOfDay(Qt::LocalTime));
            QCOMPARE(days[i].endTime.toDateTime().toLocalTime(),
                QDate(2025, 3, 29).addDays(i).startOfDay(Qt::LocalTime));
        }
        // The third day moved to the next: the series starts a day later, still whole days.
        CalendarEvent moved = days[2];
        moved.startTime = Date::fromDateTime(QDate(2025, 3, 31).startOfDay(Qt::LocalTime));
        moved.endTime = Date::fromDateTime(QDate(2025, 4, 1).startOfDay(Qt::LocalTime));
        // The new start has overwritten the old one in moved.startTime, so the shift of one day
        // has to come from the series and the occurrence's other fields. Moving 30 March to 31
        // March takes the series from 28 to 29 March.
        const CalendarEvent changed = RecurringEventOccurrences::appliedToSeries(series, moved);
        QCOMPARE(changed.id, series.id);
        QCOMPARE(changed.startTime.toDateTime().toLocalTime(), QDate(2025, 3, 29).startOfDay(Qt::LocalTime));
        QCOMPARE(changed.endTime.toDateTime().toLocalTime(), QDate(2025, 3, 30).startOfDay(Qt::LocalTime));
    }

    // A change from an occurrence moves the series by as much as the occurrence moved and
    // takes its texts; the occurrence's identity stays when the series moves, so an undo of
    // the move finds it again.
    void aChangeFromAnOccurrenceIsAChangeOfTheSeries()
    {
        const CalendarEvent series = weekly(QStringLiteral("FREQ=WEEKLY;COUNT=5"));
        const QList<CalendarEvent> found = RecurringEventOccurrences::occurrences(
            series, inBerlin(2025, 3, 1, 0), inBerlin(2025, 5, 1, 0));
        QCOMPARE(found.size(), 5);
        // The third occurrence, on 1 April, lies in summer time while the series starts in winter
        // time.
        CalendarEvent edited = found[2];
        edited.title = QStringLiteral("Standup (later)");
        // The start moves by one hour and the end by two, so the length grows from 30 to 90
        // minutes and the series becomes 10:00-11:30 on its own first day.
        edited.startTime = edited.startTime.addingTimeInterval(3600);
        edited.endTime = edited.endTime.addingTimeInterval(2 * 3600);
        const CalendarEvent changed = RecurringEventOccurrences::appliedToSeries(series, edited);
        QCOMPARE(changed.id, series.id);
        // The edited occurrence names the series in this field. Copied along, it would make the
        // series look like an occurrence of itself.
        QVERIFY(!changed.recurringEventId);
        QCOMPARE(changed.title, edited.title);
        QCOMPARE(startsInBerlin({changed}), QStringList {"2025-03-18 10:00-11:30"});
        QCOMPARE(changed.recurrenceRule, series.recurrenceRule);

        // Back: the occurrence as it was before, applied to the moved series.
        const CalendarEvent back = RecurringEventOccurrences::appliedToSeries(changed, found[2]);
        // In the moved series this occurrence is 10:00-11:30 and found[2] says 09:00-09:30, so the
        // start goes back one hour and the end two.
        QCOMPARE(startsInBerlin({back}), QStringList {"2025-03-18 09:00-09:30"});
    }

    void theOfflineStoreGivesEveryOccurrence()
    {
        // Declared before both storages, so the directory is removed only after they are gone.
        QTemporaryDir dir;
        CalendarEvent series = weekly(QStringLiteral("FREQ=WEEKLY"));
        CalendarEvent single = weekly(QString());
        single.recurrenceRule.reset();
        single.title = QStringLiteral("Once");
        single.startTime = inBerlin(2025, 3, 19, 12);
        single.endTime = inBerlin(2025, 3, 19, 13);
        {
            // The inner scope destroys this instance before the next one opens the directory, so
            // nothing can be carried over in memory.
            LocalCalendarStorage storage(dir.path());
            QVERIFY(storage.saveLocalEvents({series, single}));
        }
        // As after a restart: read from the file.
        LocalCalendarStorage storage(dir.path());
        const QList<CalendarEvent> month
            = storage.getLocalEvents(inBerlin(2025, 3, 1, 0), inBerlin(2025, 4, 1, 0));
        // Two occurrences, 18 and 25 March, and the single event.
        QCOMPARE(month.size(), 3);
        // The single event on 19 March comes after the occurrence on 25 March, so the result
        // follows the order of the stored events and is not sorted by time.
        QCOMPARE(month.last().title, QStringLiteral("Once"));
        const QList<CalendarEvent> april
            = storage.getLocalEvents(inBerlin(2025, 4, 1, 0), inBerlin(2025, 5, 1, 0));
        // The series began before this range and must still fill it, while the single event from
        // March is left out.
        QCOMPARE(startsInBerlin(april),
            (QStringList {"2025-04-01 09:00-09:30", "2025-04-08 09:00-09:30",
                "2025-04-15 09:00-09:30", "2025-04-22 09:00-09:30", "2025-04-29 09:00-09:30"}));
        // The stored record is still the one series.
        QCOMPARE(storage.loadLocalEvents().size(), 2);
    }
};

// The class is defined in this source file, so the .moc file has to be included after it to supply
// the meta-object code.
TOVRELA_TEST_MAIN(tst_RecurringEventOccurrences)
#include "tst_RecurringEventOccurrences.moc"
