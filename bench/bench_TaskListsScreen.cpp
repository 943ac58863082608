// The Task Lists screen, offscreen with the software renderer: 50 lists (40 shown as board
// columns, 10 nested under them) holding 10,000 tasks in all. Measures the time from creating
// the screen to its first frame, each single switch of the presentation, leaving a rooted list,
// clearing a search, and the process's resident memory once the board is shown (reported as a
// counter, in MB); then opening with 25, 50 and 100 lists of 200 tasks, to see how it scales.
//
// Runs in a temporary home: nothing here touches the real Documents folder.

#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/TaskList.h"
#include "Models/UuidText.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/AppPaths.h"
#include "bench/BenchTaskGenerator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <malloc.h>
#include <memory>


namespace {

constexpr int defaultTopLevelLists = 40;
constexpr int defaultNestedLists = 10;
constexpr int tasksPerList = 200;

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

void writeStore(int topLevelLists = defaultTopLevelLists, int nestedLists = defaultNestedLists)
{
    QList<TaskList> lists;
    for (int i = 0; i < topLevelLists; ++i) {
        lists << TaskList::create(QStringLiteral("List %1").arg(i), std::nullopt,
            QStringLiteral("checklist"), QStringLiteral("#78B9E6"), i, std::nullopt,
            std::nullopt, false);
    }
    for (int i = 0; i < nestedLists; ++i) {
        lists << TaskList::create(QStringLiteral("Nested %1").arg(i), std::nullopt,
            QStringLiteral("folder"), QStringLiteral("#A8D5BA"), topLevelLists + i,
            lists.at(i).id, std::nullopt, false);
    }
    LocalStorage storage;
    storage.saveTaskLists(lists);
    for (const TaskList &list : lists)
        storage.saveTaskItems(generateTasks(list.id, tasksPerList), list.id);
    // The program finds these files on disk at its start: nothing of the writing (the
    // storage's decoded copies, the generator's freed memory) stays in the figures.
    StoreFile::forgetAll();
    malloc_trim(0);
}

struct Screen
{
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<TaskListsViewModel> lists;
    QQuickItem *view = nullptr;

    Screen()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        reload();
        window = std::make_unique<QQuickWindow>();
        window->resize(1600, 1000);
        window->show();
    }

    // A new lists view model (and with it a new store of list models) from the files.
    void reload()
    {
        lists.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lists = std::make_unique<TaskListsViewModel>();
        QCoro::waitFor(lists->loadTaskLists());
    }

    QString firstListId() const
    {
        return uuidText(lists->taskLists().first().id);
    }

    // Creates the screen and waits for its first frame.
    void open()
    {
        QQmlComponent component(&engine);
        component.setData(
            "import Tovrela\nTaskListsView { width: 1600; height: 1000 }", QUrl());
        QObject *created = component.beginCreate(engine.rootContext());
        created->setProperty("viewModel", QVariant::fromValue(lists.get()));
        component.completeCreate();
        view = qobject_cast<QQuickItem *>(created);
        view->setParentItem(window->contentItem());
        frame();
    }

    void close()
    {
        delete view;
        view = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    void frame()
    {
        window->grabWindow(); // renders synchronously, like the first frame on screen
    }
};

Screen *screen = nullptr;

// Items in the visual tree whose object name starts with the prefix ("" counts all of them).
int countItems(const QQuickItem *item, const char *prefix)
{
    int count = item->objectName().startsWith(QLatin1String(prefix)) ? 1 : 0;
    for (const QQuickItem *child : item->childItems())
        count += countItems(child, prefix);
    return count;
}

void BM_OpenTaskListsToFirstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        screen->open();
        state.PauseTiming();
        state.counters["rss_MB"] = residentMegabytes();
        state.counters["task_rows"] = countItems(screen->view, "taskRow_");
        state.counters["items"] = countItems(screen->view, "");
        screen->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTaskListsToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SwitchPresentationOutlineAndBack(benchmark::State &state)
{
    screen->open();
    for (auto _ : state) {
        screen->view->setProperty("showNestedMode", true);
        screen->view->setProperty("nestedViewMode", QStringLiteral("Outline"));
        screen->frame();
        screen->view->setProperty("showNestedMode", false);
        screen->frame();
    }
    screen->close();
}
BENCHMARK(BM_SwitchPresentationOutlineAndBack)->Unit(benchmark::kMillisecond)->Iterations(5);

// One switch each: 0 board to nested columns, 1 nested columns to outline, 2 outline to board.
void BM_SwitchPresentationOnce(benchmark::State &state)
{
    const auto show = [](int mode) {
        screen->view->setProperty("showNestedMode", mode != 0);
        screen->view->setProperty(
            "nestedViewMode", mode == 2 ? QStringLiteral("Outline") : QStringLiteral("Columns"));
        screen->frame();
    };
    const int from = int(state.range(0));
    const int to = (from + 1) % 3;
    screen->open();
    for (auto _ : state) {
        state.PauseTiming();
        show(from);
        state.ResumeTiming();
        show(to);
    }
    screen->close();
}
BENCHMARK(BM_SwitchPresentationOnce)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Rooted at the first list, then back to all lists.
void BM_LeaveRootedList(benchmark::State &state)
{
    screen->open();
    for (auto _ : state) {
        state.PauseTiming();
        screen->view->setProperty("currentRootListId", screen->firstListId());
        screen->frame();
        state.ResumeTiming();
        screen->view->setProperty("currentRootListId", QString());
        screen->frame();
    }
    screen->close();
}
BENCHMARK(BM_LeaveRootedList)->Unit(benchmark::kMillisecond)->Iterations(5);

// A search that matches no list (0) or one list (1), then the field cleared.
void BM_ClearSearch(benchmark::State &state)
{
    const QString search = state.range(0) == 0 ? QStringLiteral("no such list")
                                               : QStringLiteral("List 7");
    screen->open();
    for (auto _ : state) {
        state.PauseTiming();
        screen->view->setProperty("searchText", search);
        screen->frame();
        state.ResumeTiming();
        screen->view->setProperty("searchText", QString());
        screen->frame();
    }
    screen->close();
}
BENCHMARK(BM_ClearSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening with this many lists (four fifths of them top-level columns), 200 tasks each.
void BM_OpenWithListCount(benchmark::State &state)
{
    const int count = int(state.range(0));
    writeStore(count - count / 5, count / 5);
    screen->reload();
    for (auto _ : state) {
        screen->open();
        state.PauseTiming();
        state.counters["rss_MB"] = residentMegabytes();
        screen->close();
        state.ResumeTiming();
    }
    state.counters["lists"] = count;
    writeStore();
    screen->reload();
}
BENCHMARK(BM_OpenWithListCount)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    writeStore();
    const double before = residentMegabytes();
    Screen shared;
    screen = &shared;
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("rss_before_MB", QByteArray::number(before).toStdString());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    screen = nullptr;
    return 0;
}
