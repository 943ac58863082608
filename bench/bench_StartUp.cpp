// The program's start in a real window: from launch to its main window mapped on the display,
// and the resident memory once it has settled, with TOVRELA_BENCH_EVENTS offline events
// (50,000 by default) in its Documents folder beside the same start from an empty HOME. Each
// iteration starts both, one after the other, so the ratio comes from alternating runs on a
// loaded machine. Needs an X display (DISPLAY) with a window manager, and xdotool; the program
// is TOVRELA_BENCH_PROGRAM (build/tovrela beside this benchmark's build folder by default).

#include "BenchMemory.h"

#include "Models/CalendarEvent.h"
#include "Services/LocalCalendarStorage.h"
#include "Utilities/Console.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

int eventCount()
{
    const int asked = qEnvironmentVariableIntValue("TOVRELA_BENCH_EVENTS");
    return asked > 0 ? asked : 50000;
}

QString program()
{
    const QString asked = qEnvironmentVariable("TOVRELA_BENCH_PROGRAM");
    return asked.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../tovrela")
                           : asked;
}

// A HOME with every XDG folder inside it, as tests/support/run-isolated.sh lays one out.
struct Home
{
    QTemporaryDir root;

    Home()
    {
        for (const char *folder : {"/.config", "/.local/share", "/.cache", "/.local/state",
                 "/Documents", "/runtime"})
            QDir().mkpath(root.path() + QLatin1String(folder));
        QFile::setPermissions(root.path() + QStringLiteral("/runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile dirs(root.path() + QStringLiteral("/.config/user-dirs.dirs"));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = root.path();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }
};

// Offline events over 17 weeks around today, as the week screen's benchmark stores them.
void storeEvents(const Home &home, int count)
{
    QList<CalendarEvent> events;
    events.reserve(count);
    QRandomGenerator random(5000);
    const QDate firstDay = QDate::currentDate().addDays(-8 * 7);
    for (int i = 0; i < count; ++i) {
        const QDate day = firstDay.addDays(random.bounded(17 * 7));
        CalendarEvent event;
        event.title = QStringLiteral("Event %1").arg(i);
        event.calendarId = QStringLiteral("local-offline-calendar");
        event.startTime = Date::fromDateTime(day.startOfDay().addSecs(qint64(random.bounded(88)) * 900));
        event.endTime = event.startTime.addingTimeInterval((1 + random.bounded(8)) * 900.0);
        event.isLocalOnly = true;
        event.needsMigration = true;
        events.append(event);
    }
    LocalCalendarStorage(home.root.path() + QStringLiteral("/Documents")).saveLocalEvents(events);
}

bool windowShown(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(pid), QStringLiteral("--name"), QStringLiteral("Tovrela")});
    search.waitForFinished(5000);
    return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
}

struct Start
{
    double mappedMs = -1;
    double idleMegabytes = 0;
};

// One start: launch to mapped window, then the memory after it settled; the program is ended.
Start startOnce(const Home &home)
{
    Start result;
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program(), {});
    if (!process.waitForStarted(10000))
        return result;
    while (timer.elapsed() < 60000 && process.state() == QProcess::Running) {
        if (windowShown(process.processId())) {
            result.mappedMs = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
        QThread::msleep(5);
    }
    // Past the loading screen's steps, nothing more to do.
    QThread::sleep(4);
    result.idleMegabytes = BenchMemory::residentMegabytes(QString::number(process.processId()));
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return result;
}

void startUp(benchmark::State &state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X display");
        return;
    }
    double emptyMs = 0, fullMs = 0, emptyMegabytes = 0, fullMegabytes = 0;
    int runs = 0;
    for (auto _ : state) {
        // New homes each time: a start writes settings and the lock into its home.
        const Home empty;
        const Home full;
        storeEvents(full, eventCount());
        const Start withNothing = startOnce(empty);
        const Start withEvents = startOnce(full);
        if (withNothing.mappedMs < 0 || withEvents.mappedMs < 0) {
            state.SkipWithError("the window was not shown");
            return;
        }
        state.SetIterationTime(withEvents.mappedMs / 1000);
        emptyMs += withNothing.mappedMs;
        fullMs += withEvents.mappedMs;
        emptyMegabytes += withNothing.idleMegabytes;
        fullMegabytes += withEvents.idleMegabytes;
        ++runs;
    }
    state.counters["empty_mapped_ms"] = emptyMs / runs;
    state.counters["events_mapped_ms"] = fullMs / runs;
    state.counters["mapped_ratio"] = fullMs / emptyMs;
    state.counters["empty_idle_MB"] = emptyMegabytes / runs;
    state.counters["events_idle_MB"] = fullMegabytes / runs;
    state.counters["idle_ratio"] = fullMegabytes / emptyMegabytes;
}

} // namespace

BENCHMARK(startUp)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    Console::setSink([](const QString &) { });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
