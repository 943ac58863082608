// Reading and writing an offline event store of 5,000 events as ISO-8601 JSON, and the debug
// log's capped append once its execution list is full.

#include "Models/CalendarEvent.h"
#include "Models/JSONCoding.h"
#include "Services/DebugLoggingService.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

// The seed is set anew in each call, so the benchmarks that use these events get the same titles,
// times and attendee counts, and their figures can be compared.
QList<CalendarEvent> generateEvents(int count)
{
    QRandomGenerator random(20240115);
    QList<CalendarEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        CalendarEvent event;
        event.calendarId = QStringLiteral("local-offline-calendar");
        event.title = QStringLiteral("Event %1: planning session").arg(i);
        event.description = QStringLiteral("Agenda and notes for the weekly planning session.");
        // Starts lie on a grid of 900-second steps; 40,000 of them span about 416 days.
        event.startTime
            = Date::fromTimeIntervalSinceReferenceDate(750000000.0 + 900.0 * random.bounded(40000));
        event.endTime = event.startTime.addingTimeInterval(1800.0 * (1 + random.bounded(4)));
        event.timeZone = QStringLiteral("Europe/Berlin");
        // The limit is drawn again at each check, which gives zero to three attendees with low
        // counts favoured: three need draws above 0, 1 and 2 in turn, a chance of 3 in 32. Drawing
        // it once before the loop would shift the random values of later events.
        for (int a = 0; a < int(random.bounded(4)); ++a)
            event.attendees.push_back(EventAttendee {QStringLiteral("person%1@example.com").arg(a),
                QStringLiteral("Person %1").arg(a), AttendeeResponse::accepted, false, false});
        if (i % 3 == 0)
            event.metadata
                = QHash<QString, QString> {{QStringLiteral("isTaskBlock"), QStringLiteral("true")}};
        event.isLocalOnly = true;
        event.needsMigration = true;
        event.localId = uuidText(event.id);
        events.push_back(event);
    }
    return events;
}

void encodeOfflineStore(benchmark::State &state)
{
    const QList<CalendarEvent> events = generateEvents(int(state.range(0)));
    JSONEncoder encoder;
    encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray json = encoder.encode(events);
        // The events do not change between iterations, so the last size can stand for each of them
        // in the throughput below.
        bytes = json.size();
        benchmark::DoNotOptimize(json.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void decodeOfflineStore(benchmark::State &state)
{
    JSONEncoder encoder;
    encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
    // Encoded before the loop, so only decoding is timed.
    const QByteArray json = encoder.encode(generateEvents(int(state.range(0))));
    JSONDecoder decoder;
    // Has to match the encoder's strategy above, since the dates in the text are written in that
    // form.
    decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
    for (auto _ : state) {
        // The list is destroyed at the end of each iteration, so freeing the events is part of the
        // time.
        const QList<CalendarEvent> events = decoder.decode<QList<CalendarEvent>>(json);
        benchmark::DoNotOptimize(events.constData());
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

// The same events with times as reference-date numbers, to tell the date parsing apart.
void decodeReferenceSeconds(benchmark::State &state)
{
    const QByteArray json = JSONEncoder().encode(generateEvents(int(state.range(0))));
    for (auto _ : state) {
        // Encoder and decoder both keep their default date strategy here, so the two sides agree.
        const QList<CalendarEvent> events = JSONDecoder().decode<QList<CalendarEvent>>(json);
        benchmark::DoNotOptimize(events.constData());
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

void logIntoFullExecutionList(benchmark::State &state)
{
    DebugLoggingService &service = DebugLoggingService::shared();
    service.setVerbosityLevel(VerbosityLevel::minimal);
    const ToolExecution execution(QStringLiteral("create_calendar_event"));
    // These calls are not timed. They bring the list to its cap first, so the loop measures an
    // append to a full list and not a growing one.
    for (int i = 0; i < 500; ++i)
        service.logToolExecution(execution);
    for (auto _ : state)
        service.logToolExecution(execution);
}

} // namespace

// The argument arrives as state.range(0), the number of events.
BENCHMARK(encodeOfflineStore)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeOfflineStore)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeReferenceSeconds)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(logIntoFullExecutionList)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
