// Frame times of the week grid with 300 events on screen, offscreen: the week page's grid of
// seven day columns (overlap layout, event blocks) with 300 timed events spread over the week.
// weekGridScrolling: scrolled by a few points each frame; each iteration is one rendered frame,
// timed from the scroll step to the end of the frame's rendering.
// weekGridOneEventMoved: one event moved by a quarter hour through the calendar view model
// (as a drag ends), timed from the move to the first frame that shows it; blocks_made counts
// the event blocks the grid dropped (and made again) for each move.
// The median and 95th percentile are reported as counters (milliseconds).

#include "App/AppViewModels.h"
#include "Features/Calendar/Model/CalendarEventListModel.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Models/UuidText.h"
#include "Utilities/Clock.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The week page on a calendar view model holding `eventCount` local events, shown in a window.
struct WeekGridFixture
{
    // Members are destroyed in reverse order: the window first, then the page, the view models it
    // is bound to, the engine, and last the directory they were pointed at. Keep this order when
    // adding members.
    QTemporaryDir home;
    QQmlEngine engine;
    // Built in the constructor body rather than as a plain member, so that the environment
    // variables already point into the temporary home when the view models are created.
    std::unique_ptr<AppViewModels> root;
    CalendarViewModel *calendar = nullptr;
    std::unique_ptr<QObject> object;
    QQuickWindow window;
    QObject *flickable = nullptr;
    QString error;
    bool rendered = false;

    explicit WeekGridFixture(int eventCount)
    {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
        engine.addImportPath(QStringLiteral("qrc:/"));
        root = std::make_unique<AppViewModels>();
        calendar = root->calendarViewModel();
        // The fixed seed gives the same events on each run, which keeps results comparable.
        QRandomGenerator random(300);
        const QList<Date> days = calendar->daysInWeek();
        for (int i = 0; i < eventCount; ++i) {
            const QDateTime day = days.at(i % 7).toDateTime().toLocalTime();
            // The offset is 2 hours plus 0 to 87 quarter hours, so starts lie between 2:00 and
            // 23:45 after the day's own time. Lengths run from 15 to 90 minutes, so a late event
            // can reach into the next day.
            const QDateTime start = day.addSecs(qint64(random.bounded(88)) * 900 + 8 * 3600 / 4);
            calendar->addEvent(calendar->newEvent(start, start.addSecs((1 + random.bounded(6)) * 900))
                                   .value<CalendarEventGadget>()
                                   .withChanges({{QStringLiteral("title"), QStringLiteral("Event %1").arg(i)}}));
        }
        QElapsedTimer settle;
        settle.start();
        // Added events may reach the model only through the event loop, so it is pumped until they
        // are all there or 10 seconds have passed. With an eventCount of 0 the wait ends at once.
        while (calendar->localEventsModel()->count() < eventCount && settle.elapsed() < 10000)
            QCoreApplication::processEvents();

        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral("import QtQuick\nimport Tovrela\n"
                                            "WeekCalendarView { width: 1400; height: 900; showColorPicker: false }\n"),
            QUrl(QStringLiteral("qrc:/bench/WeekGrid.qml")));
        // The view model is passed as an initial property so that it is set before the page
        // completes, instead of bindings first running without it.
        object.reset(component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue(calendar)}}));
        // On failure object stays null, flickable is not set and error holds the reason; callers
        // must test object before using the rest.
        if (!object) {
            error = component.errorString();
            return;
        }
        auto *page = qobject_cast<QQuickItem *>(object.get());
        // This sets only the visual parent. The unique_ptr still owns the page.
        page->setParentItem(window.contentItem());
        window.resize(1400, 900);
        window.show();
        QObject *grid = page->property("weekGrid").value<QObject *>();
        flickable = grid->property("flickable").value<QObject *>();
        QObject::connect(&window, &QQuickWindow::afterRendering, &window, [this] { rendered = true; },
            Qt::DirectConnection);
    }

    // The event blocks on the page now (delegates are visual children, not QObject children).
    QList<QPointer<QQuickItem>> eventBlocks() const
    {
        // A depth-first walk over the visual tree. An item counts as an event block if it has both
        // properties looked for here, so renaming either in QML would make the count drop to zero.
        // QPointer lets the caller see later which blocks were deleted.
        QList<QPointer<QQuickItem>> blocks;
        QList<QQuickItem *> pending{window.contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (item->property("isResizingBottom").isValid() && item->property("dragOffset").isValid())
                blocks.append(item);
            pending.append(item->childItems());
        }
        return blocks;
    }

    // Runs the event loop until `done` holds and a frame was rendered after it.
    template <typename Done>
    void frameWhen(Done done)
    {
        rendered = false;
        window.update();
        QElapsedTimer guard;
        guard.start();
        while (!done() && guard.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Frames drawn while waiting for done may predate the change, so the flag is cleared and a
        // new frame requested. Both waits share one guard: if done takes the full 2 seconds, 1
        // second is left for the frame. A timeout returns normally.
        rendered = false;
        window.update();
        while (!rendered && guard.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

void reportFrames(benchmark::State &state, std::vector<double> frames)
{
    // Sorting makes the percentiles plain index lookups. For 300 frames the median is element 150
    // and the 95th percentile element 285; for 60 frames they are 30 and 57. Without frames no
    // counters are set.
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median_ms"] = frames[frames.size() / 2];
        state.counters["p95_ms"] = frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
        state.counters["max_ms"] = frames.back();
    }
}

void weekGridScrolling(benchmark::State &state)
{
    WeekGridFixture fixture(int(state.range(0)));
    if (!fixture.object) {
        state.SkipWithError(qPrintable(fixture.error));
        return;
    }
    QQuickWindow &window = fixture.window;
    QObject *flickable = fixture.flickable;
    bool &rendered = fixture.rendered;
    const auto frame = [&](double y) {
        // Cleared before the scroll step, so that only a frame rendered afterwards ends the wait.
        // The explicit update asks for a frame even if contentY did not change.
        rendered = false;
        flickable->setProperty("contentY", y);
        window.update();
        QElapsedTimer guard;
        guard.start();
        while (!rendered && guard.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    // Thirty untimed frames, so that the cost of first showing the page stays out of the results.
    for (int i = 0; i < 30; ++i)
        frame(i * 4.0);

    std::vector<double> frames;
    double y = 0;
    double step = 7;
    for (auto _ : state) {
        y += step;
        // The direction turns one step after a limit is crossed: 644 is the first value above 640
        // and is still drawn, then comes 637. At the other end, -7 is followed by 0.
        if (y > 1440 - 800 || y < 0)
            step = -step;
        QElapsedTimer timer;
        timer.start();
        frame(y);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // The benchmarks are registered with UseManualTime, so this value is what gets reported;
        // work outside the timer does not count.
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1000.0);
    }
    reportFrames(state, std::move(frames));
}

void weekGridOneEventMoved(benchmark::State &state)
{
    WeekGridFixture fixture(int(state.range(0)));
    if (!fixture.object) {
        state.SkipWithError(qPrintable(fixture.error));
        return;
    }
    CalendarViewModel *calendar = fixture.calendar;
    // Draws one frame before the blocks are counted, so the page has been laid out.
    fixture.frameWhen([] { return true; });

    // Targets are computed from this snapshot, not from the current start times. Sixty iterations
    // over 300 events move each one at most once; after a wrap the target would be where the event
    // already is, and no move would be measured.
    const QList<CalendarEvent> events = calendar->localEventsModel()->events();
    std::vector<double> frames;
    qsizetype next = 0;
    qint64 blocksGone = 0;
    state.counters["blocks_shown"] = double(fixture.eventBlocks().size());
    for (auto _ : state) {
        const QList<QPointer<QQuickItem>> blocks = fixture.eventBlocks();
        const CalendarEvent event = events.at(next++ % events.size());
        const Date target = Date::fromTimeIntervalSinceReferenceDate(event.startTime.timeIntervalSinceReferenceDate() + 900.0);
        const QString id = uuidText(event.id);
        QElapsedTimer timer;
        timer.start();
        calendar->moveEvent(id, target.toDateTime());
        fixture.frameWhen([&] {
            const std::optional<CalendarEvent> moved = calendar->findEvent(event.id);
            return moved && moved->startTime == target;
        });
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1000.0);
        // Blocks dropped with deleteLater may still be waiting for deletion. Flushing that here
        // turns their QPointers null before the count, and after the time was taken.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        blocksGone += std::count_if(blocks.cbegin(), blocks.cend(), [](const auto &block) { return block.isNull(); });
    }
    // Averaged over the iterations: 120 blocks gone in 60 moves is reported as 2.
    state.counters["blocks_remade"] = benchmark::Counter(double(blocksGone), benchmark::Counter::kAvgIterations);
    reportFrames(state, std::move(frames));
}

} // namespace

// The run with 0 events gives the cost of scrolling an empty grid, to compare with 300.
BENCHMARK(weekGridScrolling)->Arg(0)->Arg(300)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(weekGridOneEventMoved)->Arg(300)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must precede the QGuiApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The clock is fixed before a fixture creates its view models, so code reading Clock sees the
    // same moment on every run.
    Clock::setManual(Date::fromDateTime(QDateTime(QDate(2025, 1, 15), QTime(14, 30))));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
