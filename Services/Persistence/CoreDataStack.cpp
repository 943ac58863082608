#include "Services/Persistence/CoreDataStack.h"

#include "Services/Persistence/StorageStatus.h"

#include "Utilities/Console.h"

#include <QtGlobal>

CoreDataStack &CoreDataStack::shared()
{
    static CoreDataStack *instance = new CoreDataStack(inMemoryFromEnvironment());
    return *instance;
}

bool CoreDataStack::inMemoryFromEnvironment()
{
    return qEnvironmentVariableIsSet("USE_IN_MEMORY_COREDATA")
        && qgetenv("USE_IN_MEMORY_COREDATA") == "YES";
}

CoreDataStack::CoreDataStack(bool inMemory, const QString &storePath)
    : m_inMemory(inMemory),
      m_container(std::make_unique<PersistentContainer>(containerName(), makeModel()))
{
    using Description = PersistentContainer::StoreDescription;
    PersistentContainer &container = *m_container;
    if (inMemory) {
        Description description;
        description.type = Description::Type::inMemory;
        container.persistentStoreDescriptions = {description};
    } else {
        Description description = container.persistentStoreDescriptions.value(0);
        description.type = Description::Type::sqlite;
        description.path = storePath;
        description.shouldMigrateStoreAutomatically = true;
        description.shouldInferMappingModelAutomatically = true;
        description.timeoutSeconds = 30;
        container.persistentStoreDescriptions = {description};
    }

    bool loadFailed = false;
    bool resetSucceeded = false;
    container.loadPersistentStores([&](const Description &, const PersistentStoreError *error) {
        if (!error) {
            Console::print(QStringLiteral("✅ Core Data loaded successfully"));
            return;
        }
        Console::print(
            QStringLiteral("⚠️ ERROR: Core Data load failed: ") + error->description());
        loadFailed = true;
        if (inMemory)
            return;
        // Only a damaged file goes aside for a new store. A busy, locked, full or read-only
        // store, or one made by a newer version, stays as it is for the next start; this
        // session keeps its chat in memory.
        if (error->kind() != PersistentStoreError::Kind::damaged) {
            const QString text = error->kind() == PersistentStoreError::Kind::newerSchema
                ? QStringLiteral("The chat history was made by a newer version of Tovrela (%1). "
                                 "It is left as it is; chats of this session are not kept.")
                      .arg(error->description())
                : QStringLiteral("The chat history could not be opened (%1). It is left as it "
                                 "is and opened again at the next start; chats of this session "
                                 "are not kept.")
                      .arg(error->description());
            Console::print(QStringLiteral("⚠️ ") + text);
            StorageStatus::shared().reportNotice(storePath, text);
            return;
        }
        Console::print(QStringLiteral("🔄 Attempting to recover Core Data store..."));
        try {
            container.resetPersistentStore();
            resetSucceeded = true;
            Console::print(QStringLiteral("✅ Core Data store reset successful"));
        } catch (const std::exception &resetError) {
            Console::print(QStringLiteral("❌ Core Data store reset failed: ")
                + QString::fromUtf8(resetError.what()));
        }
    });

    // A reset store is a working file store: the history written from now on survives restarts.
    if (!loadFailed || inMemory || resetSucceeded)
        return;

    Console::print(QStringLiteral(
        "🔄 Falling back to in-memory Core Data store due to persistent store error"));
    Description memory;
    memory.type = Description::Type::inMemory;
    container.persistentStoreDescriptions = {memory};
    container.loadPersistentStores([](const Description &, const PersistentStoreError *error) {
        if (error) {
            const QByteArray message
                = (QStringLiteral("Even in-memory Core Data failed: ") + error->description())
                      .toUtf8();
            qFatal("%s", message.constData());
        }
        Console::print(QStringLiteral("✅ Fallback in-memory Core Data loaded successfully"));
    });
}

ManagedObjectModel CoreDataStack::makeModel()
{
    ManagedObjectModel model;
    model.version = 1;
    model.entityNames = {
        QStringLiteral("ChatSession"), QStringLiteral("ChatMessage"), QStringLiteral("IdealBlock")};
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
    model.probeStatements = {
        QStringLiteral(
            "SELECT id, title, startedAt, updatedAt, vectorVersion FROM ChatSession LIMIT 0"),
        QStringLiteral("SELECT id, \"index\", role, content, timestamp, session, sessionOrder "
                       "FROM ChatMessage LIMIT 0"),
        QStringLiteral("SELECT id, title, startISO, endISO, colorHex FROM IdealBlock LIMIT 0"),
    };
    return model;
}
