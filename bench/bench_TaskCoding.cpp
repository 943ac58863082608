// Decoding and encoding a task file of 10,000 tasks (about 6 MB) against Boost.JSON's bare
// parse and serialize of the same bytes, which bound what the record layer can reach.

#include "Models/JSONCoding.h"
#include "Models/TaskItem.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

QList<TaskItem> generateTasks(int count)
{
    QRandomGenerator random(20240115);
    const QUuid listId = QUuid::createUuid();
    QList<QUuid> tagPool;
    for (int i = 0; i < 12; ++i)
        tagPool.push_back(QUuid::createUuid());
    const QString filler = QStringLiteral(
        "Follow up with the team about the quarterly planning notes and collect the open "
        "questions before the review; keep the summary short and link the documents. ");

    QList<TaskItem> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = QUuid::createUuid();
        task.listId = listId;
        task.title = QStringLiteral("Task %1: weekly report").arg(i);
        task.description = filler.left(60 + int(random.bounded(60)));
        task.dueDate
            = Date::fromTimeIntervalSinceReferenceDate(750000000.0 + random.bounded(10000000.0));
        task.priority = TaskPriority(random.bounded(4));
        task.status = TaskStatus(random.bounded(5));
        task.isImportant = random.bounded(2) == 1;
        for (int t = 0; t < 3; ++t)
            task.tags.insert(tagPool[random.bounded(tagPool.size())]);
        task.position = i;
        task.createdAt
            = Date::fromTimeIntervalSinceReferenceDate(740000000.0 + random.bounded(1000000.0));
        task.updatedAt = task.createdAt.addingTimeInterval(random.bounded(100000.0));
        task.syncTaskFieldsToProperties();
        task.properties.insert(QStringLiteral("Estimated Time"),
            PropertyValue::number(double(random.bounded(16)) / 2.0));
        tasks.push_back(std::move(task));
    }
    return tasks;
}

const QList<TaskItem> &tasks()
{
    static const QList<TaskItem> generated = generateTasks(10000);
    return generated;
}

const QByteArray &taskFile()
{
    static const QByteArray bytes = JSONEncoder().encode(tasks());
    return bytes;
}

void BM_BareParse(benchmark::State &state)
{
    const QByteArray &bytes = taskFile();
    for (auto _ : state) {
        boost::json::value value
            = boost::json::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_DecodeTasks(benchmark::State &state)
{
    const QByteArray &bytes = taskFile();
    for (auto _ : state) {
        QList<TaskItem> decoded = JSONDecoder().decode<QList<TaskItem>>(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeTasks)->Unit(benchmark::kMillisecond);

void BM_BareSerialize(benchmark::State &state)
{
    const QByteArray &bytes = taskFile();
    const boost::json::value value
        = boost::json::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    for (auto _ : state) {
        std::string text = boost::json::serialize(value);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_BareSerialize)->Unit(benchmark::kMillisecond);

void BM_EncodeTasks(benchmark::State &state)
{
    const QList<TaskItem> &records = tasks();
    for (auto _ : state) {
        QByteArray bytes = JSONEncoder().encode(records);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * taskFile().size());
}
BENCHMARK(BM_EncodeTasks)->Unit(benchmark::kMillisecond);

void BM_FileSize(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(taskFile().size());
    state.counters["bytes"] = double(taskFile().size());
}
BENCHMARK(BM_FileSize)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
