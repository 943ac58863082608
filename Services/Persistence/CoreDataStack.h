#pragma once

#include "Services/Persistence/ManagedObjectModel.h"
#include "Services/Persistence/PersistentContainer.h"

#include <memory>

// The one chat store of the application ("Tovrela" in Application Support), opened
// synchronously on first access. With USE_IN_MEMORY_COREDATA=YES it lives in memory for the run.
//
// When the file store fails to open, the file is set aside (never deleted) and a new, empty store
// is made in its place and used as the file store; only when that fails too does the stack fall
// back to a store in memory.
class CoreDataStack
{
public:
    static CoreDataStack &shared();

    // The shared stack is made with the environment's mode over the default file. Tests open
    // further stacks over files of their own.
    explicit CoreDataStack(bool inMemory,
        const QString &storePath = PersistentContainer::defaultStorePath(containerName()));

    PersistentContainer &container() { return *m_container; }
    bool isInMemory() const { return m_inMemory; }

    static QString containerName() { return QStringLiteral("Tovrela"); }
    // True exactly when USE_IN_MEMORY_COREDATA is "YES".
    static bool inMemoryFromEnvironment();

private:
    static ManagedObjectModel makeModel();

    bool m_inMemory;
    std::unique_ptr<PersistentContainer> m_container;
};
