/*
 * Opens, checks and replaces the SQLite database behind the chat store, and reaches it through two
 * connections: the view context's, and one kept by a worker thread. addStore() leads to a loaded
 * store: it drops the old one, has prepareStore() check the file and lay out the schema unless
 * that is done already, then opens the view connection. It also raises m_generation, which goes
 * into connection names and tells the worker when to reopen. Background work passes through
 * onWorker(), which runs it in queue order and hands errors back to the awaiting coroutine.
 */
#include "Services/Persistence/PersistentContainer.h"

#include "Services/Persistence/CoreDataError.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"

#include <QAtomicInt>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <fcntl.h>
#include <unistd.h>

struct PersistentContainer::ConnectionSettings
{
    QString databaseName;
    QString options;
};

namespace {

using ConnectionSettings = PersistentContainer::ConnectionSettings;

// Qt's connection names and memdb's database names are shared by the whole process; the serial
// keeps two containers of the same name apart.
QAtomicInt containerSerial;

// memoryName is used for a store in memory alone, so a caller that has a file, or needs just the
// options, may pass an empty one. The timeout is how long SQLite waits for another connection's
// lock before it reports busy.
ConnectionSettings settingsFor(const PersistentContainer::StoreDescription &description,
    const QString &memoryName, int timeoutMilliseconds)
{
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(timeoutMilliseconds);
    if (description.type == PersistentContainer::StoreDescription::Type::inMemory) {
        // memdb with a name starting with "/" is one database shared by every connection of
        // the process, with ordinary locking, so the worker's connection sees the same data.
        return {QStringLiteral("file:/%1?vfs=memdb").arg(memoryName),
            options + QStringLiteral(";QSQLITE_OPEN_URI")};
    }
    return {description.path, options};
}

PersistentStoreError errorOf(const QSqlError &error)
{
    return PersistentStoreError(
        error.text(), PersistentStoreError::kindOfSqliteCode(error.nativeErrorCode()));
}

void run(QSqlDatabase &database, const QString &statement)
{
    QSqlQuery query(database);
    if (!query.exec(statement))
        throw errorOf(query.lastError());
}

// addDatabase() registers the name even when the open then fails, so the caller has to remove it
// on an exception. The connection belongs to the thread that opens it.
QSqlDatabase openConnection(const QString &connectionName, const ConnectionSettings &settings)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(settings.databaseName);
    database.setConnectOptions(settings.options);
    if (!database.open())
        throw errorOf(database.lastError());
    // SQLite keeps this setting per connection and not in the file, so it has to be turned on at
    // each open.
    run(database, QStringLiteral("PRAGMA foreign_keys = ON"));
    return database;
}

void closeConnection(const QString &connectionName)
{
    {
        // The handle must be gone before removeDatabase(), which otherwise warns that the
        // connection is still in use; hence the inner block. Callers likewise let their own
        // handles and queries go out of scope first.
        QSqlDatabase database = QSqlDatabase::database(connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace

// Where the worker's connection points: the store of one generation.
struct PersistentContainer::Target
{
    int generation = -1;
    std::optional<ConnectionSettings> settings;
};

// State owned by the worker thread; touched only there.
struct PersistentContainer::Worker
{
    QString connectionBase;
    int openGeneration = -1;
    QString connectionName;

    void close()
    {
        if (!connectionName.isEmpty())
            closeConnection(connectionName);
        connectionName.clear();
        openGeneration = -1;
    }

    // The connection for the target's store, reopened after a reset.
    QString connectionFor(const Target &target)
    {
        // Without a store the old connection is let go too, and the empty name gives the task a
        // context that has no store.
        if (!target.settings) {
            close();
            return {};
        }
        // The connection is reused from task to task within a generation. With generation 3 open
        // and a target of 4, it is closed and one named for 4 is opened.
        if (openGeneration == target.generation && !connectionName.isEmpty())
            return connectionName;
        close();
        const QString name = connectionBase + QString::number(target.generation);
        try {
            openConnection(name, *target.settings);
        } catch (...) {
            // The failed open left its name registered. connectionName stays empty, so the next
            // task tries again.
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        connectionName = name;
        openGeneration = target.generation;
        return connectionName;
    }
};

PersistentContainer::PersistentContainer(QString name, ManagedObjectModel model)
    : m_name(std::move(name)), m_model(std::move(model)),
      m_serial(containerSerial.fetchAndAddRelaxed(1)), m_worker(std::make_shared<Worker>())
{
    m_worker->connectionBase = QStringLiteral("tovrela-%1-%2-worker-").arg(m_name).arg(m_serial);
    m_workerThread.setObjectName(QStringLiteral("%1 chat store writer").arg(m_name));
    // Calls posted to this object run on the worker thread, one at a time in the order posted. It
    // has no parent, because moveToThread() refuses an object that has one.
    m_workerObject = new QObject;
    m_workerObject->moveToThread(&m_workerThread);
    QObject::connect(&m_workerThread, &QThread::finished, m_workerObject, &QObject::deleteLater);
    m_workerThread.start();
}

PersistentContainer::~PersistentContainer()
{
    // The worker's connection has to be closed on its own thread. The blocking call also waits for
    // the work queued before it, which is why that work may use this container. Run on the worker
    // thread itself, it would deadlock.
    QMetaObject::invokeMethod(
        m_workerObject, [worker = m_worker] { worker->close(); }, Qt::BlockingQueuedConnection);
    m_workerThread.quit();
    m_workerThread.wait();
    removeStore();
}

QString PersistentContainer::defaultStorePath(const QString &name)
{
    return QDir(AppPaths::applicationSupportDirectory()).filePath(name + QStringLiteral(".sqlite"));
}

// The completion is called synchronously, with a null error on success. As addStore() begins by
// removing the store before it, at most the last description's store is loaded afterwards.
void PersistentContainer::loadPersistentStores(const LoadCompletion &completion)
{
    for (const StoreDescription &description : std::as_const(persistentStoreDescriptions)) {
        try {
            addStore(description);
            completion(description, nullptr);
        } catch (const PersistentStoreError &error) {
            completion(description, &error);
        }
    }
}

// The members are set after the steps that can throw, so a failure leaves the container without a
// store, the former one being already removed. The generation goes up even then, so a retry gets
// new names, and a new store in memory starts empty.
void PersistentContainer::addStore(const StoreDescription &description, Preparation preparation)
{
    removeStore();
    ++m_generation;
    const QString memoryName
        = QStringLiteral("tovrela-%1-%2-%3").arg(m_name).arg(m_serial).arg(m_generation);
    const ConnectionSettings settings
        = settingsFor(description, memoryName, description.viewContextTimeoutMilliseconds);
    const QString connectionName
        = QStringLiteral("tovrela-%1-%2-main-%3").arg(m_name).arg(m_serial).arg(m_generation);

    // A file is checked before any connection may write to it. A database in memory lives only
    // as long as a connection to it: the view context's comes first there.
    const bool inMemory = description.type == StoreDescription::Type::inMemory;
    const QString preparing = connectionName + QStringLiteral("-prepare");
    // Stands outside the try block because prepareStore() closes its own connections on failure
    // and connectionName is not registered yet.
    if (preparation == Preparation::needed && !inMemory)
        prepareStore(preparing, description, settings);
    try {
        openConnection(connectionName, settings);
        if (preparation == Preparation::needed && inMemory)
            prepareStore(preparing, description, settings);
    } catch (...) {
        closeConnection(connectionName);
        throw;
    }

    m_store = description;
    m_storeDatabaseName = settings.databaseName;
    m_connectionName = connectionName;
    m_viewContext = ManagedObjectContext(connectionName);
}

// Runs on the worker thread when loadPersistentStoreInBackground() calls it, so it keeps to its
// arguments and the model and leaves the loaded store's members alone. Its connections are closed
// before it returns, since they cannot move to another thread.
void PersistentContainer::prepareStore(const QString &connectionName,
    const StoreDescription &description, const ConnectionSettings &settings) const
{
    if (description.type == StoreDescription::Type::sqlite) {
        if (description.path.isEmpty())
            throw PersistentStoreError(QStringLiteral("The store has no file location"));
        QDir().mkpath(QFileInfo(description.path).absolutePath());
        const QFileInfo file(description.path);
        // A FIFO or a device in the store's place would hold the program up on its first read.
        if ((file.exists() || file.isSymLink()) && !file.isFile())
            throw PersistentStoreError(file.fileName() + QStringLiteral(" is not a regular file"),
                PersistentStoreError::Kind::damaged);
        if (!file.exists()) {
            // The chat history is the user's alone; SQLite gives its journal files the mode of
            // the store file.
            const int fd = ::open(QFile::encodeName(description.path).constData(),
                O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
    }
    // The size is asked of a new QFileInfo, as the one above caches what it found. An empty file,
    // such as one just created, holds nothing to check.
    if (description.type == StoreDescription::Type::sqlite && QFileInfo(description.path).size() > 0)
        checkExistingStore(connectionName + QStringLiteral("-check"), settings);
    try {
        QSqlDatabase database = openConnection(connectionName, settings);
        // Table creation and user_version are transactional in SQLite, so a statement or probe
        // that fails leaves the database as it was.
        if (!database.transaction())
            throw PersistentStoreError(database.lastError().text());
        try {
            // These run at every preparation, over a filled store as well, so each has to accept
            // that its table already exists.
            for (const QString &statement : std::as_const(m_model.createStatements))
                run(database, statement);
            run(database, QStringLiteral("PRAGMA user_version = %1").arg(m_model.version));
            for (const QString &probe : std::as_const(m_model.probeStatements))
                run(database, probe);
        } catch (...) {
            database.rollback();
            throw;
        }
        // The commit must come before the switch below, since SQLite does not change to WAL inside
        // a transaction. With WAL the view context can read while the worker writes.
        if (!database.commit())
            throw PersistentStoreError(database.lastError().text());
        // Only once the file is known to fit: switching the journal rewrites its header.
        if (description.type == StoreDescription::Type::sqlite)
            run(database, QStringLiteral("PRAGMA journal_mode = WAL"));
    } catch (...) {
        closeConnection(connectionName);
        throw;
    }
    closeConnection(connectionName);
}

void PersistentContainer::checkExistingStore(
    const QString &connectionName, const ConnectionSettings &settings) const
{
    // Read-only, because a writing connection that meets a damaged file may discard its -wal
    // file, and that may be the only copy of the latest messages.
    ConnectionSettings readOnly = settings;
    readOnly.options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    // The handle and the queries live inside the try block, so they are destroyed before either
    // closeConnection() below runs.
    try {
        QSqlDatabase database = openConnection(connectionName, readOnly);
        // Any statement fails here when the file is not a database.
        QSqlQuery version(database);
        if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next())
            throw errorOf(version.lastError());
        const int storedVersion = version.value(0).toInt();
        version.finish();
        // With a model version of 1, a stored 2 is refused, while 0 or 1 goes on to the tables;
        // prepareStore() later stamps the file with the model's version.
        if (storedVersion > m_model.version) {
            throw PersistentStoreError(
                QStringLiteral("The store was made by a newer version (schema %1)")
                    .arg(storedVersion),
                PersistentStoreError::Kind::newerSchema);
        }
        // Names and probes are paired by position, so both lists must keep the same order; entries
        // beyond the shorter list are not looked at here.
        const qsizetype entities
            = std::min(m_model.entityNames.size(), m_model.probeStatements.size());
        for (qsizetype i = 0; i < entities; ++i) {
            QSqlQuery table(database);
            table.prepare(
                QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
            table.addBindValue(m_model.entityNames[i]);
            if (!table.exec())
                throw errorOf(table.lastError());
            const bool present = table.next();
            table.finish();
            // A missing table is no mismatch; it is left to the create statements.
            if (!present)
                continue;
            QSqlQuery probe(database);
            if (!probe.exec(m_model.probeStatements[i])) {
                const QSqlError error = probe.lastError();
                // A table of ours without our columns: the file is not laid out as a chat
                // store. Busy, locked and the like stay what they are.
                const bool mismatch = error.nativeErrorCode() == QStringLiteral("1");
                throw PersistentStoreError(error.text(),
                    mismatch ? PersistentStoreError::Kind::damaged
                             : PersistentStoreError::kindOfSqliteCode(error.nativeErrorCode()));
            }
        }
    } catch (...) {
        closeConnection(connectionName);
        throw;
    }
    closeConnection(connectionName);
}

// Closes the view connection alone: the worker's belongs to another thread, and connectionFor()
// closes it when a later task brings a different target. Unsaved changes in the old view context
// are dropped.
void PersistentContainer::removeStore()
{
    if (m_connectionName.isEmpty())
        return;
    closeConnection(m_connectionName);
    m_connectionName.clear();
    m_storeDatabaseName.clear();
    m_store.reset();
    m_viewContext = ManagedObjectContext();
}

// All three names must be free, because the store and its journal files move under one base. If
// the stamped name is taken, the same name with -2 is tried, then -3.
QString PersistentContainer::asidePath(const QString &path) const
{
    const QString stamp
        = Clock::now().toDateTime().toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    QString candidate = base;
    for (int attempt = 2; QFileInfo::exists(candidate) || QFileInfo::exists(candidate + "-wal")
         || QFileInfo::exists(candidate + "-shm");
         ++attempt)
        candidate = base + u'-' + QString::number(attempt);
    return candidate;
}

// Works on the first description, which must be a file. The order matters: the view connection is
// closed, the old files are moved, and then addStore() finds nothing at the path and makes a new
// store.
void PersistentContainer::resetPersistentStore()
{
    if (persistentStoreDescriptions.isEmpty())
        throw CoreDataError::storeURLNotFound();
    const StoreDescription description = persistentStoreDescriptions.first();
    if (description.type != StoreDescription::Type::sqlite || description.path.isEmpty())
        throw CoreDataError::storeURLNotFound();

    removeStore();

    const QString path = description.path;
    if (QFileInfo::exists(path)) {
        // Kept, not deleted: a store that failed to open may still hold the user's history.
        const QString aside = asidePath(path);
        if (!QFile::rename(path, aside))
            throw PersistentStoreError("Could not move the store file aside to " + aside);
        // SQLite finds these files by the store's name, so they are renamed alike; otherwise the
        // store set aside would lack messages that are still in its -wal file.
        for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix)) {
                // A new store must not pick up the old journal: put everything back.
                for (const QString &moved : {QStringLiteral(""), QStringLiteral("-wal")}) {
                    // When -wal could not be moved, just the store goes back; when -shm could not,
                    // the store and -wal do. -shm comes last, so it needs no place in this list.
                    if (QFileInfo::exists(aside + moved))
                        QFile::rename(aside + moved, path + moved);
                }
                throw PersistentStoreError("Could not move the store's " + suffix + " file aside");
            }
        }
        Console::print(
            QStringLiteral("🗑️ Moved the existing Core Data store file aside to ") + aside);
    }
    addStore(description);
}

QCoro::Task<void> PersistentContainer::loadPersistentStoreInBackground(StoreDescription description)
{
    if (description.type == StoreDescription::Type::inMemory) {
        addStore(description);
        co_return;
    }
    // Taken before the wait, because the container may be destroyed during it; the local weak
    // pointer can still be asked afterwards, while members cannot.
    const std::weak_ptr<const bool> alive = m_lifetime;
    const QString connectionName = QStringLiteral("tovrela-%1-%2-prepare-%3")
                                       .arg(m_name)
                                       .arg(m_serial)
                                       .arg(++m_preparations);
    const ConnectionSettings settings
        = settingsFor(description, QString(), description.openTimeoutMilliseconds);
    // The work may use this: the destructor queues its own call behind it and waits for that to
    // finish.
    QCoro::Task<void> preparing = onWorker(
        [this, connectionName, description, settings] {
            prepareStore(connectionName, description, settings);
        });
    co_await std::move(preparing);
    // The container went while the worker prepared the file.
    if (alive.expired())
        co_return;
    // The worker has already checked the file and laid out the schema, so this thread just opens
    // its connection.
    addStore(description, Preparation::done);
}

// The target is copied before the work is queued, so the worker reads none of the container's
// members and the task gets the store that was loaded at that moment. The context lives for this
// one block; changes the block does not save are dropped.
QCoro::Task<void> PersistentContainer::performBackgroundTask(
    std::function<void(ManagedObjectContext &)> block)
{
    Target target;
    target.generation = m_generation;
    if (m_store) {
        // The name is the loaded store's own, since a store in memory got its name in addStore();
        // from settingsFor() just the options are taken. 30 seconds become 30000 milliseconds.
        target.settings = ConnectionSettings {m_storeDatabaseName,
            settingsFor(*m_store, QString(), m_store->timeoutSeconds * 1000).options};
    }
    QCoro::Task<void> work = onWorker([worker = m_worker, target, block = std::move(block)] {
        ManagedObjectContext context(worker->connectionFor(target));
        block(context);
    });
    co_await std::move(work);
}

QCoro::Task<void> PersistentContainer::onWorker(std::function<void()> work)
{
    // The error travels beside the future: a QFuture carrying an exception counts as
    // cancelled, and its watchers do not report the finish reliably.
    auto promise = std::make_shared<QPromise<void>>();
    auto error = std::make_shared<std::exception_ptr>();
    QFuture<void> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_workerObject,
        [work = std::move(work), promise, error] {
            try {
                work();
            } catch (...) {
                *error = std::current_exception();
            }
            // Reached after a failure too, or the awaiting coroutine would not resume. The error
            // is set before this call and read after the await, so the two threads need no lock
            // for it.
            promise->finish();
        },
        Qt::QueuedConnection);
    co_await future;
    if (*error)
        std::rethrow_exception(*error);
}
