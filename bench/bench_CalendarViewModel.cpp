// The calendar view model showing one month: 5,000 system-store events (one in ten weekly)
// and 2,000 Google events from the fake Google server, from construction to the published
// events (cold), and a week change inside the cached range. The back ends alone are measured
// beside them, for the share the view model adds. Runs inside a private D-Bus session with a
// keyring (tests/support/run-with-keyring.sh), which the Google sign-in needs.

#include "BenchCalendarFolder.h"

#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Calendar/Rooms/CalendarVisibilityStore.h"
#include "Services/CalendarMigrationService.h"
#include "Services/CalendarService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/GoogleTestSession.h"
#include "tests/support/AwaitTask.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The id has to be the same in the fake server's calendar, its events, the visible set and the
// direct fetch, or the Google events would not be found.
const QString work = QStringLiteral("work@example.com");
const QTimeZone berlin("Europe/Berlin");

// The pinned "now" of the benchmarks, a Wednesday in the middle of a month, so the same month is
// shown whatever day they run.
Date midJune()
{
    return Date::fromDateTime(QDateTime(QDate(2025, 6, 18), QTime(10, 0), berlin));
}

// The surroundings the benchmarks share: a signed-in session, the fake server's events, the
// offline storage and the stores a view model needs. The constructor fills them in order: calendar
// and events, then the clock, the sign-in and the visible calendars. Each benchmark then takes its
// own view model from makeViewModel().
struct World
{
    // The migration service gets a Google service of its own that has no token and does not point
    // at the fake server.
    World()
        : storage(dir.path()), offline(storage),
          migration(storage, new GoogleCalendarService(
                                 [] { return std::optional<QString>(); }, QStringLiteral("http://127.0.0.1:9")))
    {
        // Console lines are swallowed, so they neither mix with the results nor cost output time.
        Console::setSink([](const QString &) { });
        google = std::make_unique<FakeGoogleCalendar>(session.server);
        google->calendars = {QJsonObject {{QStringLiteral("id"), work},
            {QStringLiteral("summary"), QStringLiteral("Work")}, {QStringLiteral("primary"), true},
            {QStringLiteral("accessRole"), QStringLiteral("owner")},
            {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")}}};
        const QDateTime first(QDate(2025, 1, 1), QTime(7, 30), berlin);
        // Event 13 runs on 14 January from 09:30 to 10:15. The first 175 days of the year get six
        // events and the others five, so June has 174.
        for (int i = 0; i < 2000; ++i) {
            const QDateTime start = first.addDays(i % 365).addSecs(3600 * (i % 11));
            google->addEvent(work,
                QJsonObject {{QStringLiteral("summary"), QStringLiteral("Google %1").arg(i)},
                    {QStringLiteral("status"), QStringLiteral("confirmed")},
                    {QStringLiteral("start"),
                        QJsonObject {{QStringLiteral("dateTime"), start.toString(Qt::ISODate)}}},
                    {QStringLiteral("end"),
                        QJsonObject {{QStringLiteral("dateTime"),
                            start.addSecs(2700).toString(Qt::ISODate)}}}});
        }
        Clock::setManual(midJune());
        // Stops the run, since figures taken without the Google half would mean something else.
        if (!session.signIn())
            qFatal("the sign-in against the fake Google server failed");
        // The first use of the folder, so the 5,000 files are written here, before timing. The
        // temporary service lives until the end of the statement and so outlasts the wait.
        systemCalendarId = awaitTask(CalendarService(BenchCalendarFolder::calendarsFolder()).fetchCalendars())
                               .value(0)
                               .id;
        // Both calendars are made visible, so that events of both back ends count in the month.
        visibility.setVisibleIDs({work, systemCalendarId});
    }

    // Both calendar services are new for each view model, so nothing they cached for an earlier
    // one helps. The offline, migration, visibility and undo objects are the World's own and
    // shared, so the World must outlive the view models.
    std::unique_ptr<CalendarViewModel> makeViewModel()
    {
        CalendarViewModel::Dependencies dependencies;
        GoogleAuthManager *manager = session.manager.get();
        dependencies.authManager = manager;
        // The token is asked for through the manager at each call, not copied once.
        dependencies.googleCalendarService = new GoogleCalendarService(
            [manager] { return manager->accessToken(); }, google->baseURL());
        dependencies.localCalendarService = new CalendarService(BenchCalendarFolder::calendarsFolder());
        dependencies.localOfflineService = &offline;
        dependencies.migrationService = &migration;
        dependencies.visibilityStore = &visibility;
        dependencies.undoManager = &undo;
        dependencies.calendar = UserCalendar {Qt::Monday, berlin};
        return std::make_unique<CalendarViewModel>(dependencies);
    }

    // The order of the members matters: dir comes before storage, which takes its path, storage
    // before the two services that use it, and session before google, which takes its server.
    // Destruction runs the other way round.
    QTemporaryDir dir;
    GoogleTestSession session;
    std::unique_ptr<FakeGoogleCalendar> google;
    LocalCalendarStorage storage;
    LocalCalendarServiceOffline offline;
    CalendarMigrationService migration;
    CalendarVisibilityStore visibility;
    CalendarUndoManager undo;
    QString systemCalendarId;
};

// Built on the first call, which main() makes once the application object exists.
World &world()
{
    static World instance;
    return instance;
}

// Both conditions are needed: before a load begins the view model may not be loading either, and
// only its empty event list shows that it is not done. The wait runs the event loop, so the load
// can go on meanwhile.
void waitUntilShown(CalendarViewModel &viewModel)
{
    if (!QTest::qWaitFor([&viewModel] { return !viewModel.isLoading() && !viewModel.events().isEmpty(); },
            60000))
        qFatal("the month did not load");
}

// From a new view model (its own system store handle, an empty cache) to the month shown.
void BM_MonthCold(benchmark::State &state)
{
    World &w = world();
    qsizetype shown = 0;
    for (auto _ : state) {
        auto viewModel = w.makeViewModel();
        waitUntilShown(*viewModel);
        shown = viewModel->events().size();
        // Taking the view model down and handling the events this leaves queued is kept out of the
        // time.
        state.PauseTiming();
        viewModel.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["events"] = double(shown);
}
// A fixed count, because each iteration loads a whole month anew.
BENCHMARK(BM_MonthCold)->Unit(benchmark::kMillisecond)->Iterations(10);

// A week forward and back inside the month the cache holds, as the screen asks for it.
void BM_WeekChangeInCachedRange(benchmark::State &state)
{
    World &w = world();
    auto viewModel = w.makeViewModel();
    // The first load fills the cache before the timed loop starts.
    waitUntilShown(*viewModel);
    // Alternating keeps the view on two weeks, those of 16 and 23 June, so it never leaves the
    // loaded month however many iterations run.
    bool forward = true;
    for (auto _ : state) {
        if (forward)
            viewModel->nextWeek();
        else
            viewModel->previousWeek();
        forward = !forward;
        // Read after the move, so the load asks for the week now shown.
        const CalendarViewModel::Range week = viewModel->weekRange();
        awaitTask(viewModel->loadEvents(week.start, week.end));
        benchmark::DoNotOptimize(viewModel->eventsFor(week.start));
    }
    state.counters["events"] = double(viewModel->events().size());
}
BENCHMARK(BM_WeekChangeInCachedRange)->Unit(benchmark::kMillisecond);

// The back ends alone for the same span: the system store's query and the Google fetch.
void BM_BackEndsAlone(benchmark::State &state)
{
    World &w = world();
    auto viewModel = w.makeViewModel();
    waitUntilShown(*viewModel);
    // The view model is here to supply the span of its month grid; the loop does not use it.
    const QList<Date> grid = viewModel->monthGridDays();
    const Date from = grid.first();
    // Adds a day to the start of the last grid day, so that day's events fall inside the span.
    const Date to = grid.last().addingTimeInterval(86400);
    GoogleAuthManager *manager = w.session.manager.get();
    for (auto _ : state) {
        // New services in each iteration, so they start without cached events. The four requests
        // run one after the other, and their times add up.
        CalendarService system(BenchCalendarFolder::calendarsFolder());
        GoogleCalendarService google([manager] { return manager->accessToken(); }, w.google->baseURL());
        auto calendars = awaitTask(system.fetchCalendars());
        auto systemEvents = awaitTask(system.getEventsForDateRange(from, to));
        auto googleCalendars = awaitTask(google.fetchCalendars());
        auto googleEvents = awaitTask(google.fetchEvents(work, from, to));
        benchmark::DoNotOptimize(systemEvents.size() + googleEvents.size() + calendars.size()
            + googleCalendars.size());
    }
}
BENCHMARK(BM_BackEndsAlone)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Halvern"));
    QCoreApplication::setApplicationName(QStringLiteral("TovrelaBench"));
    benchmark::Initialize(&argc, argv);
    // Comes after the application object and its names, and before the run, so that the set-up
    // does not count towards the first benchmark.
    world();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
