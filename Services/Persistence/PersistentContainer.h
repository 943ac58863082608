#pragma once

#include "Services/Persistence/ManagedObjectContext.h"
#include "Services/Persistence/ManagedObjectModel.h"
#include "Services/Persistence/PersistentStoreError.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

// The chat store's SQLite database with its two ways in: the view context on the main thread,
// and background contexts on one worker thread with a second connection of its own (message
// writes). It holds at most one store at a time.
class PersistentContainer
{
public:
    struct ConnectionSettings; // how a connection reaches the store; internal

    struct StoreDescription
    {
        enum class Type { sqlite, inMemory };

        Type type = Type::sqlite;
        QString path; // the database file; unused in memory
        bool shouldMigrateStoreAutomatically = true;
        bool shouldInferMappingModelAutomatically = true;
        // How long an opening or a statement may wait for a connection that holds the lock.
        int timeoutSeconds = 30;
    };

    PersistentContainer(QString name, ManagedObjectModel model);
    ~PersistentContainer();
    PersistentContainer(const PersistentContainer &) = delete;
    PersistentContainer &operator=(const PersistentContainer &) = delete;

    QString name() const { return m_name; }
    const ManagedObjectModel &managedObjectModel() const { return m_model; }

    // Application Support/<name>.sqlite
    static QString defaultStorePath(const QString &name);

    QList<StoreDescription> persistentStoreDescriptions;

    // Opens a store for each description in turn, synchronously, calling the completion after
    // each with the error, or nullptr when it opened.
    using LoadCompletion
        = std::function<void(const StoreDescription &, const PersistentStoreError *)>;
    void loadPersistentStores(const LoadCompletion &completion);

    // Sets the store file aside (with its -wal and -shm files, so the copy stays readable)
    // and opens a new, empty store at the same place. The old file is never deleted. Throws
    // CoreDataError or PersistentStoreError.
    void resetPersistentStore();

    bool hasStore() const { return m_store.has_value(); }
    std::optional<StoreDescription> loadedStore() const { return m_store; }

    ManagedObjectContext &viewContext() { return m_viewContext; }

    // Runs the block on the worker thread with a new context over the worker's connection and
    // resumes the caller, on its own thread, when the block has finished. An exception thrown by
    // the block reaches the awaiting caller.
    QCoro::Task<void> performBackgroundTask(std::function<void(ManagedObjectContext &)> block);

private:
    struct Target;
    struct Worker;

    void addStore(const StoreDescription &description);
    void checkExistingStore(
        const QString &connectionName, const ConnectionSettings &settings) const;
    void removeStore();
    QString asidePath(const QString &path) const;

    QString m_name;
    ManagedObjectModel m_model;
    int m_serial = 0;
    int m_generation = 0;
    std::optional<StoreDescription> m_store;
    QString m_storeDatabaseName;
    QString m_connectionName;
    ManagedObjectContext m_viewContext;

    QThread m_workerThread;
    QObject *m_workerObject = nullptr;
    std::shared_ptr<Worker> m_worker;
};
