/*
 * Checks the translation between the repeat controls and recurrence rule text in both directions.
 * Rows of controls are built into a rule, the rule is compared with the expected text, read back,
 * and rebuilt to the same text. Other spellings of the rule must open in the same controls, and
 * libical acts as an independent judge of the syntax. The rule then travels through the calendar
 * service to a fake Google server and is compared with what was stored there. Further tests cover
 * refused input, custom text, rules that the controls cannot show, and labels.
 */
#include "Features/Calendar/Editor/RecurrenceRuleBuilder.h"
#include "Services/GoogleCalendarService.h"
#include "Utilities/Console.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/FakeGoogleServer.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonArray>

#include <libical/ical.h>

namespace {

// Passed explicitly to the date helper, build and read, so these expectations do not rest on the
// TZ variable.
const QTimeZone berlin("Europe/Berlin");

Date at(const QString &text)
{
    return TestDates::at(text, berlin);
}

using Controls = RecurrenceRuleBuilder::Controls;

Controls controls(RecurrenceType type, int interval = 1)
{
    Controls result;
    result.type = type;
    result.interval = interval;
    return result;
}

// Works on a copy and sets both the date and the count. The builder uses the one that the end type
// selects: rows ending on a date carry the count 10, yet their rules have no COUNT.
Controls ending(Controls base, RecurrenceEndType end, const QDate &date = {}, int count = 10)
{
    base.endType = end;
    base.endDate = date;
    base.count = count;
    return base;
}

// A set has no order, so the order in the rule is the builder's work: {5, 1, 3} comes out as
// MO,WE,FR and {6, 0} as SU,SA, counted from Sunday as 0.
Controls onDays(Controls base, QSet<int> days)
{
    base.weekdays = std::move(days);
    return base;
}

// The weekday and its ordinal are not given here; the builder takes them from the event's start.
Controls byWeekday(Controls base)
{
    base.monthlyType = MonthlyRecurrenceType::sameWeekday;
    return base;
}

// libical reads the text as a rule of the right frequency.
bool libicalReads(const QString &rule)
{
    // libical keeps its last error until it is cleared, so an earlier bad rule would make a good
    // one look wrong. It is cleared again below so that nothing leaks into later calls.
    icalerror_clear_errno();
    const icalrecurrencetype parsed = icalrecurrencetype_from_string(rule.toUtf8().constData());
    const bool ok = parsed.freq != ICAL_NO_RECURRENCE && icalerrno == ICAL_NO_ERROR;
    icalerror_clear_errno();
    return ok;
}

} // namespace

// Lets Controls travel through QVariant, which addColumn and QFETCH need. The macro has to stand
// outside any namespace, hence the full name in place of the alias.
Q_DECLARE_METATYPE(RecurrenceRuleBuilder::Controls)

class tst_RecurrenceRuleBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row, so console output is swallowed during a
    // row and the sink is replaced again after it.
    void init()
    {
        Console::setSink([](const QString &) { });
    }

    void cleanup() { Console::setSink({}); }

    void rules_data()
    {
        QTest::addColumn<Controls>("input");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("rule");
        // The 30th is the fifth Tuesday of September 2025, (30 - 1) / 7 + 1 = 5 in whole numbers,
        // which is where BYDAY=5TU comes from. The 8th gives 2MO and the 7th gives 1SU in the same
        // way.
        const QString tuesday = QStringLiteral("2025-09-30 09:00");
        using T = RecurrenceType;
        using E = RecurrenceEndType;
        // An interval of 1 is the default and is left out of the text.
        QTest::newRow("daily") << controls(T::daily) << tuesday << false << "FREQ=DAILY";
        QTest::newRow("daily every 3, 10 times")
            << ending(controls(T::daily, 3), E::afterOccurrences, {}, 10) << tuesday << false
            << "FREQ=DAILY;INTERVAL=3;COUNT=10";
        QTest::newRow("weekly by days") << onDays(controls(T::weekly, 2), {5, 1, 3}) << tuesday
                                        << false << "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,FR";
        // A timed rule ends at the last second of the chosen local day. On 31 March 2026 Berlin is
        // at UTC+2, so 23:59:59 becomes 21:59:59Z.
        QTest::newRow("weekly until, timed: UTC end of the day")
            << ending(onDays(controls(T::weekly), {6, 0}), E::onDate, QDate(2026, 3, 31))
            << tuesday << false << "FREQ=WEEKLY;BYDAY=SU,SA;UNTIL=20260331T215959Z";
        // An all-day event has no time of day, so UNTIL is a bare date with no shift to UTC.
        QTest::newRow("weekly until, all-day: the date")
            << ending(onDays(controls(T::weekly), {6, 0}), E::onDate, QDate(2026, 3, 31))
            << QStringLiteral("2025-09-30 00:00") << true << "FREQ=WEEKLY;BYDAY=SU,SA;UNTIL=20260331";
        QTest::newRow("weekly without days") << controls(T::weekly) << tuesday << false << "FREQ=WEEKLY";
        QTest::newRow("monthly by day") << controls(T::monthly) << tuesday << false << "FREQ=MONTHLY";
        QTest::newRow("monthly fifth Tuesday, 6 times")
            << ending(byWeekday(controls(T::monthly)), E::afterOccurrences, {}, 6) << tuesday
            << false << "FREQ=MONTHLY;BYDAY=5TU;COUNT=6";
        QTest::newRow("monthly second Monday")
            << byWeekday(controls(T::monthly)) << QStringLiteral("2025-09-08 09:00") << false
            << "FREQ=MONTHLY;BYDAY=2MO";
        QTest::newRow("monthly first Sunday, all-day")
            << byWeekday(controls(T::monthly)) << QStringLiteral("2025-09-07 00:00") << true
            << "FREQ=MONTHLY;BYDAY=1SU";
        QTest::newRow("yearly every 2") << controls(T::yearly, 2) << tuesday << false
                                        << "FREQ=YEARLY;INTERVAL=2";
        QTest::newRow("yearly until, all-day")
            << ending(controls(T::yearly), E::onDate, QDate(2030, 1, 1))
            << QStringLiteral("2025-09-30 00:00") << true << "FREQ=YEARLY;UNTIL=20300101";
        QTest::newRow("daily until in summer time")
            << ending(controls(T::daily), E::onDate, QDate(2025, 10, 10)) << tuesday << false
            << "FREQ=DAILY;UNTIL=20251010T215959Z";
    }

    // Every output is read by libical, reads back into the same controls' text, and reaches
    // the fake Google server as an "RRULE:" line it stores and returns.
    void rules()
    {
        QFETCH(Controls, input);
        QFETCH(QString, start);
        QFETCH(bool, allDay);
        QFETCH(QString, rule);
        const auto result = RecurrenceRuleBuilder::build(input, at(start), allDay, berlin);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.rule.value_or(QString()), rule);
        QVERIFY(libicalReads(rule));
        QVERIFY(RecurrenceRuleBuilder::validationError(rule).isEmpty());

        // The start goes in again because the rule alone is not enough: 5TU fits the monthly
        // control only if the event itself falls on a fifth Tuesday.
        const Controls back = RecurrenceRuleBuilder::read(rule, at(start), allDay, berlin);
        QVERIFY(back.type != RecurrenceType::custom);
        QCOMPARE(RecurrenceRuleBuilder::build(back, at(start), allDay, berlin).rule, result.rule);

        // In every order of its parts, as libical writes it, and with the default interval
        // and lists written out in another order, the rule opens in the same controls.
        QStringList parts = rule.split(QLatin1Char(';'));
        // next_permutation reaches each order only when it begins with the sorted one. Three parts
        // give 6 variants, and the do-while also covers a rule with a single part.
        std::sort(parts.begin(), parts.end());
        QStringList variants;
        do {
            variants.append(parts.join(QLatin1Char(';')));
        } while (std::next_permutation(parts.begin(), parts.end()));
        icalrecurrencetype parsed = icalrecurrencetype_from_string(rule.toUtf8().constData());
        char *written = icalrecurrencetype_as_string_r(&parsed);
        // The _r call hands over a buffer that the caller must free, so the text is copied into a
        // QString before the release.
        variants.append(QString::fromUtf8(written));
        icalmemory_free_buffer(written);
        if (!rule.contains(QStringLiteral("INTERVAL=")))
            variants.append(QStringLiteral("INTERVAL=1;") + rule);
        // Cuts out the text between "BYDAY=" and the next semicolon, such as SU,SA. A rule without
        // BYDAY yields one empty item, so the size check below skips it.
        QStringList days = rule.section(QStringLiteral("BYDAY="), 1).section(QLatin1Char(';'), 0, 0)
                               .split(QLatin1Char(','));
        if (days.size() > 1) {
            std::reverse(days.begin(), days.end());
            QString reversed = rule;
            reversed.replace(rule.section(QStringLiteral("BYDAY="), 1).section(QLatin1Char(';'), 0, 0),
                days.join(QLatin1Char(',')));
            // Mixes three differences in one variant: reversed days, lower case and the prefix, as
            // in "RRULE:freq=weekly;byday=sa,su". Reading has to accept them together.
            variants.append(u"RRULE:"_qs + reversed.toLower());
        }
        for (const QString &variant : std::as_const(variants)) {
            const Controls reread = RecurrenceRuleBuilder::read(variant, at(start), allDay, berlin);
            // Compared with the controls read from the plain rule, not with the input, which can
            // hold values that the rule does not show, such as an unused count.
            QVERIFY2(reread == back, qPrintable(variant));
        }

        FakeGoogleServer server;
        FakeGoogleCalendar google(server);
        // The token callback holds google by reference, so google is declared first and outlives
        // the service.
        GoogleCalendarService service([&google] { return google.accessToken; }, google.baseURL());
        CalendarEvent event;
        event.title = QStringLiteral("Repeats");
        event.startTime = at(start);
        // An all-day event ends at the next midnight, as its end is exclusive; a timed one lasts
        // an hour.
        event.endTime = event.startTime.addingTimeInterval(allDay ? 86400 : 3600);
        event.isAllDay = allDay;
        event.timeZone = QStringLiteral("Europe/Berlin");
        event.recurrenceRule = rule;
        QVERIFY(awaitTask(service.createEvent(event, QStringLiteral("primary"))));
        const auto stored = google.eventsOf(QStringLiteral("primary"));
        QCOMPARE(stored.size(), 1);
        const QJsonArray lines = stored.first().value(u"recurrence").toArray();
        QCOMPARE(lines.size(), 1);
        const QString line = lines.first().toString();
        QVERIFY2(line.startsWith(QStringLiteral("RRULE:")), qPrintable(line));
        // Skips the six characters of "RRULE:" so that the bare rule is parsed and compared.
        QVERIFY(libicalReads(line.mid(6)));
        QCOMPARE(line.mid(6), rule);
    }

    void refusals_data()
    {
        QTest::addColumn<Controls>("input");
        QTest::addColumn<QString>("error");
        using T = RecurrenceType;
        using E = RecurrenceEndType;
        Controls custom = controls(T::custom);
        custom.customRule = QStringLiteral("EVERY OTHER TUESDAY");
        QTest::newRow("custom that libical cannot read")
            << custom << "This is not a recurrence rule: EVERY OTHER TUESDAY";
        // The row above has already stored its own copy, so changing custom here does not affect
        // it.
        custom.customRule = QStringLiteral("FREQ=DAILY;COUNT=0");
        QTest::newRow("custom count zero") << custom << "Count and interval must be at least 1.";
        QTest::newRow("interval zero") << controls(T::daily, 0) << "Repeat every must be at least 1.";
        QTest::newRow("count zero") << ending(controls(T::daily), E::afterOccurrences, {}, 0)
                                    << "The number of occurrences must be at least 1.";
        // The refusals start on 30 September, so an end on the 1st comes too early.
        QTest::newRow("until before the start")
            << ending(controls(T::daily), E::onDate, QDate(2025, 9, 1))
            << "The end date must be after the event's start.";
    }

    void refusals()
    {
        QFETCH(Controls, input);
        QFETCH(QString, error);
        const auto result = RecurrenceRuleBuilder::build(input, at(QStringLiteral("2025-09-30 09:00")), false, berlin);
        QCOMPARE(result.error, error);
        // A refusal carries a message and no rule, so a caller cannot save a half-built one.
        QVERIFY(!result.rule);
    }

    void customRules()
    {
        const Date start = at(QStringLiteral("2025-09-30 09:00"));
        // The interval of 4 and the end type below are set on purpose: with a custom rule the text
        // wins, and neither adds a part or causes a refusal.
        Controls custom = controls(RecurrenceType::custom, 4);
        custom.customRule = QStringLiteral("  RRULE:FREQ=DAILY;COUNT=5 ");
        custom.endType = RecurrenceEndType::onDate;
        QCOMPARE(RecurrenceRuleBuilder::build(custom, start, false, berlin).rule,
            std::optional<QString>(QStringLiteral("FREQ=DAILY;COUNT=5")));
        custom.customRule = QStringLiteral("   ");
        const auto blank = RecurrenceRuleBuilder::build(custom, start, false, berlin);
        // Blank text is valid and means no repetition. A missing rule is therefore not a sign of
        // failure; ok() is what tells the two apart.
        QVERIFY(blank.ok());
        QVERIFY(!blank.rule);
    }

    // Rules the controls cannot show open as Custom with their original text.
    void readingKeepsWhatTheControlsCannotShow_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("by month day") << "FREQ=MONTHLY;BYMONTHDAY=15";
        // The monthly control counts weekdays from the start of the month, so the last Friday does
        // not fit it.
        QTest::newRow("last Friday") << "FREQ=MONTHLY;BYDAY=-1FR";
        // The event starts on a fifth Tuesday, for which the control stands for 5TU. Showing 2MO
        // there would change the rule on the next save.
        QTest::newRow("ordinal of another day") << "FREQ=MONTHLY;BYDAY=2MO";
        // The control holds a date and stands for the end of that day, 21:59:59Z here. 10:00Z
        // would be lost, so the rule stays as text.
        QTest::newRow("until at another time") << "FREQ=DAILY;UNTIL=20251010T100000Z";
        // The controls have a single end type, so one of the two limits would be dropped.
        QTest::newRow("count and until") << "FREQ=DAILY;COUNT=3;UNTIL=20251010T215959Z";
        QTest::newRow("a part twice") << "FREQ=WEEKLY;BYDAY=MO;BYDAY=TU";
        QTest::newRow("week start") << "FREQ=WEEKLY;WKST=SU;BYDAY=MO";
        QTest::newRow("empty") << "";
        QTest::newRow("garbage") << "hello";
    }

    void readingKeepsWhatTheControlsCannotShow()
    {
        QFETCH(QString, rule);
        const Controls read = RecurrenceRuleBuilder::read(rule, at(QStringLiteral("2025-09-30 09:00")), false, berlin);
        QCOMPARE(read.type, RecurrenceType::custom);
        QCOMPARE(read.customRule, rule);
    }

    void labels()
    {
        QCOMPARE(RecurrenceRuleBuilder::intervalLabel(RecurrenceType::daily, 1), QStringLiteral("day"));
        // The singular is for exactly 1; zero takes the plural although build refuses it as an
        // interval.
        QCOMPARE(RecurrenceRuleBuilder::intervalLabel(RecurrenceType::daily, 0), QStringLiteral("days"));
        QCOMPARE(RecurrenceRuleBuilder::intervalLabel(RecurrenceType::yearly, 2), QStringLiteral("years"));
        QCOMPARE(RecurrenceRuleBuilder::intervalLabel(RecurrenceType::custom, 1), QString());
        QCOMPARE(RecurrenceRuleBuilder::recurrenceTypeFromRawValue(QStringLiteral("weekly")),
            std::optional(RecurrenceType::weekly));
        // Raw type names must match in case, unlike rule text, which is read in lower case as
        // well.
        QVERIFY(!RecurrenceRuleBuilder::recurrenceTypeFromRawValue(QStringLiteral("Weekly")));
    }
};

// As the Q_OBJECT class is defined in a source file, the moc include has to follow it.
TOVRELA_TEST_MAIN(tst_RecurrenceRuleBuilder)
#include "tst_RecurrenceRuleBuilder.moc"
