// Reading a calendar folder of 5,000 events (one in ten recurring weekly) and expanding one
// month: cold (a new store parses every file) and warm (the cache answers, files are only
// stat'ed). The "libical" counter is the share of the time spent in libical's parser and
// recurrence iterator.
#include "Platform/SystemCalendarStore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

constexpr int kEventCount = 5000;

QByteArray eventFile(int index)
{
    const QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(8, 0), QTimeZone("Europe/Berlin"))
                                .addDays(index % 365)
                                .addSecs(3600 * (index % 9));
    const QDateTime end = start.addSecs(1800 + 900 * (index % 4));
    const QString format = QStringLiteral("yyyyMMdd'T'HHmmss");
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Halvern//Bench//EN\r\n"
                      "BEGIN:VEVENT\r\n";
    text += "UID:bench-" + QByteArray::number(index) + "@tovrela\r\n";
    text += "DTSTAMP:20250101T000000Z\r\n";
    text += "DTSTART;TZID=Europe/Berlin:" + start.toString(format).toLatin1() + "\r\n";
    text += "DTEND;TZID=Europe/Berlin:" + end.toString(format).toLatin1() + "\r\n";
    text += "SUMMARY:Event number " + QByteArray::number(index) + "\r\n";
    text += "DESCRIPTION:Generated for the benchmark\\, with a few words of notes.\r\n";
    text += "LOCATION:Room " + QByteArray::number(index % 40) + "\r\n";
    if (index % 10 == 0) {
        text += index % 20 == 0 ? "RRULE:FREQ=WEEKLY\r\n" : "RRULE:FREQ=WEEKLY;COUNT=30\r\n";
        text += "EXDATE;TZID=Europe/Berlin:" + start.addDays(14).toString(format).toLatin1()
            + "\r\n";
    }
    text += "END:VEVENT\r\nEND:VCALENDAR\r\n";
    return text;
}

const QString &calendarsFolder()
{
    static QTemporaryDir folder;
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

const QDateTime monthStart(QDate(2025, 6, 1), QTime(0, 0), QTimeZone("Europe/Berlin"));

void BM_ColdReadAndExpandMonth(benchmark::State &state)
{
    const QString root = calendarsFolder();
    qint64 total = 0;
    qint64 inLibical = 0;
    qsizetype occurrences = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        SystemCalendarStore store(root);
        const QList<SystemEvent> events = store.events(monthStart, monthStart.addMonths(1));
        total += timer.nsecsElapsed();
        inLibical += store.libicalNanoseconds();
        occurrences = events.size();
        benchmark::DoNotOptimize(events);
    }
    state.counters["occurrences"] = double(occurrences);
    state.counters["libical"] = total ? double(inLibical) / double(total) : 0.0;
}
BENCHMARK(BM_ColdReadAndExpandMonth)->Unit(benchmark::kMillisecond);

void BM_WarmExpandMonth(benchmark::State &state)
{
    SystemCalendarStore store(calendarsFolder());
    store.events(monthStart, monthStart.addMonths(1));
    const qint64 before = store.libicalNanoseconds();
    qint64 total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<SystemEvent> events = store.events(monthStart, monthStart.addMonths(1));
        total += timer.nsecsElapsed();
        benchmark::DoNotOptimize(events);
    }
    state.counters["libical"]
        = total ? double(store.libicalNanoseconds() - before) / double(total) : 0.0;
}
BENCHMARK(BM_WarmExpandMonth)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
