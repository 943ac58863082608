// Decoding and encoding a task file of 10,000 tasks (about 6 MB) against Boost.JSON's bare
// parse and serialize of the same bytes, which bound what the record layer can reach. The bare
// parse allocates from a monotonic arena, as the decoder does, so the ratio compares like with
// like. Beside the times, the heap the decoded tasks hold, per task.

#include "Models/JSONCoding.h"
#include "Models/TaskItem.h"
#include "bench/BenchTaskGenerator.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <chrono>

#include <malloc.h>

namespace {

const QList<TaskItem> &tasks()
{
    static const QList<TaskItem> generated = generateTasks(QUuid::createUuid(), 10000);
    return generated;
}

const QByteArray &taskFile()
{
    static const QByteArray bytes = JSONEncoder().encode(tasks());
    return bytes;
}

// What the parser alone costs, allocating from an arena that goes with the tree.
void parseIntoArena(const QByteArray &bytes)
{
    boost::json::monotonic_resource arena;
    boost::json::value value = boost::json::parse(
        std::string_view(bytes.constData(), std::size_t(bytes.size())), &arena);
    benchmark::DoNotOptimize(value);
}

// Bytes in use on the heap, malloc's own bookkeeping of each block included.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_BareParse(benchmark::State &state)
{
    const QByteArray &bytes = taskFile();
    for (auto _ : state)
        parseIntoArena(bytes);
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

// Both sides timed back to back in every iteration, so the ratio holds up on a busy machine.
void BM_DecodeVsBareParse(benchmark::State &state)
{
    const QByteArray &bytes = taskFile();
    std::chrono::duration<double> parse {};
    std::chrono::duration<double> decode {};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        parseIntoArena(bytes);
        const auto middle = std::chrono::steady_clock::now();
        {
            QList<TaskItem> decoded = JSONDecoder().decode<QList<TaskItem>>(bytes);
            benchmark::DoNotOptimize(decoded);
        }
        const auto end = std::chrono::steady_clock::now();
        parse += middle - start;
        decode += end - middle;
    }
    state.counters["ratio"] = decode.count() / parse.count();
}
BENCHMARK(BM_DecodeVsBareParse)->Unit(benchmark::kMillisecond);

void BM_EncodeVsBareSerialize(benchmark::State &state)
{
    const QByteArray &bytes = taskFile();
    const boost::json::value value
        = boost::json::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    std::chrono::duration<double> serialize {};
    std::chrono::duration<double> encode {};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            std::string text = boost::json::serialize(value);
            benchmark::DoNotOptimize(text);
        }
        const auto middle = std::chrono::steady_clock::now();
        {
            QByteArray encoded = JSONEncoder().encode(tasks());
            benchmark::DoNotOptimize(encoded);
        }
        const auto end = std::chrono::steady_clock::now();
        serialize += middle - start;
        encode += end - middle;
    }
    state.counters["ratio"] = encode.count() / serialize.count();
}
BENCHMARK(BM_EncodeVsBareSerialize)->Unit(benchmark::kMillisecond);

// The heap held by the decoded tasks once the decoder is done, per task, against the task's
// share of the file.
void BM_DecodedTaskMemory(benchmark::State &state)
{
    const QByteArray &bytes = taskFile();
    double perTask = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        QList<TaskItem> decoded = JSONDecoder().decode<QList<TaskItem>>(bytes);
        const std::size_t after = heapInUse();
        perTask = (double(after) - double(before)) / double(decoded.size());
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["heap_bytes_per_task"] = perTask;
    state.counters["json_bytes_per_task"] = double(bytes.size()) / double(tasks().size());
}
BENCHMARK(BM_DecodedTaskMemory)->Unit(benchmark::kMillisecond);

void BM_FileSize(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(taskFile().size());
    state.counters["bytes"] = double(taskFile().size());
}
BENCHMARK(BM_FileSize)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
