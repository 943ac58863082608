// Frame times of the week grid scrolling with 300 events on screen, offscreen: the week page's
// grid of seven day columns (overlap layout, event blocks) with 300 timed events spread over
// the week, scrolled by a few points each frame. Each iteration is one rendered frame, timed
// from the scroll step to the end of the frame's rendering; the median and 95th percentile
// are reported as counters (milliseconds).

#include "App/AppViewModels.h"
#include "Features/Calendar/CalendarEventListModel.h"
#include "Features/Calendar/CalendarViewModel.h"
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

#include <algorithm>
#include <memory>
#include <vector>

namespace {

void weekGridScrolling(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    auto root = std::make_unique<AppViewModels>();
    CalendarViewModel *calendar = root->calendarViewModel();
    QRandomGenerator random(300);
    const QList<Date> days = calendar->daysInWeek();
    const int eventCount = int(state.range(0));
    for (int i = 0; i < eventCount; ++i) {
        const QDateTime day = days.at(i % 7).toDateTime().toLocalTime();
        const QDateTime start = day.addSecs(qint64(random.bounded(88)) * 900 + 8 * 3600 / 4);
        QVariantMap map = calendar->newEventMap(start, start.addSecs((1 + random.bounded(6)) * 900));
        map.insert(QStringLiteral("title"), QStringLiteral("Event %1").arg(i));
        calendar->addEvent(map);
    }
    QElapsedTimer settle;
    settle.start();
    while (calendar->localEventsModel()->count() < eventCount && settle.elapsed() < 10000)
        QCoreApplication::processEvents();

    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral("import QtQuick\nimport Tovrela\n"
                                        "WeekCalendarView { width: 1400; height: 900; showColorPicker: false }\n"),
        QUrl(QStringLiteral("qrc:/bench/WeekGrid.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("viewModel"), QVariant::fromValue(calendar)}}));
    if (!object) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    QQuickWindow window;
    auto *page = qobject_cast<QQuickItem *>(object.get());
    page->setParentItem(window.contentItem());
    window.resize(1400, 900);
    window.show();
    QObject *grid = page->property("weekGrid").value<QObject *>();
    QObject *flickable = grid->property("flickable").value<QObject *>();

    bool rendered = false;
    QObject::connect(&window, &QQuickWindow::afterRendering, &window, [&rendered] { rendered = true; },
        Qt::DirectConnection);
    const auto frame = [&](double y) {
        rendered = false;
        flickable->setProperty("contentY", y);
        window.update();
        QElapsedTimer guard;
        guard.start();
        while (!rendered && guard.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    for (int i = 0; i < 30; ++i)
        frame(i * 4.0);

    std::vector<double> frames;
    double y = 0;
    double step = 7;
    for (auto _ : state) {
        y += step;
        if (y > 1440 - 800 || y < 0)
            step = -step;
        QElapsedTimer timer;
        timer.start();
        frame(y);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1000.0);
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median_ms"] = frames[frames.size() / 2];
        state.counters["p95_ms"] = frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
        state.counters["max_ms"] = frames.back();
    }
}

} // namespace

BENCHMARK(weekGridScrolling)->Arg(0)->Arg(300)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Clock::setManual(Date::fromDateTime(QDateTime(QDate(2025, 1, 15), QTime(14, 30))));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
