// The system calendar service over a calendar folder of 5,000 events (one in ten recurring
// weekly): one month of events as CalendarEvent records, cold (a new service and store parse
// every file) and warm (the store's cache answers). The "libical" counter is not available
// here; the store's own benchmark reports that share.
#include "Services/CalendarService.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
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

const Date monthStart
    = Date::fromDateTime(QDateTime(QDate(2025, 6, 1), QTime(0, 0), QTimeZone("Europe/Berlin")));
const Date monthEnd
    = Date::fromDateTime(QDateTime(QDate(2025, 7, 1), QTime(0, 0), QTimeZone("Europe/Berlin")));

void BM_ServiceColdMonth(benchmark::State &state)
{
    const QString root = calendarsFolder();
    qsizetype events = 0;
    for (auto _ : state) {
        CalendarService service(root);
        events = QCoro::waitFor(service.getEventsForDateRange(monthStart, monthEnd)).size();
    }
    state.counters["events"] = double(events);
}
BENCHMARK(BM_ServiceColdMonth)->Unit(benchmark::kMillisecond);

void BM_ServiceWarmMonth(benchmark::State &state)
{
    CalendarService service(calendarsFolder());
    QCoro::waitFor(service.getEventsForDateRange(monthStart, monthEnd));
    qsizetype events = 0;
    for (auto _ : state)
        events = QCoro::waitFor(service.getEventsForDateRange(monthStart, monthEnd)).size();
    state.counters["events"] = double(events);
}
BENCHMARK(BM_ServiceWarmMonth)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
