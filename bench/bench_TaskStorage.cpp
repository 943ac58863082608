// Task storage with a list of 2,000 tasks on disk: one saveTaskItem (read, change one task,
// atomic rewrite of the whole file) and one loadTaskItems, each warm (the file is the one this
// process last read or wrote) and cold (the process has never seen the file, as after another
// program changed it). Beside them, a bare copy of a file of the same size and the atomic write
// alone, which bound what a save can reach.
//
// Runs in a temporary home: nothing here touches the real Documents folder.

#include "Models/JSONCoding.h"
#include "Models/TaskItem.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/AppPaths.h"
#include "bench/BenchTaskGenerator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

constexpr int taskCount = 2000;

struct Fixture
{
    QUuid listId = QUuid::createUuid();
    QList<TaskItem> tasks = generateTasks(listId, taskCount);
    QString path;
    qint64 size = 0;

    Fixture()
    {
        LocalStorage().saveTaskItems(tasks, listId);
        path = AppPaths::documentsDirectory() + u'/' + LocalStorage::taskItemsFileName(listId);
        size = QFile(path).size();
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void BM_SaveTaskItem(benchmark::State &state)
{
    Fixture &f = fixture();
    LocalStorage storage;
    qint64 i = 0;
    for (auto _ : state) {
        TaskItem task = f.tasks[i % taskCount];
        task.title = QStringLiteral("Edited %1").arg(i++);
        storage.saveTaskItem(task);
    }
    state.counters["file_bytes"] = double(f.size);
}
BENCHMARK(BM_SaveTaskItem)->Unit(benchmark::kMillisecond);

void BM_SaveTaskItemCold(benchmark::State &state)
{
    Fixture &f = fixture();
    LocalStorage storage;
    qint64 i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StoreFile::forgetAll();
        TaskItem task = f.tasks[i % taskCount];
        task.title = QStringLiteral("Cold edit %1").arg(i++);
        state.ResumeTiming();
        storage.saveTaskItem(task);
    }
}
BENCHMARK(BM_SaveTaskItemCold)->Unit(benchmark::kMillisecond);

// The usual first edit: a view model has just read the list, the process has not written it yet
// (so the save also takes the file's first backup).
void BM_SaveTaskItemAfterFirstLoad(benchmark::State &state)
{
    Fixture &f = fixture();
    LocalStorage storage;
    qint64 i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StoreFile::forgetAll();
        QDir(AppPaths::documentsDirectory() + QStringLiteral("/backups")).removeRecursively();
        storage.loadTaskItems(f.listId);
        TaskItem task = f.tasks[i % taskCount];
        task.title = QStringLiteral("First edit %1").arg(i++);
        state.ResumeTiming();
        storage.saveTaskItem(task);
    }
}
BENCHMARK(BM_SaveTaskItemAfterFirstLoad)->Unit(benchmark::kMillisecond);

// Encoding all 2,000 tasks, which a save without reusable bytes pays for.
void BM_EncodeAllTasks(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QByteArray bytes = JSONEncoder().encode(f.tasks);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodeAllTasks)->Unit(benchmark::kMillisecond);

void BM_LoadTaskItems(benchmark::State &state)
{
    Fixture &f = fixture();
    LocalStorage storage;
    for (auto _ : state) {
        QList<TaskItem> items = storage.loadTaskItems(f.listId);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_LoadTaskItems)->Unit(benchmark::kMillisecond);

void BM_LoadTaskItemsCold(benchmark::State &state)
{
    Fixture &f = fixture();
    LocalStorage storage;
    for (auto _ : state) {
        state.PauseTiming();
        StoreFile::forgetAll();
        state.ResumeTiming();
        QList<TaskItem> items = storage.loadTaskItems(f.listId);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_LoadTaskItemsCold)->Unit(benchmark::kMillisecond);

void BM_BareFileCopy(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString copy = f.path + QStringLiteral(".copy");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
        benchmark::DoNotOptimize(QFile::copy(f.path, copy));
    }
    QFile::remove(copy);
    state.counters["file_bytes"] = double(f.size);
}
BENCHMARK(BM_BareFileCopy)->Unit(benchmark::kMillisecond);

// The write step of a save on its own: unnamed temporary file, data sync, rename.
void BM_AtomicWriteOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    QFile source(f.path);
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    const auto file = StoreFile::at(f.path + QStringLiteral(".write"));
    const StoreFile::Validator accept = [](const QByteArray &) {
        return std::nullopt;
    };
    for (auto _ : state)
        file->write(bytes, accept);
    QFile::remove(file->path());
}
BENCHMARK(BM_AtomicWriteOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/.cache")));
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));

    QCoreApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    if (!AppPaths::documentsDirectory().startsWith(home.path()))
        return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
