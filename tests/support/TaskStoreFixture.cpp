/*
 * Prepares and inspects the task lists and items a test keeps in the documents folder. Writing
 * goes through LocalStorage, while reading opens the files directly and decodes them, so a test
 * sees what is on disk and not what a cache holds. Resetting the store and storing lists both move
 * the clock forward, so times taken before and after them differ.
 */
#include "Models/JSONCoding.h"
#include "tests/support/TaskStoreFixture.h"

#include "Services/AppUndoManager.h"
#include "Services/LocalStorage.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"

#include <QDir>
#include <QFile>

namespace TaskStoreFixture {

void startManualClock()
{
    Clock::setManual(Date::fromTimeIntervalSince1970(1767225600.0)); // 2026-01-01T00:00:00Z
}

void resetStore()
{
    QDir documents(AppPaths::documentsDirectory());
    // QDir::Files leaves out folders and hidden files, which is why "backups" is removed
    // separately below.
    for (const QString &name : documents.entryList(QDir::Files))
        documents.remove(name);
    QDir(documents.filePath(QStringLiteral("backups"))).removeRecursively();
    AppUndoManager::shared().resetForTesting();
    // One second past the expiry interval, so lists cached before the files were deleted count as
    // out of date.
    Clock::advance(LocalStorage::cacheExpirationInterval + 1);
}

TaskList list(const QString &name, const QString &color, qint64 sortOrder,
    const std::optional<QUuid> &parentListId)
{
    return TaskList::create(name, std::nullopt, QStringLiteral("checklist"), color, sortOrder,
        parentListId, std::nullopt, false);
}

TaskItem task(const TaskList &list, const QString &title, qint64 position)
{
    TaskItem task;
    task.id = QUuid::createUuid();
    task.listId = list.id;
    task.title = title;
    task.position = position;
    task.createdAt = Clock::now();
    task.updatedAt = Clock::now();
    return task;
}

void storeLists(const QList<TaskList> &lists)
{
    LocalStorage().saveTaskLists(lists);
    // Makes lists cached before this save expire, so that later reads go back to the file.
    Clock::advance(LocalStorage::cacheExpirationInterval + 1);
}

void storeTasks(const TaskList &list, const QList<TaskItem> &tasks)
{
    // Unlike storeLists(), this leaves the clock where it is.
    LocalStorage().saveTaskItems(tasks, list.id);
}

QList<TaskList> storedLists()
{
    QFile file(
        AppPaths::documentsDirectory() + QStringLiteral("/") + LocalStorage::taskListsFileName());
    // A file that cannot be opened gives an empty result, the same as a stored empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return JSONDecoder().decode<QList<TaskList>>(file.readAll());
}

QList<TaskItem> storedTasks(const QUuid &listId)
{
    QFile file(AppPaths::documentsDirectory() + QStringLiteral("/")
        + LocalStorage::taskItemsFileName(listId));
    // A missing file and a stored empty list look alike here; taskFileExists() tells them apart.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return JSONDecoder().decode<QList<TaskItem>>(file.readAll());
}

bool taskFileExists(const QUuid &listId)
{
    return QFile::exists(AppPaths::documentsDirectory() + QStringLiteral("/")
        + LocalStorage::taskItemsFileName(listId));
}

QStringList titles(const QList<TaskItem> &tasks)
{
    QStringList result;
    for (const TaskItem &task : tasks)
        result << task.title;
    return result;
}

QStringList names(const QList<TaskList> &lists)
{
    QStringList result;
    for (const TaskList &list : lists)
        result << list.name;
    return result;
}

} // namespace TaskStoreFixture
