// The calendar screen in a real window beside a plain Qt Quick week grid built in the same run,
// over the same offline events: TOVRELA_BENCH_EVENTS of them (5,000 by default) spread over 17
// weeks around today, timed events only, so the shown week holds about 1/17 of them as blocks.
//
// Run offscreen, or under X (QT_QPA_PLATFORM=xcb) for the figures of the real window. Each
// figure is the time from the user's action to the first frame that shows its result:
//   weekOpen       the week page made and shown, to the frame with the week's blocks
//   weekSwitch     Right / Left key press to the frame with the new week's blocks; the
//                  resident memory after the first change and after the last of 50 (MB;
//                  TOVRELA_BENCH_SWITCHES sets another count)
//   monthSwitch    Right / Left on the month page to the frame with the new month's lines (10
//                  changes; TOVRELA_BENCH_MONTH_SWITCHES sets another count)
//   sidebarDay     the floating sidebar's day timeline moved to the next / previous day
//   drag           a block dragged down in 40 steps: the time of each frame of the drag
//   weekMemory     the memory (RSS and PSS, MB) of a process of its own that opened the week
//                  page, or the plain grid, and drew this week's blocks: the calendar's process
//                  reads the offline store as a start does, the plain one holds the events it
//                  shows. Each iteration starts the plain one, then the calendar's.
// The plain grids answer the same actions with Repeaters over lists of blocks (or, for the
// month, of the lines of each day) they are handed.

#include "BenchMemory.h"

#include "App/AppViewModels.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Services/LocalCalendarStorage.h"
#include "Utilities/DateFunctions.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

int eventCount()
{
    const int asked = qEnvironmentVariableIntValue("TOVRELA_BENCH_EVENTS");
    return asked > 0 ? asked : 5000;
}

using BenchMemory::proportionalMegabytes;
using BenchMemory::residentMegabytes;

// Set in the processes weekMemory starts: "plain" or "calendar", the screen to measure.
const char *const memoryChild = "TOVRELA_BENCH_MEMORY_CHILD";
// The blocks the measured week holds, told to those processes.
const char *const expectedBlocks = "TOVRELA_BENCH_EXPECTED_BLOCKS";

// The process's one data set: a temporary HOME whose offline store holds the events.
struct DataSet
{
    QTemporaryDir home;
    QList<CalendarEvent> events;

    DataSet()
    {
        // A measured process is handed the HOME of the process that started it, store written.
        const bool child = qEnvironmentVariableIsSet(memoryChild);
        if (!child) {
            qputenv("HOME", home.path().toUtf8());
            qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
            qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
            qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
        }
        QRandomGenerator random(5000);
        const QDate firstDay = weekStart(QDate::currentDate()).addDays(-8 * 7);
        for (int i = 0; i < eventCount(); ++i) {
            const QDate day = firstDay.addDays(random.bounded(17 * 7));
            const QDateTime start = day.startOfDay().addSecs(qint64(random.bounded(4 * 22)) * 900);
            CalendarEvent event;
            event.title = QStringLiteral("Event %1").arg(i);
            event.calendarId = QStringLiteral("local-calendar");
            event.startTime = Date::fromDateTime(start);
            event.endTime = event.startTime.addingTimeInterval((1 + random.bounded(8)) * 900.0);
            event.color = QStringLiteral("#4A90D9");
            events.append(event);
        }
        std::stable_sort(events.begin(), events.end(),
            [](const CalendarEvent &a, const CalendarEvent &b) { return a.startTime < b.startTime; });
        if (!child)
            LocalCalendarStorage::shared().saveLocalEvents(events);
    }

    static QDate weekStart(const QDate &day)
    {
        const int first = int(UserCalendar::current().firstDayOfWeek);
        return day.addDays(-((day.dayOfWeek() - first + 7) % 7));
    }

    QList<CalendarEvent> between(const QDate &from, const QDate &to) const
    {
        QList<CalendarEvent> found;
        for (const CalendarEvent &event : events) {
            const QDate day = event.startTime.toDateTime().toLocalTime().date();
            if (day >= from && day < to)
                found.append(event);
        }
        return found;
    }

    // What the checks expect on screen, found once per span: the check runs after every frame
    // and should cost neither screen its frames.
    const QList<CalendarEvent> &expected(const QDate &from, const QDate &to)
    {
        const auto key = std::make_pair(from, to);
        auto found = expectedBySpan.find(key);
        if (found == expectedBySpan.end())
            found = expectedBySpan.emplace(key, between(from, to)).first;
        return found->second;
    }

    std::map<std::pair<QDate, QDate>, QList<CalendarEvent>> expectedBySpan;

    static DataSet &shared()
    {
        static DataSet *set = new DataSet;
        return *set;
    }
};

// The blocks of one week for the plain grid: per day a list of {y, height, title}.
class PlainWeekSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)

public:
    QDate weekStart = DataSet::shared().weekStart(QDate::currentDate());

    QVariantList days() const
    {
        QVariantList days;
        for (int offset = 0; offset < 7; ++offset) {
            const QDate day = weekStart.addDays(offset);
            QVariantList blocks;
            for (const CalendarEvent &event : DataSet::shared().between(day, day.addDays(1))) {
                const QDateTime start = event.startTime.toDateTime().toLocalTime();
                const double minutes = start.time().msecsSinceStartOfDay() / 60000.0;
                blocks.append(QVariantMap {{QStringLiteral("y"), minutes},
                    {QStringLiteral("height"), event.endTime.timeIntervalSince(event.startTime) / 60},
                    {QStringLiteral("title"), event.title}});
            }
            days.append(QVariant(blocks));
        }
        return days;
    }

    Q_INVOKABLE void move(int weeks)
    {
        weekStart = weekStart.addDays(7 * weeks);
        Q_EMIT daysChanged();
    }

Q_SIGNALS:
    void daysChanged();
};

// The weeks covering one month for the plain month grid: per day the titles of its first
// events, as many as a cell of the calendar's month page has lines for.
class PlainMonthSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)

public:
    QDate month = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // Indexed once, as the calendar's view model indexes its events by day.
    QHash<QDate, QStringList> byDay;

    PlainMonthSource()
    {
        for (const CalendarEvent &event : DataSet::shared().events) {
            QStringList &titles = byDay[event.startTime.toDateTime().toLocalTime().date()];
            if (titles.size() < 5)
                titles.append(event.title);
        }
    }

    QVariantList days() const
    {
        const DataSet &data = DataSet::shared();
        const QDate first = data.weekStart(month);
        const QDate end = data.weekStart(month.addMonths(1).addDays(-1)).addDays(7);
        QVariantList days;
        for (QDate day = first; day < end; day = day.addDays(1))
            days.append(byDay.value(day));
        return days;
    }

    Q_INVOKABLE void move(int months)
    {
        month = month.addMonths(months);
        Q_EMIT daysChanged();
    }

Q_SIGNALS:
    void daysChanged();
};

const QByteArray plainMonth = R"(
import QtQuick
Item {
    id: grid
    required property var source
    focus: true
    Keys.onRightPressed: source.move(1)
    Keys.onLeftPressed: source.move(-1)
    Grid {
        anchors.fill: parent
        columns: 7
        Repeater {
            model: grid.source.days
            Rectangle {
                id: cell
                required property var modelData
                width: grid.width / 7
                height: grid.height / 6
                border.color: "#DDDDDD"
                Column {
                    x: 4
                    y: 30
                    width: parent.width - 8
                    spacing: 2
                    Repeater {
                        model: cell.modelData
                        Rectangle {
                            required property string modelData
                            objectName: "eventLine_" + modelData
                            width: parent.width
                            height: 16
                            radius: 3
                            color: "#4A90D9"
                            Text { x: 6; text: parent.modelData; font.pixelSize: 10; color: "white" }
                        }
                    }
                }
            }
        }
    }
}
)";

const QByteArray plainGrid = R"(
import QtQuick
Flickable {
    id: grid
    required property var source
    focus: true
    contentHeight: 1440
    clip: true
    Keys.onRightPressed: source.move(1)
    Keys.onLeftPressed: source.move(-1)
    Row {
        x: 50
        Repeater {
            model: grid.source.days
            Item {
                required property var modelData
                width: (grid.width - 50) / 7
                height: 1440
                Repeater {
                    model: parent.modelData
                    Rectangle {
                        required property var modelData
                        readonly property string title: modelData.title
                        objectName: "plainBlock"
                        y: modelData.y
                        width: parent.width - 2
                        height: modelData.height
                        radius: 4
                        color: "#4A90D9"
                        Text { x: 4; y: 2; text: parent.title; font.pixelSize: 10; color: "white" }
                        MouseArea {
                            anchors.fill: parent
                            drag.target: parent
                            drag.axis: Drag.YAxis
                        }
                    }
                }
            }
        }
    }
}
)";

// A screen in its own window, and the means to wait for the frame that shows something.
struct Screen
{
    QQmlEngine engine;
    std::unique_ptr<QObject> object;
    QQuickWindow window;
    QString error;
    bool swapped = false;
    std::function<bool(QQuickItem *)> isBlock;

    Screen(const QByteArray &qml, const QVariantMap &properties, std::function<bool(QQuickItem *)> block)
        : isBlock(std::move(block))
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { swapped = true; },
            Qt::DirectConnection);
        window.resize(1400, 900);
        window.show();
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Screen.qml")));
        object.reset(component.createWithInitialProperties(properties));
        if (!object) {
            error = component.errorString();
            return;
        }
        auto *item = qobject_cast<QQuickItem *>(object.get());
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1400, 900));
        item->forceActiveFocus();
    }

    bool showsItemNamed(const QString &name) const
    {
        QList<QQuickItem *> pending {window.contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (!item->isVisible())
                continue;
            if (item->objectName() == name)
                return true;
            pending.append(item->childItems());
        }
        return false;
    }

    QList<QQuickItem *> blocks() const
    {
        QList<QQuickItem *> found;
        QList<QQuickItem *> pending {window.contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (!item->isVisible())
                continue;
            if (isBlock(item))
                found.append(item);
            pending.append(item->childItems());
        }
        return found;
    }

    // Runs the loop until a frame was shown after which shows() holds; answers the
    // milliseconds from timer's start to that frame (negative after 60 s without it).
    double untilShown(const QElapsedTimer &timer, const std::function<bool()> &shows)
    {
        QElapsedTimer guard;
        guard.start();
        swapped = false;
        window.update();
        while (guard.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (!swapped)
                continue;
            swapped = false;
            if (!shows()) {
                window.update();
                continue;
            }
            // The state was there at or before that frame's end; the next frame shows it
            // for sure.
            window.update();
            while (!swapped && guard.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            return double(timer.nsecsElapsed()) / 1e6;
        }
        return -1;
    }

    void key(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        QCoreApplication::sendEvent(&window, &release);
    }

    void mouse(QEvent::Type type, QPointF at)
    {
        QMouseEvent event(type, at, window.mapToGlobal(at),
            Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }
};

bool isEventBlock(QQuickItem *item)
{
    return item->property("isResizingBottom").isValid() && item->property("dragOffset").isValid();
}

bool isPlainBlock(QQuickItem *item)
{
    return item->objectName() == QLatin1String("plainBlock");
}

// The blocks of the days [first, end) are on screen: as many as they have, one of them their
// first event.
bool showsDays(const Screen &screen, const QDate &first, const QDate &end)
{
    const QList<CalendarEvent> &expected = DataSet::shared().expected(first, end);
    const QList<QQuickItem *> blocks = screen.blocks();
    if (blocks.size() != expected.size())
        return false;
    if (expected.isEmpty())
        return true;
    return std::any_of(blocks.cbegin(), blocks.cend(), [&](QQuickItem *block) {
        return block->property("title").toString() == expected.first().title;
    });
}

bool showsWeek(const Screen &screen, const QDate &first)
{
    return showsDays(screen, first, first.addDays(7));
}

// Each iteration one change, forward and back in turn, timed to the frame that shows it.
void timeChanges(benchmark::State &state, Screen &screen,
    const std::function<void(bool forward)> &change, const std::function<bool()> &shows)
{
    QElapsedTimer open;
    open.start();
    screen.untilShown(open, shows);
    std::vector<double> times;
    int changes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        change(changes++ % 2 == 0);
        const double ms = screen.untilShown(timer, shows);
        state.SetIterationTime(std::max(ms, 0.0) / 1000);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}

struct App
{
    std::unique_ptr<AppViewModels> root = std::make_unique<AppViewModels>();
    CalendarViewModel *calendar = root->calendarViewModel();
};

const QByteArray weekPage = R"(
import QtQuick
import Tovrela
CalendarView {
    weekPageComponent: WeekCalendarView { showColorPicker: false }
}
)";

const QByteArray monthPage = R"(
import QtQuick
import Tovrela
CalendarView {}
)";

const QByteArray sidebarDay = R"(
import QtQuick
import Tovrela
CalendarDayView {}
)";

std::unique_ptr<Screen> makeScreen(bool plain, App *app, PlainWeekSource *source)
{
    if (plain)
        return std::make_unique<Screen>(plainGrid,
            QVariantMap {{QStringLiteral("source"), QVariant::fromValue<QObject *>(source)}},
            isPlainBlock);
    return std::make_unique<Screen>(weekPage,
        QVariantMap {{QStringLiteral("viewModel"), QVariant::fromValue(app->calendar)}},
        isEventBlock);
}

// The week page (or the plain grid) with this week's blocks shown; none, the run skipped, when
// the screen cannot be made.
std::unique_ptr<Screen> openWeek(
    benchmark::State &state, bool plain, App *app, PlainWeekSource *source, QDate week)
{
    auto screen = makeScreen(plain, app, source);
    if (!screen->object) {
        state.SkipWithError(qPrintable(screen->error));
        return nullptr;
    }
    QElapsedTimer open;
    open.start();
    screen->untilShown(open, [&] { return showsWeek(*screen, week); });
    return screen;
}

void weekOpen(benchmark::State &state)
{
    const bool plain = state.range(0) == 1;
    const QDate week = DataSet::shared().weekStart(QDate::currentDate());
    for (auto _ : state) {
        App app;
        PlainWeekSource source;
        QElapsedTimer timer;
        timer.start();
        auto screen = makeScreen(plain, &app, &source);
        if (!screen->object) {
            state.SkipWithError(qPrintable(screen->error));
            return;
        }
        const double ms = screen->untilShown(timer, [&] { return showsWeek(*screen, week); });
        state.SetIterationTime(ms / 1000);
        state.counters["blocks"] = double(screen->blocks().size());
        state.counters["rss_MB"] = residentMegabytes();
    }
    state.SetLabel(plain ? "plain Qt Quick grid" : "calendar week page");
}

void weekSwitch(benchmark::State &state)
{
    const bool plain = state.range(0) == 1;
    App app;
    PlainWeekSource source;
    QDate week = DataSet::shared().weekStart(QDate::currentDate());
    const auto screen = openWeek(state, plain, &app, &source, week);
    if (!screen)
        return;

    std::vector<double> times;
    double afterFirst = 0;
    int changes = 0;
    bool forward = true;
    for (auto _ : state) {
        // Back and forth over four weeks, so the later changes show weeks seen before.
        if (changes % 4 == 0 && changes > 0)
            forward = !forward;
        week = week.addDays(forward ? 7 : -7);
        QElapsedTimer timer;
        timer.start();
        screen->key(forward ? Qt::Key_Right : Qt::Key_Left);
        const double ms = screen->untilShown(timer, [&] { return showsWeek(*screen, week); });
        if (ms < 0) {
            state.SkipWithError("the new week was not shown");
            return;
        }
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
        if (++changes == 1)
            afterFirst = residentMegabytes();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
    state.counters["rss_first_MB"] = afterFirst;
    state.counters["rss_last_MB"] = residentMegabytes();
    state.SetLabel(plain ? "plain Qt Quick grid" : "calendar week page");
}

// In a process of its own: the screen named by memoryChild opened and its week drawn, then its
// memory once the frame is shown and the loop idle, printed as "memory RSS PSS".
int measureWeekMemory()
{
    const bool plain = qgetenv(memoryChild) == "plain";
    const int expected = qEnvironmentVariableIntValue(expectedBlocks);
    std::unique_ptr<App> app;
    std::unique_ptr<PlainWeekSource> source;
    if (plain)
        source = std::make_unique<PlainWeekSource>();
    else
        app = std::make_unique<App>();
    auto screen = makeScreen(plain, app.get(), source.get());
    if (!screen->object) {
        qWarning("%s", qPrintable(screen->error));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    if (screen->untilShown(timer, [&] { return screen->blocks().size() == expected; }) < 0)
        return 1;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::printf("memory %f %f\n", residentMegabytes(), proportionalMegabytes());
    std::fflush(stdout);
    return 0;
}

struct Memory
{
    double resident = -1;
    double proportional = -1;
};

Memory weekMemoryOf(const char *screen)
{
    const QDate week = DataSet::weekStart(QDate::currentDate());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(memoryChild), QString::fromLatin1(screen));
    environment.insert(QString::fromLatin1(expectedBlocks),
        QString::number(DataSet::shared().expected(week, week.addDays(7)).size()));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {});
    Memory memory;
    if (!process.waitForFinished(120000))
        return memory;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "memory") {
            memory.resident = words[1].toDouble();
            memory.proportional = words[2].toDouble();
        }
    }
    return memory;
}

void weekMemory(benchmark::State &state)
{
    Memory plain {0, 0};
    Memory calendar {0, 0};
    int runs = 0;
    for (auto _ : state) {
        const Memory plainRun = weekMemoryOf("plain");
        const Memory calendarRun = weekMemoryOf("calendar");
        if (plainRun.resident < 0 || calendarRun.resident < 0) {
            state.SkipWithError("a week was not drawn");
            return;
        }
        plain.resident += plainRun.resident;
        plain.proportional += plainRun.proportional;
        calendar.resident += calendarRun.resident;
        calendar.proportional += calendarRun.proportional;
        ++runs;
        state.SetIterationTime(0.001);
    }
    state.counters["plain_rss_MB"] = plain.resident / runs;
    state.counters["week_rss_MB"] = calendar.resident / runs;
    state.counters["rss_ratio"] = calendar.resident / plain.resident;
    state.counters["plain_pss_MB"] = plain.proportional / runs;
    state.counters["week_pss_MB"] = calendar.proportional / runs;
    state.counters["pss_ratio"] = calendar.proportional / plain.proportional;
}

void monthSwitch(benchmark::State &state)
{
    const bool plain = state.range(0) == 1;
    App app;
    PlainMonthSource source;
    Screen screen(plain ? plainMonth : monthPage,
        plain ? QVariantMap {{QStringLiteral("source"), QVariant::fromValue<QObject *>(&source)}}
              : QVariantMap {{QStringLiteral("viewModel"), QVariant::fromValue(app.calendar)}},
        [](QQuickItem *) { return false; });
    if (!screen.object) {
        state.SkipWithError(qPrintable(screen.error));
        return;
    }
    QDate month = QDate::currentDate();
    month = QDate(month.year(), month.month(), 1);
    // The first event of the month's first day that has one, as its cell's line.
    const auto showsMonth = [&] {
        const QList<CalendarEvent> &found = DataSet::shared().expected(month, month.addMonths(1));
        if (found.isEmpty())
            return true;
        return screen.showsItemNamed(QStringLiteral("eventLine_") + found.first().title);
    };
    timeChanges(state, screen, [&](bool forward) {
        month = month.addMonths(forward ? 1 : -1);
        screen.key(forward ? Qt::Key_Right : Qt::Key_Left);
    }, showsMonth);
    state.SetLabel(plain ? "plain Qt Quick month grid" : "calendar month page");
}

void sidebarDaySwitch(benchmark::State &state)
{
    App app;
    QDate day = QDate::currentDate();
    Screen screen(sidebarDay,
        QVariantMap {{QStringLiteral("viewModel"), QVariant::fromValue(app.calendar)},
            {QStringLiteral("date"), day.startOfDay()}},
        isEventBlock);
    if (!screen.object) {
        state.SkipWithError(qPrintable(screen.error));
        return;
    }
    timeChanges(state, screen, [&](bool forward) {
        day = day.addDays(forward ? 1 : -1);
        // As a host moving the timeline to another day: the day, then its range loaded.
        screen.object->setProperty("date", day.startOfDay());
        QMetaObject::invokeMethod(screen.object.get(), "loadData");
    }, [&] { return showsDays(screen, day, day.addDays(1)); });
}

void drag(benchmark::State &state)
{
    const bool plain = state.range(0) == 1;
    App app;
    PlainWeekSource source;
    const QDate week = DataSet::shared().weekStart(QDate::currentDate());
    const auto screen = openWeek(state, plain, &app, &source, week);
    if (!screen)
        return;

    std::vector<double> frames;
    for (auto _ : state) {
        // The topmost visible block that is tall enough to grab in its middle.
        QQuickItem *target = nullptr;
        for (QQuickItem *block : screen->blocks()) {
            const QPointF centre = block->mapToScene(QPointF(block->width() / 2, block->height() / 2));
            if (block->height() >= 30 && centre.y() > 150 && centre.y() < 500) {
                target = block;
                break;
            }
        }
        if (!target) {
            state.SkipWithError("no block to drag");
            return;
        }
        QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        screen->mouse(QEvent::MouseButtonPress, at);
        for (int step = 0; step < 40; ++step) {
            at.ry() += 3;
            QElapsedTimer timer;
            timer.start();
            screen->swapped = false;
            screen->mouse(QEvent::MouseMove, at);
            screen->window.update();
            while (!screen->swapped && timer.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        screen->mouse(QEvent::MouseButtonRelease, at);
        state.SetIterationTime(0.001);
        // Let the drop settle before the next round.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frame_median_ms"] = frames[frames.size() / 2];
    state.counters["frame_p95_ms"] = frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
    state.SetLabel(plain ? "plain Qt Quick grid" : "calendar week page");
}

} // namespace

// Argument 0: the calendar's screen; 1: the plain grid.
BENCHMARK(weekOpen)->Arg(1)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(sidebarDaySwitch)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(drag)->Arg(1)->Arg(0)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(weekMemory)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (qEnvironmentVariableIsSet(memoryChild))
        return measureWeekMemory();
    // The weeks and months the figures show, found before any is timed.
    DataSet &data = DataSet::shared();
    const QDate thisWeek = data.weekStart(QDate::currentDate());
    for (int weeks = -5; weeks <= 5; ++weeks)
        data.expected(thisWeek.addDays(7 * weeks), thisWeek.addDays(7 * weeks + 7));
    const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    for (int months = -1; months <= 1; ++months)
        data.expected(thisMonth.addMonths(months), thisMonth.addMonths(months + 1));
    {
        // What the first window of a process pays once (fonts, the scene graph, the style)
        // is paid here, not by whichever figure comes first.
        App app;
        PlainWeekSource source;
        QElapsedTimer timer;
        timer.start();
        auto screen = makeScreen(true, &app, &source);
        screen->untilShown(timer, [] { return true; });
        Screen menu(QByteArrayLiteral("import QtQuick\nimport QtQuick.Controls\n"
                                      "Item { Menu { MenuItem { text: \"x\" } } TextField {} }\n"),
            {}, [](QQuickItem *) { return false; });
        menu.untilShown(timer, [] { return true; });
    }
    // 50 week changes unless TOVRELA_BENCH_SWITCHES asks for fewer (a slow build at 50,000
    // events).
    const int switches = qEnvironmentVariableIntValue("TOVRELA_BENCH_SWITCHES");
    benchmark::RegisterBenchmark("weekSwitch", weekSwitch)
        ->Arg(1)
        ->Arg(0)
        ->Iterations(switches > 0 ? switches : 50)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // 10 month changes unless TOVRELA_BENCH_MONTH_SWITCHES asks for more (enough samples for a
    // profile).
    const int monthSwitches = qEnvironmentVariableIntValue("TOVRELA_BENCH_MONTH_SWITCHES");
    benchmark::RegisterBenchmark("monthSwitch", monthSwitch)
        ->Arg(1)
        ->Arg(0)
        ->Iterations(monthSwitches > 0 ? monthSwitches : 10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_CalendarWeekScreen.moc"
