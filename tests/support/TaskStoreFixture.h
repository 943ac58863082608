#pragma once

#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QList>
#include <QString>

// Small builders and file helpers for tests of the task view models. Everything lives in the
// isolated test home's Documents folder.
namespace TaskStoreFixture {

// Manual time at a fixed moment, so stamps and caches are predictable.
void startManualClock();
// Removes every task-list file, task file and backup, forgets the undo history and lets the
// task-list cache expire, so each test starts from an empty store.
void resetStore();

TaskList list(const QString &name, const QString &color = QStringLiteral("#78B9E6"),
    qint64 sortOrder = 0, const std::optional<QUuid> &parentListId = std::nullopt);
TaskItem task(const TaskList &list, const QString &title, qint64 position);

// Writes the lists file and lets the cache expire, as if another run had written it.
void storeLists(const QList<TaskList> &lists);
void storeTasks(const TaskList &list, const QList<TaskItem> &tasks);

// What the files hold now, read past every cache.
QList<TaskList> storedLists();
QList<TaskItem> storedTasks(const QUuid &listId);
bool taskFileExists(const QUuid &listId);

QStringList titles(const QList<TaskItem> &tasks);
QStringList names(const QList<TaskList> &lists);

} // namespace TaskStoreFixture
