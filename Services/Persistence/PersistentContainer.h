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
        // How long an opening or a statement of the worker thread may wait for a connection
        // that holds the lock.
        int timeoutSeconds = 30;
        // The same for the view context: the main thread must never wait long.
        int viewContextTimeoutMilliseconds = 250;
        // How long an opening in the background waits for the lock before the store counts
        // as busy.
        int openTimeoutMilliseconds = 1000;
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

    // Opens the description's store on the worker thread, with the worker's time-out, so a
    // store that another process holds locked never holds up the main thread: checks the file,
    // makes the tables and switches to write-ahead logging. Then the view context's connection
    // is opened on the calling thread, which waits no more than the view context's time-out.
    // Throws PersistentStoreError (kind busy while another connection holds the store).
    QCoro::Task<void> loadPersistentStoreInBackground(StoreDescription description);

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

    // A file that was prepared on the worker is only connected to.
    enum class Preparation { needed, done };

    void addStore(const StoreDescription &description, Preparation preparation = Preparation::needed);
    void prepareStore(const QString &connectionName, const StoreDescription &description,
        const ConnectionSettings &settings) const;
    void checkExistingStore(
        const QString &connectionName, const ConnectionSettings &settings) const;
    // Runs the work on the worker thread and resumes the caller, on its own thread, when it has
    // finished; an exception thrown by the work reaches the caller.
    QCoro::Task<void> onWorker(std::function<void()> work);
    void removeStore();
    QString asidePath(const QString &path) const;

    QString m_name;
    ManagedObjectModel m_model;
    int m_serial = 0;
    int m_generation = 0;
    int m_preparations = 0;
    std::optional<StoreDescription> m_store;
    QString m_storeDatabaseName;
    QString m_connectionName;
    ManagedObjectContext m_viewContext;

    QThread m_workerThread;
    QObject *m_workerObject = nullptr;
    std::shared_ptr<Worker> m_worker;
    // Watched by the coroutines of this container: gone once the container is.
    std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
};
