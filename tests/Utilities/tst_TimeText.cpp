/*
 * Checks the text forms of times row by row: first how TimeText strips seconds from format
 * strings, then the finished times in several locales, and last the labels that the calendar
 * timeline builds with the C locale as default. A slot ending in _data fills the rows for the slot
 * it is named after, which runs once per row. Only the last test changes the process-wide default
 * locale, and cleanup() puts it back.
 */
#include "Features/Calendar/Timeline/TimelineGeometry.h"
#include "Features/Calendar/Timeline/TimelineMath.h"
#include "Utilities/TimeText.h"
#include "tests/support/TestEnvironment.h"

#include <QTimeZone>

// Times on screen never show seconds, whatever the locale; the C locale (a session without
// LANG) is the one whose short form has them.
class tst_TimeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test, failed ones too, so the C locale set below can't leak
    // into the next.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void formatsLoseTheirSeconds_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("C") << u"HH:mm:ss"_qs << u"HH:mm"_qs;
        QTest::newRow("12-hour with zone") << u"h:mm:ss AP t"_qs << u"h:mm AP t"_qs;
        QTest::newRow("dots") << u"H.mm.ss"_qs << u"H.mm"_qs;
        // The fraction goes with the seconds, and so does the dot between them.
        QTest::newRow("milliseconds") << u"HH:mm:ss.zzz"_qs << u"HH:mm"_qs;
        // A unit word behind the seconds belongs to them; the space before the zone stays.
        QTest::newRow("unit words") << u"H時mm分ss秒 t"_qs << u"H時mm分 t"_qs;
        QTest::newRow("spaced unit words") << u"AP h시 m분 s초 t"_qs << u"AP h시 m분 t"_qs;
        // Letters inside quotes are literal text, not fields.
        QTest::newRow("quoted text stays") << u"HH:mm:ss 'ss'"_qs << u"HH:mm 'ss'"_qs;
        QTest::newRow("quoted quote") << u"HH 'o''clock' mm:ss"_qs << u"HH 'o''clock' mm"_qs;
        // With nothing in front of the seconds, the separator after them has to go instead.
        QTest::newRow("seconds first") << u"ss:mm"_qs << u"mm"_qs;
        QTest::newRow("no seconds") << u"h:mm AP"_qs << u"h:mm AP"_qs;
        QTest::newRow("date and time") << u"d MMM yyyy HH:mm:ss"_qs << u"d MMM yyyy HH:mm"_qs;
        // A quote that never closes runs to the end, so its letters stay.
        QTest::newRow("unclosed quote") << u"HH:mm:ss 'ss"_qs << u"HH:mm 'ss"_qs;
    }

    void formatsLoseTheirSeconds()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(TimeText::withoutSeconds(format), expected);
    }

    void shortTimesAcrossLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("dateTime");
        QTest::newRow("C") << u"C"_qs << u"13:05"_qs << u"25 Mar 2026 13:05"_qs;
        QTest::newRow("en_US") << u"en_US"_qs << u"1:05\u202FPM"_qs << u"3/25/26 1:05\u202FPM"_qs;
        QTest::newRow("de_DE") << u"de_DE"_qs << u"13:05"_qs << u"25.03.26 13:05"_qs;
        QTest::newRow("ko_KR, 12-hour first")
            << u"ko_KR"_qs << u"오후 1:05"_qs << u"26. 3. 25. 오후 1:05"_qs;
        QTest::newRow("fi_FI") << u"fi_FI"_qs << u"13.05"_qs << u"25.3.2026 13.05"_qs;
    }

    void shortTimesAcrossLocales()
    {
        QFETCH(QString, locale);
        QFETCH(QString, time);
        QFETCH(QString, dateTime);
        const QLocale chosen(locale);
        // Qt's data may use a narrow no-break space before AM/PM; compare with plain spaces.
        const auto plain = [](QString text) {
            return text.replace(u'\u202F', u' ');
        };
        // The 42 seconds would show up if a format kept them.
        QCOMPARE(plain(TimeText::shortTime(QTime(13, 5, 42), chosen)), plain(time));
        QCOMPARE(plain(TimeText::shortDateTime(
                     QDateTime(QDate(2026, 3, 25), QTime(13, 5, 42), Qt::UTC), chosen)),
            plain(dateTime));
        QVERIFY(!TimeText::shortTimeFormat(chosen).contains(u's'));
    }

    // None of these calls takes a locale, so the default one decides.
    void calendarTextsUnderTheCLocale()
    {
        QLocale::setDefault(QLocale::c());
        const QTimeZone berlin("Europe/Berlin");
        const Date start = Date::fromDateTime(QDateTime(QDate(2026, 3, 25), QTime(10, 0), berlin));
        // 5400 seconds are 90 minutes, hence 11:30; the explicit zone keeps the machine's own out
        // of it.
        QCOMPARE(TimelineGeometry::timeRange(start, start.addingTimeInterval(5400), berlin),
            u"10:00 - 11:30"_qs);
        TimelineMath math;
        QCOMPARE(math.hourTimeLabel(9, false), u"09:00"_qs);
        QCOMPARE(math.hourTimeLabel(9, true), u"09:00"_qs);
        // One colon means hours and minutes only; the hour itself is left unchecked.
        QCOMPARE(
            math.shortTime(QDateTime(QDate(2026, 3, 25), QTime(8, 15, 30), Qt::UTC)).count(u':'),
            1);
    }
};

TOVRELA_TEST_MAIN(tst_TimeText)
#include "tst_TimeText.moc"
