// Message writes through the chat store's worker connection, and file-log appends.
// Runs in a temporary home so it never touches the user's files.
#include "Services/AppUndoManager.h"
#include "Services/Persistence/ChatStorage.h"
#include "Services/Persistence/CoreDataStack.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_BackgroundMessageWrite(benchmark::State &state)
{
    // Arg(0) opens the store on a file in the temporary folder, Arg(1) in memory, so the two
    // results set disk cost beside the cost of the context work.
    const bool inMemory = state.range(0) != 0;
    QTemporaryDir folder;
    CoreDataStack stack(inMemory, folder.filePath("Tovrela.sqlite"));
    ManagedObjectContext &view = stack.container().viewContext();
    const ChatSession session = ChatSession::create(view);
    // Saved before the loop because each task looks the session up by id through its own context
    // and dereferences the result unchecked.
    view.save();
    qint64 index = 0;
    const QString content(400, QChar(u'm'));
    for (auto _ : state) {
        // waitFor blocks until the task ends, so capturing index and content by reference is
        // sound, and one iteration covers a full lookup, insert, update and save.
        QCoro::waitFor(stack.container().performBackgroundTask([&](ManagedObjectContext &context) {
            std::optional<ChatSession> copy = context.existingSession(session.id);
            ChatMessage::create(context, index++, "user", content, *copy);
            copy->updatedAt = Clock::now();
            context.update(*copy);
            context.save();
        }));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BackgroundMessageWrite)->Arg(0)->Arg(1)->ArgNames({"inMemory"});

void BM_LoadMessages(benchmark::State &state)
{
    CoreDataStack stack(true);
    ManagedObjectContext &view = stack.container().viewContext();
    const ChatSession session = ChatSession::create(view);
    // Indexes run downwards, 100 to 1 for Arg(100), so messages are inserted in the reverse of
    // their index order.
    for (qint64 i = 0; i < state.range(0); ++i)
        ChatMessage::create(view, state.range(0) - i, "assistant", QString(200, u'a'), session);
    view.save();
    ChatStorage storage(stack);
    for (auto _ : state)
        benchmark::DoNotOptimize(storage.loadMessages(session));
    // Counts messages, not loads: 10 iterations with Arg(2000) report 20,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadMessages)->Arg(100)->Arg(2000);

void BM_FileLogLine(benchmark::State &state)
{
    Logger &logger = Logger::shared();
    for (auto _ : state)
        logger.log("Loaded 12 events for the week", LogLevel::info, LogCategory::data,
            "CalendarViewModel.cpp", "loadEvents", 120);
    // Runs after the timed loop, so draining the queued lines is not counted; the result is the
    // caller's cost of log().
    logger.fileLogger().waitForPendingWrites();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileLogLine);

void BM_UndoRegistration(benchmark::State &state)
{
    AppUndoManager &manager = AppUndoManager::shared();
    for (auto _ : state)
        manager.registerAction(UndoableAction("Update Task: t", {}, {}));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UndoRegistration);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Set before the application object and the shared logger exist, so paths they look up resolve
    // inside the temporary folder.
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    QDir(home.path()).mkpath("Documents");
    // XDG_CONFIG_HOME is the home folder itself, so Qt looks for user-dirs.dirs directly in it.
    QFile dirs(home.filePath("user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    dirs.close();
    QLoggingCategory::setFilterRules("*.info=false\n*.debug=false");
    // Discards console text, which would otherwise mix with the benchmark report.
    Console::setSink([](const QString &) {});
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
