/*
 * Opens the chat store and decides what a session uses when that fails. The constructor describes
 * the store, then opens it at once through openNow() or through openInBackground(), a coroutine
 * that is started anew while another program holds the file. Other failures of a file store go to
 * recover(), which replaces only a damaged file; when it answers false, fallBackToMemory() takes
 * over. m_open is then set, and untilOpen() lets callers wait for it.
 */
#include "Services/Persistence/CoreDataStack.h"

#include "Services/Persistence/StorageStatus.h"

#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/DetachedTask.h"
#include "Utilities/LogCategories.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QtGlobal>

#include <optional>

CoreDataStack &CoreDataStack::shared()
{
    // Never deleted, and the environment is read only at the first call. A file store opens in the
    // background, so the reference may come back before the store is usable: await untilOpen()
    // first.
    static CoreDataStack *instance = new CoreDataStack(inMemoryFromEnvironment(),
        PersistentContainer::defaultStorePath(containerName()), Opening::inBackground);
    return *instance;
}

bool CoreDataStack::inMemoryFromEnvironment()
{
    // Only the exact value "YES" counts; "yes" or "1" leaves the store on disk.
    return qEnvironmentVariableIsSet("USE_IN_MEMORY_COREDATA")
        && qgetenv("USE_IN_MEMORY_COREDATA") == "YES";
}

CoreDataStack::CoreDataStack(
    bool inMemory, const QString &storePath, Opening opening, int writeTimeoutSeconds)
    : m_inMemory(inMemory), m_storePath(storePath),
      m_container(std::make_unique<PersistentContainer>(containerName(), makeModel()))
{
    using Description = PersistentContainer::StoreDescription;
    PersistentContainer &container = *m_container;
    if (inMemory) {
        Description description;
        description.type = Description::Type::inMemory;
        container.persistentStoreDescriptions = {description};
    } else {
        // Starts from the container's own first description, or a default one if it has none, so
        // settings not named below are kept.
        Description description = container.persistentStoreDescriptions.value(0);
        description.type = Description::Type::sqlite;
        description.path = storePath;
        description.shouldMigrateStoreAutomatically = true;
        description.shouldInferMappingModelAutomatically = true;
        description.timeoutSeconds = writeTimeoutSeconds;
        container.persistentStoreDescriptions = {description};
    }
    // Nothing can hold a store in memory: only a file is opened in the background.
    if (opening == Opening::now || inMemory)
        openNow();
    else
        DetachedTask::start(openInBackground(), lcData, QStringLiteral("Opening the chat store"));
}

CoreDataStack::~CoreDataStack() = default;

void CoreDataStack::openNow()
{
    using Description = PersistentContainer::StoreDescription;
    // The callback fills these two by reference and they are read right after the load, so it has
    // to run before loadPersistentStores() returns.
    bool loadFailed = false;
    bool resetSucceeded = false;
    m_container->loadPersistentStores([&](const Description &, const PersistentStoreError *error) {
        if (!error) {
            Console::print(QStringLiteral("✅ Core Data loaded successfully"));
            return;
        }
        Console::print(
            QStringLiteral("⚠️ ERROR: Core Data load failed: ") + error->description());
        loadFailed = true;
        if (!m_inMemory)
            resetSucceeded = recover(*error);
    });
    // A reset store is a working file store: the history written from now on survives restarts.
    if (loadFailed && !m_inMemory && !resetSucceeded)
        fallBackToMemory();
    // No opened() here: this runs inside the constructor, before anyone can connect to the signal.
    m_open = true;
}

QCoro::Task<void> CoreDataStack::openInBackground()
{
    // The stack may be destroyed while the load is awaited. The description is copied beforehand,
    // and no member may be touched afterwards until self has been checked.
    QPointer<CoreDataStack> self(this);
    const PersistentContainer::StoreDescription description
        = m_container->persistentStoreDescriptions.value(0);
    std::optional<PersistentStoreError> failure;
    try {
        QCoro::Task<void> loading = m_container->loadPersistentStoreInBackground(description);
        co_await std::move(loading);
    } catch (const PersistentStoreError &error) {
        // Kept for later instead of being handled here, so that success and failure both pass the
        // check of self first.
        failure = error;
    }
    if (!self)
        co_return;
    if (!failure) {
        Console::print(QStringLiteral("✅ Core Data loaded successfully"));
        // Replaces the earlier notice about the busy file with an empty one.
        if (m_reportedLocked)
            StorageStatus::shared().reportNotice(m_storePath, QString());
        markOpen();
        co_return;
    }
    if (failure->kind() == PersistentStoreError::Kind::busy) {
        // Another program has the file open for writing: it is the user's history all the
        // same, so it is neither replaced nor given up for this session, only opened later.
        if (!m_reportedLocked) {
            // Remembered across tries, so a file that stays busy is reported once and not at each
            // retry.
            m_reportedLocked = true;
            const QString text = QStringLiteral("The chat history is in use by another program "
                                                "(%1). Tovrela opens it as soon as it is free.")
                                     .arg(failure->description());
            Console::print(QStringLiteral("⚠️ ") + text);
            StorageStatus::shared().reportNotice(m_storePath, text);
        }
        // Each try is a new coroutine, and this one ends. m_open stays false meanwhile, so whoever
        // awaits untilOpen() goes on waiting through all the retries.
        ClockTimer::singleShot(lockedRetryInterval, this, [this] {
            DetachedTask::start(
                openInBackground(), lcData, QStringLiteral("Opening the chat store"));
        });
        co_return;
    }
    // Must come before recover(), which may report a notice of its own for the same path; clearing
    // afterwards would wipe that one out.
    if (m_reportedLocked)
        StorageStatus::shared().reportNotice(m_storePath, QString());
    Console::print(QStringLiteral("⚠️ ERROR: Core Data load failed: ") + failure->description());
    if (!recover(*failure))
        fallBackToMemory();
    markOpen();
}

// Answers true when the reset has left a working file store, false when the caller must fall back
// to memory. A busy file gets here only through openNow(), as the background opening retries it
// instead.
bool CoreDataStack::recover(const PersistentStoreError &error)
{
    // Only a damaged file goes aside for a new store. A busy, locked, full or read-only
    // store, or one made by a newer version, stays as it is for the next start; this
    // session keeps its chat in memory.
    if (error.kind() != PersistentStoreError::Kind::damaged) {
        const QString text = error.kind() == PersistentStoreError::Kind::newerSchema
            ? QStringLiteral("The chat history was made by a newer version of Tovrela (%1). "
                             "It is left as it is; chats of this session are not kept.")
                  .arg(error.description())
            : QStringLiteral("The chat history could not be opened (%1). It is left as it "
                             "is and opened again at the next start; chats of this session "
                             "are not kept.")
                  .arg(error.description());
        Console::print(QStringLiteral("⚠️ ") + text);
        StorageStatus::shared().reportNotice(m_storePath, text);
        return false;
    }
    Console::print(QStringLiteral("🔄 Attempting to recover Core Data store..."));
    try {
        m_container->resetPersistentStore();
        Console::print(QStringLiteral("✅ Core Data store reset successful"));
        // Caught by the base class, because a reset can also fail with CoreDataError, for a store
        // without a file location.
        return true;
    } catch (const std::exception &resetError) {
        Console::print(QStringLiteral("❌ Core Data store reset failed: ")
            + QString::fromUtf8(resetError.what()));
        return false;
    }
}

void CoreDataStack::fallBackToMemory()
{
    using Description = PersistentContainer::StoreDescription;
    Console::print(QStringLiteral(
        "🔄 Falling back to in-memory Core Data store due to persistent store error"));
    Description memory;
    memory.type = Description::Type::inMemory;
    // Takes the place of the file's description, so the container loads memory alone and the file
    // on disk is not opened again by this load.
    m_container->persistentStoreDescriptions = {memory};
    m_container->loadPersistentStores([](const Description &, const PersistentStoreError *error) {
        if (error) {
            const QByteArray message
                = (QStringLiteral("Even in-memory Core Data failed: ") + error->description())
                      .toUtf8();
            // There is nothing further to fall back to, so qFatal() ends the program.
            qFatal("%s", message.constData());
        }
        Console::print(QStringLiteral("✅ Fallback in-memory Core Data loaded successfully"));
    });
}

void CoreDataStack::markOpen()
{
    // Set before the signal: a waiter resumed by opened() may call untilOpen() again, and with the
    // flag still false it would wait for a second signal that does not come.
    m_open = true;
    Q_EMIT opened();
}

QCoro::Task<void> CoreDataStack::untilOpen()
{
    // Needed because opened() is not repeated: awaiting it once the store is open would never end.
    if (m_open)
        co_return;
    co_await qCoro(this, &CoreDataStack::opened);
}

// Describes the tables of the chat store, the statements that create them and the queries that
// check them. A column has to be named alike in its create statement, in its probe and in the code
// that reads it.
ManagedObjectModel CoreDataStack::makeModel()
{
    ManagedObjectModel model;
    model.version = 1;
    model.entityNames = {
        QStringLiteral("ChatSession"), QStringLiteral("ChatMessage"), QStringLiteral("IdealBlock")};
    // IF NOT EXISTS lets the whole list run against an existing store without harm, but it also
    // means that a column added here does not reach a table that already exists. The index must
    // follow the table it is built on.
    model.createStatements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS ChatSession ("
                       "id TEXT PRIMARY KEY NOT NULL, "
                       "title TEXT, "
                       "startedAt REAL NOT NULL, "
                       "updatedAt REAL NOT NULL, "
                       "vectorVersion INTEGER NOT NULL DEFAULT 0)"),
        // Deleting a session deletes its messages; a message always belongs to one session.
        QStringLiteral("CREATE TABLE IF NOT EXISTS ChatMessage ("
                       "id TEXT PRIMARY KEY NOT NULL, "
                       "\"index\" INTEGER NOT NULL, "
                       "role TEXT NOT NULL, "
                       "content TEXT NOT NULL, "
                       "timestamp REAL NOT NULL, "
                       "session TEXT NOT NULL REFERENCES ChatSession(id) ON DELETE CASCADE, "
                       "sessionOrder INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ChatMessage_session "
                       "ON ChatMessage(session, sessionOrder)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS IdealBlock ("
                       "id TEXT PRIMARY KEY NOT NULL, "
                       "title TEXT NOT NULL, "
                       "startISO TEXT NOT NULL, "
                       "endISO TEXT NOT NULL, "
                       "colorHex TEXT)"),
    };
    // LIMIT 0 fetches no rows, yet SQLite still fails to prepare the query when a table or column
    // is missing, so a store of the wrong shape shows up without reading data. "index" is quoted
    // because it is an SQL keyword.
    model.probeStatements = {
        QStringLiteral(
            "SELECT id, title, startedAt, updatedAt, vectorVersion FROM ChatSession LIMIT 0"),
        QStringLiteral("SELECT id, \"index\", role, content, timestamp, session, sessionOrder "
                       "FROM ChatMessage LIMIT 0"),
        QStringLiteral("SELECT id, title, startISO, endISO, colorHex FROM IdealBlock LIMIT 0"),
    };
    return model;
}
