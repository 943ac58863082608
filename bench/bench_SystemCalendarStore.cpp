// Reading a calendar folder and expanding one month: cold (a new store reads every file), warm
// (the second query of the same month) and warm for months not asked before. Folders of 5,000 and 50,000 events (one in ten
// recurring weekly), with and without a VTIMEZONE block in every file, as CalDAV-synced
// calendars have them. Counters: "libical" is the share of the time spent in libical's parser
// and recurrence iterator; "rssMiB" the resident memory the store adds with its cache;
// "peakMiB" the process's peak (meaningful when one benchmark runs alone, --benchmark_filter).
// And a warm store's next query after another program changed one file of 30,000.
// Below them, files that once stalled the store, each beside a plain twin.
#include "Platform/SystemCalendarStore.h"

#include "bench/BenchCalendarFolder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sys/resource.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>

namespace {

const QDateTime monthStart(QDate(2025, 6, 1), QTime(0, 0), QTimeZone("Europe/Berlin"));

// One folder per shape, made once per process.
QString calendarsFolder(int count, bool withZones)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<QTemporaryDir>> folders;
    auto &folder = folders[{count, withZones}];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        const QString calendar = folder->path() + QStringLiteral("/calendars/personal");
        QDir().mkpath(calendar);
        for (int i = 0; i < count; ++i) {
            QFile file(calendar + QStringLiteral("/bench-%1@tovrela.ics").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(BenchCalendarFolder::eventFile(i, withZones));
        }
    }
    return folder->path() + QStringLiteral("/calendars");
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1
        ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
        : 0.0;
}

double peakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void coldReadAndExpandMonth(benchmark::State &state, bool withZones)
{
    const QString root = calendarsFolder(int(state.range(0)), withZones);
    qint64 total = 0;
    qint64 inLibical = 0;
    qsizetype occurrences = 0;
    double added = 0;
    for (auto _ : state) {
        const double before = residentMiB();
        QElapsedTimer timer;
        timer.start();
        SystemCalendarStore store(root);
        const QList<SystemEvent> events = store.events(monthStart, monthStart.addMonths(1));
        total += timer.nsecsElapsed();
        added = residentMiB() - before;
        inLibical += store.libicalNanoseconds();
        occurrences = events.size();
        benchmark::DoNotOptimize(events);
    }
    state.counters["occurrences"] = double(occurrences);
    state.counters["libical"] = total ? double(inLibical) / double(total) : 0.0;
    state.counters["rssMiB"] = added;
    state.counters["peakMiB"] = peakMiB();
}

void warmExpandMonth(benchmark::State &state, bool withZones)
{
    SystemCalendarStore store(calendarsFolder(int(state.range(0)), withZones));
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

// A warm store asked for a month it has not answered yet: files are known, the occurrences of
// the recurring series are expanded again.
void warmExpandOtherMonths(benchmark::State &state, bool withZones)
{
    SystemCalendarStore store(calendarsFolder(int(state.range(0)), withZones));
    store.events(monthStart, monthStart.addMonths(1));
    int month = 0;
    for (auto _ : state) {
        month = (month + 1) % 12;
        const QDateTime from = monthStart.addMonths(month);
        const QList<SystemEvent> events = store.events(from, from.addMonths(1));
        benchmark::DoNotOptimize(events);
    }
}

// Another program rewrites one file of a warm store (a new title, one file after another),
// and the month is asked for again: the query takes in that file alone.
void BM_OneFileChangedThenMonth(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString root = calendarsFolder(count, false);
    SystemCalendarStore store(root);
    store.events(monthStart, monthStart.addMonths(1));
    int changes = 0;
    for (auto _ : state) {
        const int index = (changes++ * 7919) % count;
        QFile file(root + QStringLiteral("/personal/bench-%1@tovrela.ics").arg(index));
        QByteArray text = BenchCalendarFolder::eventFile(index, false);
        text.replace("SUMMARY:Event number", "SUMMARY:Changed event number");
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("the file could not be written");
            return;
        }
        file.close();
        QElapsedTimer timer;
        timer.start();
        const QList<SystemEvent> events = store.events(monthStart, monthStart.addMonths(1));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(events);
    }
}
BENCHMARK(BM_OneFileChangedThenMonth)->Arg(30000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ColdReadAndExpandMonth(benchmark::State &state)
{
    coldReadAndExpandMonth(state, false);
}
void BM_ColdReadAndExpandMonthZoneBlocks(benchmark::State &state)
{
    coldReadAndExpandMonth(state, true);
}
void BM_WarmExpandMonth(benchmark::State &state)
{
    warmExpandMonth(state, false);
}
void BM_WarmExpandMonthZoneBlocks(benchmark::State &state)
{
    warmExpandMonth(state, true);
}
void BM_WarmExpandOtherMonths(benchmark::State &state)
{
    warmExpandOtherMonths(state, false);
}
void BM_WarmExpandOtherMonthsZoneBlocks(benchmark::State &state)
{
    warmExpandOtherMonths(state, true);
}
BENCHMARK(BM_ColdReadAndExpandMonth)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdReadAndExpandMonthZoneBlocks)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmExpandMonth)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmExpandMonthZoneBlocks)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmExpandOtherMonths)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmExpandOtherMonthsZoneBlocks)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

// Files that once stalled the store, each beside a plain twin of about the same size: a zone
// block cut short whose rule repeats every minute (libical expanded it), a daily rule with a
// numbered weekday (libical searched it within one step), and an event in a file with a 5 MiB
// line, saved (libical parsed the line twice). Each is read, or saved, by a new store in a
// folder of its own.
enum class Strange { cutShortZone, plainZone, numberedWeekday, plainRule, hugeLine, manyLines };

QByteArray strangeFile(Strange kind)
{
    const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//Bench//EN\r\n";
    switch (kind) {
    case Strange::cutShortZone:
    case Strange::plainZone: {
        const bool cut = kind == Strange::cutShortZone;
        return head + "BEGIN:VTIMEZONE\r\nTZID:Tick\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
            + (cut ? "RRULE:FREQ=MINUTELY\r\n" : "RRULE:FREQ=YEARLY\r\n")
            + "TZOFFSETFROM:+0000\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
            + (cut ? "END:9TIMEZONE\r\n" : "END:VTIMEZONE\r\n")
            + "BEGIN:VEVENT\r\nUID:strange@example.org\r\nDTSTAMP:20250101T000000Z\r\n"
              "DTSTART;TZID=Tick:20250310T090000\r\nDTEND;TZID=Tick:20250310T100000\r\n"
              "SUMMARY:Tick\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }
    case Strange::numberedWeekday:
    case Strange::plainRule:
        return head + "BEGIN:VEVENT\r\nUID:strange@example.org\r\nDTSTAMP:19970101T000000Z\r\n"
            + "DTSTART:19970902T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;"
            + (kind == Strange::numberedWeekday ? "BYDAY=1SU" : "BYDAY=SU")
            + ";BYHOUR=1,2,3;BYMINUTE=1,2\r\nSUMMARY:Sunday\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    case Strange::hugeLine:
    case Strange::manyLines: {
        QByteArray text = head
            + "BEGIN:VEVENT\r\nUID:strange@example.org\r\nDTSTAMP:20250101T000000Z\r\n"
              "DTSTART:20250310T090000Z\r\nDTEND:20250310T100000Z\r\nSUMMARY:Huge\r\n";
        constexpr int size = 5 << 20;
        if (kind == Strange::hugeLine) {
            text += "ATTACH;VALUE=BINARY;ENCODING=BASE64:" + QByteArray(size, 'A') + "\r\n";
        } else {
            const QByteArray line = "X-FILLER:" + QByteArray(64, 'A') + "\r\n";
            for (int i = 0; i < size / line.size(); ++i)
                text += line;
        }
        return text + "END:VEVENT\r\nEND:VCALENDAR\r\n";
    }
    }
    return {};
}

QString strangeFolder(Strange kind)
{
    static std::map<Strange, std::unique_ptr<QTemporaryDir>> folders;
    auto &folder = folders[kind];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        const QString calendar = folder->path() + QStringLiteral("/calendars/personal");
        QDir().mkpath(calendar);
        QFile file(calendar + QStringLiteral("/strange.ics"));
        if (file.open(QIODevice::WriteOnly))
            file.write(strangeFile(kind));
    }
    return folder->path() + QStringLiteral("/calendars");
}

void BM_ReadStrangeFile(benchmark::State &state)
{
    const auto kind = Strange(state.range(0));
    const bool old = kind == Strange::numberedWeekday || kind == Strange::plainRule;
    const QDateTime from(QDate(old ? 1997 : 2025, old ? 9 : 3, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        SystemCalendarStore store(strangeFolder(kind));
        const QList<SystemEvent> events = store.events(from, from.addMonths(1));
        benchmark::DoNotOptimize(events);
    }
}

void BM_SaveStrangeFile(benchmark::State &state)
{
    SystemCalendarStore store(strangeFolder(Strange(state.range(0))));
    std::optional<SystemEvent> event = store.event(QStringLiteral("strange@example.org"));
    int round = 0;
    for (auto _ : state) {
        event->title = QStringLiteral("Saved %1").arg(++round);
        store.saveEvent(*event);
    }
}

BENCHMARK(BM_ReadStrangeFile)
    ->ArgName("file")
    ->Arg(int(Strange::cutShortZone))
    ->Arg(int(Strange::plainZone))
    ->Arg(int(Strange::numberedWeekday))
    ->Arg(int(Strange::plainRule))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStrangeFile)
    ->ArgName("file")
    ->Arg(int(Strange::hugeLine))
    ->Arg(int(Strange::manyLines))
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
