/*
 * Exercises the chat store from stack to storage: sessions and messages are created in a context,
 * saved, and read back through ChatStorage, a reopened stack or a second SQLite connection. Each
 * test works in its own temporary folder under a manual clock, with console lines captured in a
 * list, so names, times and printed text can be compared exactly. The later tests damage, lock or
 * block the store file first, then check whether the stack sets it aside, waits for it or falls
 * back to memory. Stacks are closed by leaving a scope before their file is opened again.
 */
#include "Services/Persistence/ChatStorage.h"
#include "Services/Persistence/CoreDataError.h"
#include "Services/Persistence/CoreDataStack.h"
#include "Services/Persistence/StorageStatus.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/support/ChatStoreLock.h"
#include "tests/support/TestEnvironment.h"
#include "Services/LocalStorage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// Replaces any earlier content of the file. A failing check returns from this helper only: the
// failure is recorded, but the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty array both for an empty file and for one that can't be opened, so a comparison
// proves something only when the expected bytes are not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A connection of the test's own, for looking at or damaging a store behind the stack's back.
class SideConnection
{
public:
    // The connection is registered under one fixed name, so two of these must not be alive at the
    // same time: adding a second would replace the first. The local handle ends with the
    // constructor, and the registered connection stays open until the destructor removes it.
    explicit SideConnection(const QString &path)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase("QSQLITE", name);
        database.setDatabaseName(path);
        database.open();
    }
    // Qt wants no QSqlDatabase or QSqlQuery on the connection left when it is removed. That holds
    // here because run() and count() keep theirs as locals.
    ~SideConnection() { QSqlDatabase::removeDatabase(name); }

    // The query object ends with the call, but a transaction begun here belongs to the connection,
    // so "BEGIN EXCLUSIVE" keeps its lock until a ROLLBACK or until this object is destroyed.
    void run(const QString &statement)
    {
        QSqlQuery query(QSqlDatabase::database(name));
        if (!query.exec(statement))
            QFAIL(qPrintable(query.lastError().text()));
    }

    // Returns -1 when the table can't be read. A comparison with 0 therefore also proves that the
    // table exists.
    int count(const QString &table)
    {
        QSqlQuery query(QSqlDatabase::database(name));
        if (!query.exec("SELECT COUNT(*) FROM " + table) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

private:
    QString name = QStringLiteral("side");
};

} // namespace

class tst_ChatStore : public QObject
{
    Q_OBJECT

private:
    // Lines received by the sink that init() installs, in the order they were printed.
    QStringList console;
    // Replaced for each test and data row. Resetting it deletes the directory and what is in it.
    std::unique_ptr<QTemporaryDir> folder;

    // Valid only between init() and cleanup(), while the folder exists.
    QString storePath(const QString &name = "chat.sqlite") const { return folder->filePath(name); }

    // A store file that holds one session, closed again, and nothing reported or printed yet.
    QString storeWithOneSession()
    {
        // The inner scope closes the stack before the path is handed out, so the caller finds a
        // store that no one holds. The status and the console are cleared afterwards because
        // opening the first stack prints a line that would spoil the caller's checks.
        const QString path = storePath("Tovrela.sqlite");
        {
            CoreDataStack first(false, path);
            ManagedObjectContext &context = first.container().viewContext();
            ChatSession::create(context);
            context.save();
        }
        StorageStatus::shared().reset();
        console.clear();
        return path;
    }

    // Works out the name a recovery gives the old file, from the same clock the stack sees. It
    // matches only as long as the clock has not moved since the recovery.
    static QString asideName(const QString &path)
    {
        return path + ".unreadable-"
            + Clock::now().toDateTime().toUTC().toString("yyyyMMddTHHmmssZ");
    }

    // Leaves the message pending in the context. The caller has to save.
    ChatMessage addMessage(ManagedObjectContext &context, const ChatSession &session, qint64 index,
        const QString &content)
    {
        return ChatMessage::create(context, index, "user", content, session);
    }

private Q_SLOTS:
    // QTemporaryDir doesn't create missing parent directories, so the one it is placed in must
    // exist before the first init().
    void initTestCase() { QVERIFY(QDir().mkpath(AppPaths::applicationSupportDirectory())); }

    // Qt Test calls this before each test function and each data row. With the manual clock, time
    // stands still unless a test advances it, which is why timestamps can be compared for
    // equality.
    void init()
    {
        console.clear();
        Console::setSink([this](const QString &line) { console << line; });
        folder = std::make_unique<QTemporaryDir>(
            AppPaths::applicationSupportDirectory() + "/t-XXXXXX");
        QVERIFY(folder->isValid());
        Clock::setManual(Date::fromTimeIntervalSinceReferenceDate(788000000));
    }

    // Runs after a failed test too. The test's local stacks are already destroyed by then, so the
    // folder goes only after their files are closed. The sink is taken out because it captures
    // this object.
    void cleanup()
    {
        Console::setSink({});
        Clock::reset();
        folder.reset();
    }

    // The separate "set" column tells an unset variable from one set to an empty text. Only the
    // exact text "YES" chooses memory: "yes" and "1" do not.
    void environmentChoosesTheMode_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("set");
        QTest::addColumn<bool>("inMemory");
        QTest::newRow("unset") << QByteArray() << false << false;
        QTest::newRow("YES") << QByteArray("YES") << true << true;
        QTest::newRow("lower case") << QByteArray("yes") << true << false;
        QTest::newRow("one") << QByteArray("1") << true << false;
        QTest::newRow("empty") << QByteArray("") << true << false;
    }

    void environmentChoosesTheMode()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, set);
        QFETCH(bool, inMemory);
        if (set)
            qputenv("USE_IN_MEMORY_COREDATA", value);
        else
            qunsetenv("USE_IN_MEMORY_COREDATA");
        QCOMPARE(CoreDataStack::inMemoryFromEnvironment(), inMemory);
        // The environment belongs to the whole process, so a value left here would reach the tests
        // that follow.
        qunsetenv("USE_IN_MEMORY_COREDATA");
    }

    // The shared stack lives on after this test, and its mode is settled at the first call of
    // shared(). No earlier test may therefore call shared() or use a default ChatStorage, or the
    // variable set here would come too late.
    void sharedStackFollowsTheEnvironmentAtFirstAccess()
    {
        qputenv("USE_IN_MEMORY_COREDATA", "YES");
        CoreDataStack &stack = CoreDataStack::shared();
        // Unset before the checks, to show that the stack keeps its mode and does not read the
        // variable again.
        qunsetenv("USE_IN_MEMORY_COREDATA");
        QVERIFY(stack.isInMemory());
        QCOMPARE(&CoreDataStack::shared(), &stack);
        QVERIFY(!QFile::exists(PersistentContainer::defaultStorePath("Tovrela")));

        // The default storage works on the shared stack.
        ChatSession::create(stack.container().viewContext());
        stack.container().viewContext().save();
        QCOMPARE(ChatStorage().allSessions().size(), 1);

        // The task storage hands its chat operations on to the same store.
        LocalStorage localStorage;
        const QList<ChatSession> sessions = localStorage.allSessions();
        QCOMPARE(sessions.size(), 1);
        QVERIFY(localStorage.loadMessages(sessions.first()).isEmpty());
        // Also leaves the shared stack empty for whatever uses it later in the process.
        localStorage.wipeAllChatData();
        QVERIFY(localStorage.allSessions().isEmpty());
        QCOMPARE(rawValue(LocalStorage::ChatRole::assistant), QStringLiteral("assistant"));
    }

    void fileStoreKeepsSessionsAcrossRestarts()
    {
        QUuid id;
        {
            // The first stack must be gone before the second opens the file, otherwise this would
            // not stand for a restart.
            CoreDataStack stack(false, storePath());
            QCOMPARE(console, QStringList {"✅ Core Data loaded successfully"});
            QCOMPARE(stack.container().loadedStore()->type,
                PersistentContainer::StoreDescription::Type::sqlite);
            ManagedObjectContext &context = stack.container().viewContext();
            const ChatSession session = ChatSession::create(context);
            addMessage(context, session, 0, "hello");
            context.save();
            id = session.id;
        }
        CoreDataStack reopened(false, storePath());
        ChatStorage storage(reopened);
        const QList<ChatSession> sessions = storage.allSessions();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.first().id, id);
        // An expected message has to be announced before the call that logs it. It is a check as
        // well: Qt Test fails the test if the message never comes.
        QTest::ignoreMessage(QtInfoMsg, "[CoreData] Loaded 1 messages for session");
        QCOMPARE(storage.loadMessages(sessions.first()).first().content, QString("hello"));

        SideConnection side(storePath());
        // count() gives -1 for a missing table, so 0 means the table was created and holds
        // nothing.
        QCOMPARE(side.count("IdealBlock"), 0);
    }

    void defaultFileLivesInApplicationSupport()
    {
        QCOMPARE(PersistentContainer::defaultStorePath(CoreDataStack::containerName()),
            AppPaths::applicationSupportDirectory() + "/Tovrela.sqlite");
    }

    void newSessionIsPendingUntilSaved()
    {
        CoreDataStack stack(true);
        ManagedObjectContext &context = stack.container().viewContext();
        const ChatSession session = ChatSession::create(context);
        QCOMPARE(session.startedAt, Clock::now());
        QCOMPARE(session.updatedAt, Clock::now());
        QCOMPARE(session.vectorVersion, qint16(0));
        QCOMPARE(session.title, std::nullopt);
        QVERIFY(context.hasChanges());

        // Starts as true so that a background block that never ran, and so never set it to false,
        // would fail the check below.
        bool seenBeforeSave = true;
        // Waits until the task is done, so the block may refer to the locals of this function. The
        // background context sees only what has been saved, hence no session yet.
        QCoro::waitFor(
            stack.container().performBackgroundTask([&](ManagedObjectContext &background) {
                seenBeforeSave = background.existingSession(session.id).has_value();
            }));
        QVERIFY(!seenBeforeSave);
        context.save();
        QVERIFY(!context.hasChanges());
        QCOMPARE(ChatStorage(stack).allSessions(), QList<ChatSession> {session});
    }

    // Tells the order by updatedAt from the order of creation. Counted in seconds from the start,
    // the sessions are created at 0, 60 and 120, but the last one's updatedAt is set back to 30.
    // Newest first gives 60, 30, 0, whereas creation time would have put the last one on top.
    void sessionsComeNewestFirst()
    {
        CoreDataStack stack(true);
        ChatStorage storage(stack);
        QCOMPARE(storage.allSessions(), QList<ChatSession>());

        ManagedObjectContext &context = stack.container().viewContext();
        const ChatSession older = ChatSession::create(context);
        Clock::advance(60);
        const ChatSession newest = ChatSession::create(context);
        Clock::advance(60);
        ChatSession middle = ChatSession::create(context);
        middle.updatedAt = older.updatedAt.addingTimeInterval(30);
        // The session is a plain value, so changing its field touches only this copy. The context
        // learns of the change through update().
        context.update(middle);
        context.save();

        const QList<ChatSession> sessions = storage.allSessions();
        QCOMPARE(sessions.size(), 3);
        QCOMPARE(sessions[0].id, newest.id);
        QCOMPARE(sessions[1].id, middle.id);
        QCOMPARE(sessions[2].id, older.id);
    }

    // Message "m" plus i gets the i-th index. For "shuffled", m0 has index 2, m1 has 0 and m2 has
    // 1, so the sorted result is m1, m2, m0. For "ties", m1 and m3 share index 0 while m0 and m2
    // share index 1.
    void messagesComeInIndexOrder_data()
    {
        QTest::addColumn<QList<qint64>>("indexes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QList<qint64>() << QStringList();
        QTest::newRow("in order") << QList<qint64> {0, 1, 2} << QStringList {"m0", "m1", "m2"};
        QTest::newRow("shuffled") << QList<qint64> {2, 0, 1} << QStringList {"m1", "m2", "m0"};
        // Equal indexes (two writes that started together) keep the order they were added in.
        QTest::newRow("ties") << QList<qint64> {1, 0, 1, 0} << QStringList {"m1", "m3", "m0", "m2"};
    }

    void messagesComeInIndexOrder()
    {
        QFETCH(QList<qint64>, indexes);
        QFETCH(QStringList, expected);
        CoreDataStack stack(false, storePath());
        ManagedObjectContext &context = stack.container().viewContext();
        const ChatSession session = ChatSession::create(context);
        context.save();
        // Each message is saved by itself, as separate writes would be. The clock doesn't move in
        // between, so the timestamps are equal and can't be what settles a tie.
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            addMessage(context, session, indexes[i], "m" + QString::number(i));
            context.save();
        }

        QTest::ignoreMessage(QtInfoMsg,
            qPrintable(QString("[CoreData] Loaded %1 messages for session").arg(indexes.size())));
        QStringList contents;
        for (const ChatMessage &message : ChatStorage(stack).loadMessages(session))
            contents << message.content;
        QCOMPARE(contents, expected);
    }

    // The id is fresh and was never saved. The result is a logged line and an empty list, not an
    // exception.
    void loadMessagesOfAMissingSession()
    {
        CoreDataStack stack(true);
        ChatSession stranger;
        stranger.id = QUuid::createUuid();
        QTest::ignoreMessage(QtInfoMsg, "[CoreData] Could not find session in main context");
        QCOMPARE(ChatStorage(stack).loadMessages(stranger), QList<ChatMessage>());
    }

    void loadMessagesReportsStoreErrors()
    {
        CoreDataStack stack(false, storePath());
        ManagedObjectContext &context = stack.container().viewContext();
        const ChatSession session = ChatSession::create(context);
        context.save();
        // The temporary connection is closed at the end of this statement, so it no longer touches
        // the file when the stack reads it.
        SideConnection(storePath()).run("DROP TABLE ChatMessage");
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression("^\\[CoreData\\] loadMessages error: .*no such table"));
        // The SQL error is logged and turned into an empty list. A caller can't tell it from a
        // session without messages by the result alone.
        QCOMPARE(ChatStorage(stack).loadMessages(session), QList<ChatMessage>());
    }

    void backgroundWritesReachTheViewContext_data()
    {
        QTest::addColumn<bool>("inMemory");
        QTest::newRow("file") << false;
        QTest::newRow("memory") << true;
    }

    // Follows the path of a reply: the session is saved in the view context, a worker thread looks
    // it up by id, adds a message and saves, and the storage then reads both changes through the
    // view context. It runs for both kinds of store.
    void backgroundWritesReachTheViewContext()
    {
        QFETCH(bool, inMemory);
        CoreDataStack stack(inMemory, storePath());
        ManagedObjectContext &view = stack.container().viewContext();
        const ChatSession session = ChatSession::create(view);
        view.save();
        // Moves the clock so that the time of the write differs from the session's creation time.
        // Without this, an updatedAt that was never written back would still compare equal.
        Clock::advance(5);
        const Date writeTime = Clock::now();

        QThread *blockThread = nullptr;
        QCoro::waitFor(stack.container().performBackgroundTask([&](ManagedObjectContext &context) {
            blockThread = QThread::currentThread();
            std::optional<ChatSession> copy = context.existingSession(session.id);
            // Returns from the block only, not from the test. The checks after the wait would then
            // fail for want of the message.
            QVERIFY(copy);
            ChatMessage::create(context, 0, "assistant", "reply", *copy);
            copy->updatedAt = Clock::now();
            context.update(*copy);
            context.save();
        }));
        QVERIFY(blockThread != nullptr);
        QVERIFY(blockThread != QThread::currentThread());

        ChatStorage storage(stack);
        const QList<ChatSession> sessions = storage.allSessions();
        QCOMPARE(sessions.first().updatedAt, writeTime);
        QTest::ignoreMessage(QtInfoMsg, "[CoreData] Loaded 1 messages for session");
        const QList<ChatMessage> messages = storage.loadMessages(session);
        QCOMPARE(messages.first().role, QString("assistant"));
        QCOMPARE(messages.first().timestamp, writeTime);
        QCOMPARE(messages.first().session, session.id);
    }

    // An exception thrown in a background block comes out at the co_await of the caller, with its
    // type and text kept.
    void backgroundFailureReachesTheCaller()
    {
        CoreDataStack stack(true);
        // Caught inside a coroutine: QCoro::waitFor does not come back from a task that throws.
        auto attempt = [&]() -> QCoro::Task<bool> {
            try {
                co_await stack.container().performBackgroundTask(
                    [](ManagedObjectContext &) { throw std::runtime_error("boom"); });
            } catch (const std::runtime_error &error) {
                co_return QByteArray(error.what()) == "boom";
            }
            co_return false;
        };
        QVERIFY(QCoro::waitFor(attempt()));
        // The worker carries on.
        bool ran = false;
        QCoro::waitFor(
            stack.container().performBackgroundTask([&](ManagedObjectContext &) { ran = true; }));
        QVERIFY(ran);
    }

    // A message needs a stored session. The failed save keeps the message pending, so the context
    // still has changes and its fetch still returns it, until rollback() drops it.
    void messageWithoutStoredSessionIsNotSaved()
    {
        CoreDataStack stack(true);
        ManagedObjectContext &context = stack.container().viewContext();
        ChatSession unsaved;
        unsaved.id = QUuid::createUuid();
        addMessage(context, unsaved, 0, "orphan");
        QVERIFY_THROWS_EXCEPTION(PersistentStoreError, context.save());
        QVERIFY(context.hasChanges());
        QCOMPARE(context.fetchMessages(ChatMessage::fetchRequest()).size(), 1); // pending only
        context.rollback();
        QCOMPARE(context.fetchMessages(ChatMessage::fetchRequest()).size(), 0);
    }

    // A sort key that is no known column raises an error, so its text doesn't end up in the SQL
    // statement. A request made for messages is refused by fetchSessions() in the same way.
    void unknownSortKeysAreRefused()
    {
        CoreDataStack stack(true);
        FetchRequest request = ChatSession::fetchRequest();
        request.sortDescriptors = {{"updatedAt; DROP TABLE ChatSession", false}};
        QVERIFY_THROWS_EXCEPTION(
            PersistentStoreError, stack.container().viewContext().fetchSessions(request));
        QVERIFY_THROWS_EXCEPTION(PersistentStoreError,
            stack.container().viewContext().fetchSessions(ChatMessage::fetchRequest()));
    }

    void textIsStoredVerbatim()
    {
        CoreDataStack stack(true);
        ManagedObjectContext &context = stack.container().viewContext();
        const ChatSession session = ChatSession::create(context);
        // The leading quote would end a text literal if the content were pasted into the
        // statement, and the DELETE would then remove the session. The session count at the end
        // covers that case.
        const QString tricky = "'); DELETE FROM ChatSession; -- \"quoted\" ✅\n";
        addMessage(context, session, 0, tricky);
        context.save();
        QTest::ignoreMessage(QtInfoMsg, "[CoreData] Loaded 1 messages for session");
        QCOMPARE(ChatStorage(stack).loadMessages(session).first().content, tricky);
        QCOMPARE(ChatStorage(stack).allSessions().size(), 1);
    }

    // The counts are taken over a second connection, so they show what is in the file and not just
    // what the context reports. Sessions held by the caller are values and stay readable after the
    // wipe.
    void wipeRemovesEverythingButHeldCopies()
    {
        CoreDataStack stack(false, storePath());
        ManagedObjectContext &context = stack.container().viewContext();
        const ChatSession first = ChatSession::create(context);
        const ChatSession second = ChatSession::create(context);
        addMessage(context, first, 0, "a");
        addMessage(context, second, 0, "b");
        context.save();
        const ChatSession held = first;

        ChatStorage(stack).wipeAllChatData();
        QCOMPARE(ChatStorage(stack).allSessions(), QList<ChatSession>());
        SideConnection side(storePath());
        QCOMPARE(side.count("ChatMessage"), 0);
        QCOMPARE(side.count("ChatSession"), 0);
        QCOMPARE(held, first);
    }

    // The trigger makes the deletion of sessions fail. The message must still be there as well, so
    // the wipe has to take effect as a whole or not at all, whichever table it clears first.
    void failedWipeLeavesTheHistory()
    {
        CoreDataStack stack(false, storePath());
        ManagedObjectContext &context = stack.container().viewContext();
        const ChatSession session = ChatSession::create(context);
        addMessage(context, session, 0, "kept");
        context.save();
        SideConnection side(storePath());
        side.run("CREATE TRIGGER refuse BEFORE DELETE ON ChatSession "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");

        QVERIFY_THROWS_EXCEPTION(PersistentStoreError, ChatStorage(stack).wipeAllChatData());
        QCOMPARE(side.count("ChatMessage"), 1);
        QCOMPARE(side.count("ChatSession"), 1);
    }

    // "junk" is a marker that the test turns into bytes that are no database. The other row is SQL
    // run on a new file, which gives a valid database whose ChatSession table has the wrong
    // columns.
    void unreadableStoreIsSetAsideAndReplacedByAFileStore_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << "junk";
        QTest::newRow("foreign table") << "CREATE TABLE ChatSession (x INTEGER)";
    }

    void unreadableStoreIsSetAsideAndReplacedByAFileStore()
    {
        QFETCH(QString, damage);
        const QString path = storePath("Tovrela.sqlite");
        if (damage == "junk") {
            writeFile(path, QByteArray(4096, 'j'));
            // A journal beside the store belongs to it. It must move along under the same new
            // name, or the fresh store would start next to a foreign journal.
            writeFile(path + "-wal", "old journal");
        } else {
            SideConnection(path).run(damage);
        }
        // Read after the side connection is closed and before the stack starts, so it is the exact
        // content the copy set aside must have.
        const QByteArray before = readFile(path);

        QUuid written;
        {
            CoreDataStack stack(false, path);
            QCOMPARE(console.size(), 4);
            QVERIFY(console[0].startsWith("⚠️ ERROR: Core Data load failed: "));
            QCOMPARE(console[1], QString("🔄 Attempting to recover Core Data store..."));
            const QString aside = asideName(path);
            QCOMPARE(
                console[2], "🗑️ Moved the existing Core Data store file aside to " + aside);
            QCOMPARE(console[3], QString("✅ Core Data store reset successful"));
            QCOMPARE(readFile(aside), before);
            if (damage == "junk")
                QCOMPARE(readFile(aside + "-wal"), QByteArray("old journal"));

            // The new store is the file store, not a stand-in in memory.
            QCOMPARE(stack.container().loadedStore()->type,
                PersistentContainer::StoreDescription::Type::sqlite);
            ManagedObjectContext &context = stack.container().viewContext();
            written = ChatSession::create(context).id;
            context.save();
        }
        // Opening the same path again must print just the success line, which shows that the
        // replacement is a sound store of its own and that recovery doesn't repeat at each start.
        console.clear();
        CoreDataStack reopened(false, path);
        QCOMPARE(console, QStringList {"✅ Core Data loaded successfully"});
        QCOMPARE(ChatStorage(reopened).allSessions().first().id, written);
    }

    // The history is still there, only not usable now (or not by this version): it is kept as it
    // is, the user is told, and this session keeps its chat in memory.
    void aStoreThatIsOnlyUnavailableIsKept_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("expected");
        QTest::newRow("newer schema") << "PRAGMA user_version = 99"
                                      << "The chat history was made by a newer version of "
                                         "Tovrela (The store was made by a newer version "
                                         "(schema 99)).";
        // Held by another program past the wait of a stack that opens at once.
        QTest::newRow("locked") << "BEGIN EXCLUSIVE" << "The chat history could not be opened (";
    }

    // Runs the condition on a good store and keeps the side connection open while the stack tries.
    // The stack must end up in memory with one message for the user, the file must keep its bytes,
    // and no copy may be set aside.
    void aStoreThatIsOnlyUnavailableIsKept()
    {
        QFETCH(QString, condition);
        QFETCH(QString, expected);
        const QString path = storeWithOneSession();
        // Held by pointer because the locked row has to close it in the middle of the test.
        auto side = std::make_unique<SideConnection>(path);
        side->run(condition);
        const QByteArray before = readFile(path);
        {
            CoreDataStack stack(false, path);
            QVERIFY(console.filter("Moved the existing Core Data store").isEmpty());
            QCOMPARE(stack.container().loadedStore()->type,
                PersistentContainer::StoreDescription::Type::inMemory);
            QVERIFY(!console.filter("⚠️ " + expected).isEmpty());
            const QStringList messages = StorageStatus::shared().messages();
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().startsWith(expected), qPrintable(messages.first()));
        }
        QCOMPARE(readFile(path), before);
        QVERIFY(QDir(folder->path()).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
        // Only the lock can be lifted, so only that row goes on to open the store again and find
        // its session. The rollback and the close come first, as the new stack would otherwise
        // meet the same lock.
        if (condition.startsWith("BEGIN")) {
            side->run("ROLLBACK");
            side.reset();
            CoreDataStack later(false, path);
            QCOMPARE(ChatStorage(later).allSessions().size(), 1);
        }
    }

    // Another program holds the file locked at start: the stack is made at once, says so, keeps
    // the file as it is and opens it once it is free, as the file store.
    void aLockedStoreOpensLaterWithoutHoldingUpTheStart()
    {
        const QString path = storeWithOneSession();
        // The lock is held by another process and starts before the stack does, so that the first
        // attempt to open is bound to meet it.
        ChatStoreLock lock(path);
        QVERIFY(lock.locked());

        // Measures real time, which the manual clock doesn't affect.
        QElapsedTimer started;
        started.start();
        CoreDataStack stack(false, path, CoreDataStack::Opening::inBackground);
        QVERIFY2(started.elapsed() < 500, qPrintable(QString::number(started.elapsed())));
        QVERIFY(!stack.isOpen());
        const QString notice = "The chat history is in use by another program (";
        QTRY_VERIFY(!StorageStatus::shared().messages().filter(notice).isEmpty());
        QVERIFY(!stack.isOpen());
        QVERIFY(!console.filter("⚠️ " + notice).isEmpty());
        // Tried again while still locked: said once.
        QSignalSpy opened(&stack, &CoreDataStack::opened);
        // Each round makes a retry due on the manual clock, then runs the event loop for 1.2 real
        // seconds so that it can take place. After both rounds the notice must still have been
        // printed once only.
        for (int tries = 0; tries < 2; ++tries) {
            Clock::advance(CoreDataStack::lockedRetryInterval);
            QTest::qWait(1200);
        }
        QVERIFY(!stack.isOpen());
        QCOMPARE(console.filter(notice).size(), 1);

        lock.release();
        // Each look moves the clock on to the next try.
        QTRY_VERIFY((Clock::advance(CoreDataStack::lockedRetryInterval), stack.isOpen()));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(stack.container().loadedStore()->type,
            PersistentContainer::StoreDescription::Type::sqlite);
        // The notice is taken back once the store is open, so the user isn't left with an outdated
        // warning.
        QVERIFY(StorageStatus::shared().messages().isEmpty());
        QCOMPARE(ChatStorage(stack).allSessions().size(), 1);
        QVERIFY(QDir(folder->path()).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
        QVERIFY(console.filter("Falling back").isEmpty());
    }

    // Opening a FIFO for reading normally blocks until something opens it for writing. No writer
    // exists here, so a stack that simply opened the path could hang the test.
    void aFifoInPlaceOfTheStoreIsMovedAsideWithoutBlocking()
    {
        const QString path = storePath("Tovrela.sqlite");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        CoreDataStack stack(false, path);
        QCOMPARE(stack.container().loadedStore()->type,
            PersistentContainer::StoreDescription::Type::sqlite);
        QVERIFY(QFileInfo(asideName(path)).exists());
        QVERIFY(QFileInfo(path).isFile());
    }

    void aNewStoreIsTheUsersAlone()
    {
        const QString path = storePath("Tovrela.sqlite");
        {
            CoreDataStack stack(false, path);
            ManagedObjectContext &context = stack.container().viewContext();
            ChatSession::create(context);
            context.save();
        }
        // The pattern also takes in a -wal or -shm file still lying beside the store, since those
        // can hold chat text too.
        for (const QString &name : QDir(folder->path()).entryList({"Tovrela.sqlite*"}, QDir::Files)) {
            // The struct keyword is needed because a function has the same name. The mask in the
            // check below drops the file type bits, leaving owner read and write as the only
            // permissions allowed.
            struct stat status
            {
            };
            QCOMPARE(::stat(QFile::encodeName(folder->filePath(name)).constData(), &status), 0);
            QCOMPARE(status.st_mode & 0777, 0600u);
        }
    }

    // The clock stands still, so both recoveries arrive at the same name. The second must notice
    // that it is taken and add "-2", or it would overwrite the first copy.
    void secondRecoveryInTheSameSecondKeepsBothCopies()
    {
        const QString path = storePath("Tovrela.sqlite");
        writeFile(path, QByteArray(4096, '1'));
        {
            CoreDataStack stack(false, path);
        }
        writeFile(path, QByteArray(4096, '2'));
        // Leftovers of the store that the first recovery created would not belong to the new
        // bytes. It doesn't matter if they are already gone.
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        {
            CoreDataStack stack(false, path);
        }
        const QString aside = asideName(path);
        QCOMPARE(readFile(aside), QByteArray(4096, '1'));
        QCOMPARE(readFile(aside + "-2"), QByteArray(4096, '2'));
    }

    void storeThatCannotBeSetAsideFallsBackToMemory()
    {
        // Too long a name for the copy: the move fails, so the file must stay where it is.
        const QString path = storePath(QString(240, 'x') + ".sqlite");
        writeFile(path, QByteArray(4096, 'j'));

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("File name too long"));
        CoreDataStack stack(false, path);
        QCOMPARE(console.size(), 5);
        QVERIFY(console[0].startsWith("⚠️ ERROR: Core Data load failed: "));
        QCOMPARE(console[1], QString("🔄 Attempting to recover Core Data store..."));
        QVERIFY(console[2].startsWith("❌ Core Data store reset failed: "));
        QCOMPARE(console[3],
            QString("🔄 Falling back to in-memory Core Data store due to persistent store error"));
        QCOMPARE(console[4], QString("✅ Fallback in-memory Core Data loaded successfully"));
        QCOMPARE(readFile(path), QByteArray(4096, 'j'));
        QCOMPARE(stack.container().loadedStore()->type,
            PersistentContainer::StoreDescription::Type::inMemory);

        // The fallback has to be a working store, not just a loaded one, so a session goes through
        // a full save and fetch.
        ManagedObjectContext &context = stack.container().viewContext();
        ChatSession::create(context);
        context.save();
        QCOMPARE(ChatStorage(stack).allSessions().size(), 1);
    }

    void inMemoryStoresAreSeparate()
    {
        CoreDataStack first(true);
        CoreDataStack second(true);
        QCOMPARE(console,
            (QStringList {"✅ Core Data loaded successfully", "✅ Core Data loaded successfully"}));
        ChatSession::create(first.container().viewContext());
        first.container().viewContext().save();
        QCOMPARE(ChatStorage(first).allSessions().size(), 1);
        QCOMPARE(ChatStorage(second).allSessions().size(), 0);
    }

    // The container is given no store description, so there is no location to reset. The error is
    // caught by hand because its value is compared and not only its type, and the flag stays false
    // if nothing is thrown.
    void resetWithoutAStoreLocation()
    {
        PersistentContainer container("Tovrela", {});
        bool thrown = false;
        try {
            container.resetPersistentStore();
        } catch (const CoreDataError &error) {
            thrown = error == CoreDataError::storeURLNotFound();
            QCOMPARE(error.description(), QString("storeURLNotFound"));
        }
        QVERIFY(thrown);
    }

    // The role travels through the data table as an int and is cast back in the test.
    void roleTexts_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("text");
        QTest::newRow("user") << int(ChatStorage::ChatRole::user) << "user";
        QTest::newRow("assistant") << int(ChatStorage::ChatRole::assistant) << "assistant";
        QTest::newRow("system") << int(ChatStorage::ChatRole::system) << "system";
        QTest::newRow("tool") << int(ChatStorage::ChatRole::tool) << "tool";
    }

    void roleTexts()
    {
        QFETCH(int, role);
        QFETCH(QString, text);
        QCOMPARE(ChatStorage::chatRoleText(ChatStorage::ChatRole(role)), text);
        QCOMPARE(ChatStorage::chatRoleFromText(text), ChatStorage::ChatRole(role));
        // The reading of role texts is case-sensitive: "USER" gives no role instead of being taken
        // for "user".
        QCOMPARE(ChatStorage::chatRoleFromText(text.toUpper()), std::nullopt);
    }
};

// The .moc file is included below because the class with Q_OBJECT is defined in this source file,
// and its generated code needs to see that definition.
TOVRELA_TEST_MAIN(tst_ChatStore)
#include "tst_ChatStore.moc"
