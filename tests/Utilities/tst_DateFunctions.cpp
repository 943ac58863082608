/*
 * Compares rounding, week and month bounds and minutes since midnight with literal local times.
 * For the table-driven tests, a _data slot fills the rows and the slot of the same name fetches
 * them, turns the text into a Date through local() and compares the result with the expected
 * column. Europe/Berlin is the usual zone, as its 2024 clock changes give one day of 23 hours and
 * one of 25. Two tests also set the process-wide default locale or the TZ variable, so cleanup()
 * resets both after every row.
 */
#include "Utilities/DateFunctions.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <cmath>

namespace {

// Fractions of a second do not show in this format, so rounding() needs its own comparison of the
// raw value.
const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");

UserCalendar berlin(Qt::DayOfWeek firstDay = Qt::Monday)
{
    return UserCalendar {firstDay, QTimeZone("Europe/Berlin")};
}

Date local(const QString &text, const QTimeZone &zone)
{
    return TestDates::at(text, zone);
}

QString shown(Date date, const QTimeZone &zone)
{
    return TestDates::shown(date, zone, format);
}

} // namespace

// QVariant must know the enum before a test column can store it and QFETCH can read it back. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(RoundingRule)

class tst_DateFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every data row, even a failed one, so a German locale or a Berlin TZ set by one
    // row cannot leak into the next test.
    void cleanup()
    {
        QLocale::setDefault(QLocale::system());
        qunsetenv("TZ");
    }

    // Seconds are dropped before the step applies: 10:00:45 counts as 10:00, which is already on
    // the grid, so even rounding up stays there. With a step of 15 the middle lies at 7.5 minutes,
    // so 10:07 goes back to 10:00 and 10:08 goes on to 10:15.
    void rounding_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("step");
        QTest::addColumn<RoundingRule>("rule");
        QTest::addColumn<QString>("expected");
        const auto down = RoundingRule::down;
        const auto up = RoundingRule::up;
        const auto nearest = RoundingRule::toNearestOrAwayFromZero;
        QTest::newRow("10:07 down") << "2024-01-15 10:07:00" << 15 << down << "2024-01-15 10:00:00";
        QTest::newRow("10:07 up") << "2024-01-15 10:07:00" << 15 << up << "2024-01-15 10:15:00";
        QTest::newRow("10:07 nearest")
            << "2024-01-15 10:07:00" << 15 << nearest << "2024-01-15 10:00:00";
        QTest::newRow("10:08 nearest")
            << "2024-01-15 10:08:00" << 15 << nearest << "2024-01-15 10:15:00";
        QTest::newRow("tie goes away from zero")
            << "2024-01-15 10:05:00" << 10 << nearest << "2024-01-15 10:10:00";
        // A true round-half-to-even would turn 5/10 into 0 and give 10:00. The expected 10:10
        // shows that this rule is handled like toNearestOrAwayFromZero.
        QTest::newRow("other rules round to nearest")
            << "2024-01-15 10:05:00" << 10 << RoundingRule::toNearestOrEven
            << "2024-01-15 10:10:00";
        // Minute 52 rounds up to 60, which must carry into the hour. The next two rows carry on
        // into the day and the year.
        QTest::newRow("10:52 up carries")
            << "2024-01-15 10:52:00" << 15 << up << "2024-01-15 11:00:00";
        QTest::newRow("23:50 up is next day")
            << "2024-01-15 23:50:00" << 15 << up << "2024-01-16 00:00:00";
        QTest::newRow("year end carries")
            << "2024-12-31 23:59:00" << 15 << up << "2025-01-01 00:00:00";
        QTest::newRow("seconds ignored up")
            << "2024-01-15 10:00:45" << 15 << up << "2024-01-15 10:00:00";
        QTest::newRow("seconds ignored down")
            << "2024-01-15 10:07:59" << 15 << down << "2024-01-15 10:00:00";
        QTest::newRow("on the grid stays up")
            << "2024-01-15 10:00:00" << 15 << up << "2024-01-15 10:00:00";
        QTest::newRow("on the grid stays down")
            << "2024-01-15 10:00:00" << 15 << down << "2024-01-15 10:00:00";
        // 01:52 rounds up to 02:00, a time that Berlin skipped that morning, so the result is
        // 03:00, the first moment after the gap.
        QTest::newRow("into the spring-forward gap")
            << "2024-03-31 01:52:00" << 15 << up << "2024-03-31 03:00:00";
    }

    void rounding()
    {
        QFETCH(QString, input);
        QFETCH(int, step);
        QFETCH(RoundingRule, rule);
        QFETCH(QString, expected);
        const UserCalendar calendar = berlin();
        // The added quarter second must be gone from the result. The text comparison would not
        // notice it, but the floor comparison at the end fails if any fraction survives.
        const Date date = local(input, calendar.timeZone).addingTimeInterval(0.25);
        QCOMPARE(shown(roundedToNearest(date, step, rule, calendar), calendar.timeZone), expected);
        const double result = roundedToNearest(date, step, rule, calendar).timeIntervalSince1970();
        QCOMPARE(result, std::floor(result));
    }

    // Ordinary rounding would drop the 30 seconds of this input, so equality shows that a step of
    // 0 or less hands back the date untouched.
    void nonPositiveStepReturnsInput()
    {
        const Date date = local(QStringLiteral("2024-01-15 10:07:30"), QTimeZone::utc());
        QCOMPARE(roundedToNearest(date, 0, RoundingRule::up, berlin()), date);
        QCOMPARE(roundedToNearest(date, -15, RoundingRule::down, berlin()), date);
    }

    void unrepresentableDatesComeBackUnchanged_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("far future") << 1e300;
        QTest::newRow("far past") << -1e300;
        QTest::newRow("infinity") << double(INFINITY);
    }

    // Where no calendar day can be worked out, the date functions return their input, and the
    // minute count, which has no date to return, is 0.
    void unrepresentableDatesComeBackUnchanged()
    {
        QFETCH(double, seconds);
        const Date date = Date::fromTimeIntervalSinceReferenceDate(seconds);
        QCOMPARE(startOfWeek(date, berlin()), date);
        QCOMPARE(startOfMonth(date, berlin()), date);
        QCOMPARE(endOfMonth(date, berlin()), date);
        QCOMPARE(roundedToNearest(date, 15, RoundingRule::up, berlin()), date);
        // The leading :: is needed because the test slot of the same name hides the free function
        // inside this class.
        QCOMPARE(::minutesSinceStartOfDay(date, berlin()), 0);
    }

    // A month ends within itself, at 23:59:59 of its last day, not at the next month's midnight.
    // The rows sit on both sides of that border: 2024-02-29 23:59:59 still yields February, and
    // one second later yields March.
    void monthBounds_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("leap February") << "2024-02-10 13:45:00"
                                       << "2024-02-01 00:00:00"
                                       << "2024-02-29 23:59:59";
        QTest::newRow("last second of February") << "2024-02-29 23:59:59"
                                                 << "2024-02-01 00:00:00"
                                                 << "2024-02-29 23:59:59";
        QTest::newRow("first instant of March") << "2024-03-01 00:00:00"
                                                << "2024-03-01 00:00:00"
                                                << "2024-03-31 23:59:59";
        QTest::newRow("December") << "2023-12-31 23:00:00"
                                  << "2023-12-01 00:00:00"
                                  << "2023-12-31 23:59:59";
        QTest::newRow("plain February") << "2023-02-14 08:00:00"
                                        << "2023-02-01 00:00:00"
                                        << "2023-02-28 23:59:59";
    }

    void monthBounds()
    {
        QFETCH(QString, input);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const UserCalendar calendar = berlin();
        const Date date = local(input, calendar.timeZone);
        QCOMPARE(shown(startOfMonth(date, calendar), calendar.timeZone), start);
        QCOMPARE(shown(endOfMonth(date, calendar), calendar.timeZone), end);
    }

    // The start is found by going back to the locale's first weekday, or staying put on that day.
    // From Wednesday 2024-01-17 that means three days to Sunday for en_US, two to Monday for de_DE
    // and four to Saturday for ar_EG.
    void weekStartFollowsLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Wednesday, weeks from Sunday") << "en_US"
                                                      << "2024-01-17 15:20:00"
                                                      << "2024-01-14 00:00:00";
        QTest::newRow("Wednesday, weeks from Monday") << "de_DE"
                                                      << "2024-01-17 15:20:00"
                                                      << "2024-01-15 00:00:00";
        QTest::newRow("on the first weekday, Sunday") << "en_US"
                                                      << "2024-01-14 09:00:00"
                                                      << "2024-01-14 00:00:00";
        QTest::newRow("on the first weekday, Monday") << "de_DE"
                                                      << "2024-01-15 00:00:00"
                                                      << "2024-01-15 00:00:00";
        QTest::newRow("Sunday, weeks from Monday") << "de_DE"
                                                   << "2024-01-21 23:59:59"
                                                   << "2024-01-15 00:00:00";
        QTest::newRow("across a year") << "de_DE"
                                       << "2025-01-01 12:00:00"
                                       << "2024-12-30 00:00:00";
        QTest::newRow("weeks from Saturday") << "ar_EG"
                                             << "2024-01-17 12:00:00"
                                             << "2024-01-13 00:00:00";
    }

    void weekStartFollowsLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Locale and TZ must both be set before the current calendar is read, since its first
        // weekday and its zone follow from them.
        QLocale::setDefault(QLocale(locale));
        qputenv("TZ", "Europe/Berlin");
        const UserCalendar calendar = UserCalendar::current();
        QCOMPARE(calendar.timeZone.id(), QByteArray("Europe/Berlin"));
        const Date date = local(input, calendar.timeZone);
        QCOMPARE(shown(startOfWeek(date), calendar.timeZone), expected);
    }

    void weekStartsAtTheDaysFirstMoment()
    {
        // Brazil skipped midnight on 2018-11-04: that Sunday began at 01:00.
        const UserCalendar calendar {Qt::Sunday, QTimeZone("America/Sao_Paulo")};
        // A Wednesday, so the week start lies three days back, on the Sunday without a midnight.
        const Date wednesday = local(QStringLiteral("2018-11-07 12:00:00"), calendar.timeZone);
        QCOMPARE(shown(startOfWeek(wednesday, calendar), calendar.timeZone),
            QStringLiteral("2018-11-04 01:00:00"));
    }

    void minutesSinceStartOfDay_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("minutes");
        QTest::newRow("midnight") << "2024-01-15 00:00:00" << 0;
        QTest::newRow("last second") << "2024-01-15 23:59:59" << 1439;
        QTest::newRow("14:30") << "2024-01-15 14:30:00" << 870;
        // Two hours pass from midnight to 02:00, the clock jumps to 03:00 and 30 more minutes
        // follow: 120 + 30 = 150, not the 210 that the clock face suggests.
        QTest::newRow("spring-forward day counts elapsed time") << "2024-03-31 03:30:00" << 150;
        // The hour from 02:00 to 03:00 runs twice, so 04:00 comes five hours after midnight: 5 *
        // 60 = 300.
        QTest::newRow("fall-back day counts elapsed time") << "2024-10-27 04:00:00" << 300;
    }

    void minutesSinceStartOfDay()
    {
        QFETCH(QString, input);
        QFETCH(int, minutes);
        const UserCalendar calendar = berlin();
        QCOMPARE(::minutesSinceStartOfDay(local(input, calendar.timeZone), calendar), minutes);
        // The current calendar reads the time zone afresh on every call.
        qputenv("TZ", "Europe/Berlin");
        QCOMPARE(::minutesSinceStartOfDay(local(input, calendar.timeZone)), minutes);
    }
};

TOVRELA_TEST_MAIN(tst_DateFunctions)
#include "tst_DateFunctions.moc"
