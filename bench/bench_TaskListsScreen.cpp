// The Task Lists screen, offscreen with the software renderer: 50 lists (40 shown as board
// columns, 10 nested under them) holding 10,000 tasks in all. Measures the time from creating
// the screen to its first frame, switching the presentation to the outline and back, and the
// process's resident memory once the board is shown (reported as a counter, in MB).
//
// Runs in a temporary home: nothing here touches the real Documents folder.

#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/TaskList.h"
#include "Services/LocalStorage.h"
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
#include <QtQml/qqmlextensionplugin.h>

#include <QCoro/QCoroTask>

#include <memory>

Q_IMPORT_QML_PLUGIN(TovrelaPlugin)

namespace {

constexpr int topLevelLists = 40;
constexpr int nestedLists = 10;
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

void writeStore()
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
        lists = std::make_unique<TaskListsViewModel>();
        QCoro::waitFor(lists->loadTaskLists());
        window = std::make_unique<QQuickWindow>();
        window->resize(1600, 1000);
        window->show();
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
