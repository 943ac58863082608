/*
 * Writes a calendar tree into a temporary directory on the first call of calendarsFolder() and
 * returns the same root path on later calls. eventFile() derives an event's text from its index,
 * so the contents do not vary between runs. The directory belongs to a static object and is
 * removed when the process ends normally.
 */
#pragma once

// The calendar folder the calendar benchmarks read: 5,000 events in one vdir calendar, spread
// over 2025 in Europe/Berlin, one in ten recurring weekly (half of those for 30 weeks) with
// one exception each.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTimeZone>

namespace BenchCalendarFolder {

constexpr int kEventCount = 5000;

// The time-zone block CalDAV servers put in every file of a zoned event.
inline const QByteArray berlinZoneBlock
    = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
      "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
      "TZNAME:CEST\r\nDTSTART:19700329T020000\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
      "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
      "TZNAME:CET\r\nDTSTART:19701025T030000\r\n"
      "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
      "END:VTIMEZONE\r\n";

// Index 13 gives 14 January, 12:00 to 12:45: 13 days on, 13 % 9 = 4 hours after 08:00, and 1800 +
// 900 seconds long.
inline QByteArray eventFile(int index, bool withZone = false)
{
    // Days are added before hours, and addDays() keeps the wall-clock time, so starts stay between
    // 08:00 and 16:00 in summer and winter alike.
    const QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(8, 0), QTimeZone("Europe/Berlin"))
                                .addDays(index % 365)
                                .addSecs(3600 * (index % 9));
    const QDateTime end = start.addSecs(1800 + 900 * (index % 4));
    const QString format = QStringLiteral("yyyyMMdd'T'HHmmss");
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvern//Bench//EN\r\n";
    if (withZone)
        text += berlinZoneBlock;
    text += "BEGIN:VEVENT\r\n";
    text += "UID:bench-" + QByteArray::number(index) + "@tovrela\r\n";
    text += "DTSTAMP:20250101T000000Z\r\n";
    text += "DTSTART;TZID=Europe/Berlin:" + start.toString(format).toLatin1() + "\r\n";
    text += "DTEND;TZID=Europe/Berlin:" + end.toString(format).toLatin1() + "\r\n";
    text += "SUMMARY:Event number " + QByteArray::number(index) + "\r\n";
    text += "DESCRIPTION:Generated for the benchmark\\, with a few words of notes.\r\n";
    text += "LOCATION:Room " + QByteArray::number(index % 40) + "\r\n";
    if (index % 10 == 0) {
        // Index 20 repeats without end, index 10 stops after 30 weeks.
        text += index % 20 == 0 ? "RRULE:FREQ=WEEKLY\r\n" : "RRULE:FREQ=WEEKLY;COUNT=30\r\n";
        // The exception must equal an occurrence's start to remove it. Fourteen days on is the
        // third one, at the same wall-clock time even across a clock change: index 80 starts on 22
        // March at 16:00 and skips 5 April at 16:00.
        text += "EXDATE;TZID=Europe/Berlin:" + start.addDays(14).toString(format).toLatin1()
            + "\r\n";
    }
    text += "END:VEVENT\r\nEND:VCALENDAR\r\n";
    return text;
}

inline const QString &calendarsFolder()
{
    static QTemporaryDir folder;
    // The initializer runs once, after folder exists, so the files are written on the first call
    // alone.
    static const QString root = [] {
        const QString path = folder.path() + QStringLiteral("/calendars");
        const QString calendar = path + QStringLiteral("/personal");
        QDir().mkpath(calendar);
        for (int i = 0; i < kEventCount; ++i) {
            QFile file(calendar + QStringLiteral("/bench-%1@tovrela.ics").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(eventFile(i));
        }
        return path;
    }();
    return root;
}

} // namespace BenchCalendarFolder
