// The Task Lists screen, offscreen with the software renderer: 50 lists (40 shown as board
// columns, 10 nested under them) holding 10,000 tasks in all. Measures the time from creating
// the screen to its first frame, each single switch of the presentation, leaving a rooted list
// (the handler's time and the next frame's apart, beside an idle frame; medians of the runs),
// the plain board below drawn again after it was hidden (what drawing these columns anew costs
// any Qt Quick program), clearing a search, and the process's resident memory once the board is
// shown (reported as a counter, in MB); then opening with 25, 50 and 100 lists of 200 tasks, to
// see how it scales.
//
// Memory beside a plain peer: fresh processes of this program show an empty window, a plain Qt
// Quick board of the same 40 columns (list views of text rows over models read straight from
// the files), the program's list models alone (every list loaded, no view) and the Task Lists
// screen; each reports its memory above the empty window's. The ratio to the plain board is
// taken of the process's own memory (its anonymous pages: heap, the QML engine's, the scene
// graph's), which is what the board costs; beside it the resident figures, which also count
// the pages of shared libraries every process using the same Qt modules shares (the screen
// maps Qt Quick Controls, the plain board does not).
//
// "--probe=plain|empty|board --window" runs one of them in a real window on the display, and
// "--write-store" writes the lists into the caller's (temporary) home, for running the program
// itself over them.
//
// Runs in a temporary home: nothing here touches the real Documents folder.

#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskStore.h"
#include "Models/TaskList.h"
#include "Models/UuidText.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/AppPaths.h"
#include "bench/BenchTaskGenerator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>


namespace {

constexpr int defaultTopLevelLists = 40;
constexpr int defaultNestedLists = 10;
constexpr int tasksPerList = 200;

// A figure of /proc/self/status in MB: "VmRSS" (all resident memory) or "RssAnon" (without
// the pages of the libraries and files the process maps, which every process using the same
// Qt modules shares).
double statusMegabytes(const QByteArray &field = "VmRSS")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

double residentMegabytes()
{
    return statusMegabytes();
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

// The Task Lists screen over these lists, filling the window.
QQuickItem *createScreen(QQmlEngine &engine, TaskListsViewModel *lists, QQuickWindow *window)
{
    QQmlComponent component(&engine);
    component.setData("import Tovrela\nTaskListsView {}", QUrl());
    QObject *created = component.beginCreate(engine.rootContext());
    if (!created)
        qFatal("The screen was not made: %s", qPrintable(component.errorString()));
    created->setProperty("viewModel", QVariant::fromValue(lists));
    component.completeCreate();
    auto *item = qobject_cast<QQuickItem *>(created);
    item->setSize(window->size());
    item->setParentItem(window->contentItem());
    return item;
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
        view = createScreen(engine, lists.get(), window.get());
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

// What a change costs the window: the handler (the property change and everything it runs
// before returning to the event loop), the next frame, and an idle frame beside it.
// Each figure is the median of the runs: on a shared machine one run now and then is held up
// by other work, and an average would follow it.
struct ChangeCost
{
    std::vector<double> handler;
    std::vector<double> frame;
    std::vector<double> idle;

    template<typename Change>
    void measure(Change change)
    {
        QElapsedTimer timer;
        timer.start();
        change();
        handler.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        screen->frame();
        frame.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        screen->frame();
        idle.push_back(timer.nsecsElapsed() / 1e6);
    }

    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    void report(benchmark::State &state) const
    {
        if (handler.empty())
            return;
        state.counters["handler_ms"] = median(handler);
        state.counters["next_frame_ms"] = median(frame);
        state.counters["idle_frame_ms"] = median(idle);
    }
};

// One switch each: 0 board to nested columns, 1 nested columns to outline, 2 outline to board.
void BM_SwitchPresentationOnce(benchmark::State &state)
{
    const auto select = [](int mode) {
        screen->view->setProperty("showNestedMode", mode != 0);
        screen->view->setProperty(
            "nestedViewMode", mode == 2 ? QStringLiteral("Outline") : QStringLiteral("Columns"));
    };
    const int from = int(state.range(0));
    const int to = (from + 1) % 3;
    screen->open();
    ChangeCost cost;
    for (auto _ : state) {
        state.PauseTiming();
        select(from);
        screen->frame();
        state.ResumeTiming();
        cost.measure([&] { select(to); });
    }
    cost.report(state);
    screen->close();
}
BENCHMARK(BM_SwitchPresentationOnce)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)
    ->Iterations(11);

// Rooted at the first list, then back to all lists.
void BM_LeaveRootedList(benchmark::State &state)
{
    screen->open();
    ChangeCost cost;
    for (auto _ : state) {
        state.PauseTiming();
        screen->view->setProperty("currentRootListId", screen->firstListId());
        screen->frame();
        state.ResumeTiming();
        cost.measure([] { screen->view->setProperty("currentRootListId", QString()); });
    }
    cost.report(state);
    screen->close();
}
BENCHMARK(BM_LeaveRootedList)->Unit(benchmark::kMillisecond)->Iterations(11);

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


// --- the memory probes ----------------------------------------------------------------------

// A plain Qt Quick board: one list view of columns, each a list view of rows with the title and
// the chip texts. What any Qt Quick program showing these columns would hold, without the
// application's models, rules and controls.
const char plainBoardQml[] = R"(
import QtQuick
ListView {
    id: board
    property var columns: []
    orientation: ListView.Horizontal
    spacing: 16
    model: columns
    delegate: Rectangle {
        id: column
        required property var modelData
        width: 320
        height: board.height
        radius: 12
        color: "#1e1e22"
        Text { x: 16; y: 14; text: column.modelData.name; color: "white"; font.pixelSize: 16 }
        ListView {
            anchors.fill: parent
            anchors.topMargin: 48
            clip: true
            spacing: 4
            model: column.modelData.tasks
            delegate: Rectangle {
                id: row
                required property var modelData
                width: 304
                x: 8
                height: 58
                radius: 8
                color: "#2a2a30"
                Text { x: 36; y: 8; width: 250; elide: Text.ElideRight
                       text: row.modelData.title; color: "white"; font.pixelSize: 13 }
                Text { x: 36; y: 30; width: 250; elide: Text.ElideRight
                       text: row.modelData.chips; color: "#8cd97b"; font.pixelSize: 11 }
                Rectangle { x: 10; y: 10; width: 16; height: 16; radius: 8
                            color: row.modelData.status === "Completed" ? "green" : "gray" }
            }
        }
    }
}
)";

// The columns of the top-level lists, read with QJson from the files the program reads.
QVariantList plainColumns()
{
    const QString documents = AppPaths::documentsDirectory();
    QFile listsFile(documents + QStringLiteral("/taskLists.json"));
    if (!listsFile.open(QIODevice::ReadOnly))
        return {};
    QVariantList columns;
    for (const QJsonValue &listValue : QJsonDocument::fromJson(listsFile.readAll()).array()) {
        const QJsonObject list = listValue.toObject();
        if (list.contains(QStringLiteral("parentListId")))
            continue;
        QFile tasksFile(documents + QStringLiteral("/taskItems_") + list.value("id").toString()
            + QStringLiteral(".json"));
        if (!tasksFile.open(QIODevice::ReadOnly))
            continue;
        QVariantList tasks;
        for (const QJsonValue &taskValue : QJsonDocument::fromJson(tasksFile.readAll()).array()) {
            const QJsonObject task = taskValue.toObject();
            tasks << QVariantMap {{QStringLiteral("title"), task.value("title").toString()},
                {QStringLiteral("status"), task.value("status").toString()},
                {QStringLiteral("chips"),
                    QStringLiteral("Status: ") + task.value("status").toString()
                        + QStringLiteral("  Priority: ") + task.value("priority").toString()}};
        }
        columns << QVariantMap {
            {QStringLiteral("name"), list.value("name").toString()}, {QStringLiteral("tasks"), tasks}};
    }
    return columns;
}

// The plain board hidden and shown again in the same window: what drawing these columns anew
// costs any Qt Quick program, beside the screen's own return to its board.
void BM_PlainBoardShownAgain(benchmark::State &state)
{
    QQmlComponent component(&screen->engine);
    component.setData(plainBoardQml, QUrl());
    std::unique_ptr<QQuickItem> board(qobject_cast<QQuickItem *>(component.create()));
    board->setProperty("columns", plainColumns());
    board->setSize(screen->window->size());
    board->setParentItem(screen->window->contentItem());
    screen->frame();
    ChangeCost cost;
    for (auto _ : state) {
        state.PauseTiming();
        board->setVisible(false);
        screen->frame();
        state.ResumeTiming();
        cost.measure([&] { board->setVisible(true); });
    }
    cost.report(state);
}
BENCHMARK(BM_PlainBoardShownAgain)->Unit(benchmark::kMillisecond)->Iterations(11);

// Runs one probe in this process and prints its resident memory once its first frame is drawn.
int runMemoryProbe(const QString &kind, bool onDisplay)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(onDisplay ? QSize(1200, 800) : QSize(1600, 1000));
    window.show();
    std::unique_ptr<TaskListsViewModel> lists;
    std::unique_ptr<QObject> shown;
    if (kind == u"plain") {
        QQmlComponent component(&engine);
        component.setData(plainBoardQml, QUrl());
        auto *board = qobject_cast<QQuickItem *>(component.create());
        board->setProperty("columns", plainColumns());
        board->setSize(window.size());
        board->setParentItem(window.contentItem());
        shown.reset(board);
    } else if (kind == u"models") {
        lists = std::make_unique<TaskListsViewModel>();
        QCoro::waitFor(lists->loadTaskLists());
        QStringList ids;
        for (const TaskList &list : lists->taskLists())
            ids << uuidText(list.id);
        lists->taskStore()->prepare(ids);
    } else if (kind == u"board") {
        lists = std::make_unique<TaskListsViewModel>();
        QCoro::waitFor(lists->loadTaskLists());
        shown.reset(createScreen(engine, lists.get(), &window));
    }
    window.grabWindow();
    QCoreApplication::processEvents();
    window.grabWindow();
    std::printf("rss_MB=%f anon_MB=%f\n", residentMegabytes(), statusMegabytes("RssAnon"));
    std::fflush(stdout);
    return onDisplay ? QGuiApplication::exec() : 0;
}

struct ProbeMemory
{
    double resident = 0;
    double anonymous = 0;
};

ProbeMemory probeMegabytes(const QString &kind)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--probe=") + kind});
    process.waitForFinished(120000);
    ProbeMemory memory;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        for (const QByteArray &field : line.split(' ')) {
            if (field.startsWith("rss_MB="))
                memory.resident = field.mid(7).toDouble();
            else if (field.startsWith("anon_MB="))
                memory.anonymous = field.mid(8).toDouble();
        }
    }
    return memory;
}

// Each figure from a fresh process: the empty window, the plain board and the screen.
void BM_MemoryBesidePlainBoard(benchmark::State &state)
{
    for (auto _ : state) {
        const ProbeMemory emptyProbe = probeMegabytes(QStringLiteral("empty"));
        const ProbeMemory plainProbe = probeMegabytes(QStringLiteral("plain"));
        const ProbeMemory boardProbe = probeMegabytes(QStringLiteral("board"));
        const ProbeMemory modelsProbe = probeMegabytes(QStringLiteral("models"));
        const double plainOwn = plainProbe.anonymous - emptyProbe.anonymous;
        const double boardOwn = boardProbe.anonymous - emptyProbe.anonymous;
        state.counters["plain_anon_above_empty_MB"] = plainOwn;
        state.counters["board_anon_above_empty_MB"] = boardOwn;
        state.counters["models_anon_above_empty_MB"] = modelsProbe.anonymous - emptyProbe.anonymous;
        state.counters["board_to_plain"] = plainOwn > 0 ? boardOwn / plainOwn : 0;
        // Resident, shared library pages included.
        const double empty = emptyProbe.resident;
        const double plain = plainProbe.resident;
        const double board = boardProbe.resident;
        state.counters["empty_window_MB"] = empty;
        state.counters["models_above_empty_MB"] = modelsProbe.resident - empty;
        state.counters["plain_above_empty_MB"] = plain - empty;
        state.counters["board_above_empty_MB"] = board - empty;
        state.counters["board_to_plain_resident"] = plain > empty ? (board - empty) / (plain - empty) : 0;
        state.counters["board_process_to_plain_process"] = plain > 0 ? board / plain : 0;
    }
}
BENCHMARK(BM_MemoryBesidePlainBoard)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
    // "--window" runs a probe in a real window on the display, the way the program runs, and
    // keeps it open until the window is closed, for comparing it with the program's process.
    bool onDisplay = false;
    for (int i = 1; i < argc; ++i)
        onDisplay = onDisplay || QByteArray(argv[i]) == "--window";
    if (!onDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A probe runs in a child with the parent's home, where the store is already written.
    QString probe;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QStringLiteral("--probe=")))
            probe = argument.mid(8);
    }
    // "--write-store" writes the 50 lists into the caller's home and stops, for running the
    // program itself (or a probe with "--window") over them; give it a temporary HOME.
    bool writeOnly = false;
    for (int i = 1; i < argc; ++i)
        writeOnly = writeOnly || QByteArray(argv[i]) == "--write-store";
    QTemporaryDir home;
    if (probe.isEmpty() && !writeOnly) {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    }
    if (!onDisplay)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    if (!probe.isEmpty())
        return runMemoryProbe(probe, onDisplay);
    writeStore();
    if (writeOnly)
        return 0;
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
