#pragma once

#include "Services/Persistence/ManagedObjectModel.h"
#include "Services/Persistence/PersistentContainer.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

class PersistentStoreError;

// The one chat store of the application ("Tovrela" in Application Support). With
// USE_IN_MEMORY_COREDATA=YES it lives in memory for the run.
//
// The shared stack opens its file on the store's worker thread, so the window comes up at once
// whatever the file's state: a store that another program holds locked is reported to the user
// and tried again every lockedRetryInterval seconds until it opens. Until then isOpen() is false
// and the view context has no store. Stacks that tests make open synchronously.
//
// When the file store fails to open, the file is set aside (never deleted) and a new, empty store
// is made in its place and used as the file store; only when that fails too does the stack fall
// back to a store in memory. Main thread.
class CoreDataStack : public QObject
{
    Q_OBJECT

public:
    enum class Opening { now, inBackground };

    static constexpr double lockedRetryInterval = 5.0;

    static CoreDataStack &shared();

    // The shared stack is made with the environment's mode over the default file. Tests open
    // further stacks over files of their own; writeTimeoutSeconds is how long a write on the
    // worker thread waits for another connection's lock.
    explicit CoreDataStack(bool inMemory,
        const QString &storePath = PersistentContainer::defaultStorePath(containerName()),
        Opening opening = Opening::now, int writeTimeoutSeconds = 30);
    ~CoreDataStack() override;

    PersistentContainer &container() { return *m_container; }
    bool isInMemory() const { return m_inMemory; }
    // A store is loaded (the file, or the stand-in in memory after a failure).
    bool isOpen() const { return m_open; }
    // Resumes once the store is open; at once when it is.
    QCoro::Task<void> untilOpen();

    static QString containerName() { return QStringLiteral("Tovrela"); }
    // True exactly when USE_IN_MEMORY_COREDATA is "YES".
    static bool inMemoryFromEnvironment();

Q_SIGNALS:
    // The store opened, later than the stack was made.
    void opened();

private:
    static ManagedObjectModel makeModel();

    void openNow();
    QCoro::Task<void> openInBackground();
    // The recovery after a failed load of the file store; true when a reset store took its place.
    bool recover(const PersistentStoreError &error);
    void fallBackToMemory();
    void markOpen();

    bool m_inMemory;
    QString m_storePath;
    bool m_open = false;
    bool m_reportedLocked = false;
    std::unique_ptr<PersistentContainer> m_container;
};
