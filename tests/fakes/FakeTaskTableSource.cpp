/*
 * Plays the model behind the task table with plain public containers. Each overridden method that
 * edits tasks or the selection first logs itself in `calls`, then changes the data and emits
 * changed() so that the table reads it again. setTasks() is the test's own way in and leaves the
 * log alone.
 */
#include "tests/fakes/FakeTaskTableSource.h"

#include "Utilities/Clock.h"

FakeTaskTableSource::FakeTaskTableSource(QObject *parent) : TaskTableSource(parent)
{ }

void FakeTaskTableSource::setTasks(const QList<TaskItem> &tasks)
{
    stored = tasks;
    Q_EMIT changed();
}

QList<TaskItem> FakeTaskTableSource::filteredTaskItems() const
{
    return display ? display(stored) : stored;
}

void FakeTaskTableSource::setSelectedItems(const QSet<QUuid> &newSelection)
{
    calls.append(QStringLiteral("setSelectedItems"));
    selection = newSelection;
    Q_EMIT changed();
}

TaskItem FakeTaskTableSource::createTaskItem(const QString &title)
{
    calls.append(QStringLiteral("createTaskItem:") + title);
    // The new task goes after the highest position, not the count: positions 0 and 7 give 8, and
    // an empty list gives 0.
    qint64 position = 0;
    for (const TaskItem &task : std::as_const(stored))
        position = std::max(position, task.position + 1);
    TaskItem task = makeTask(int(1000 + stored.size()), title, list.id);
    task.position = position;
    stored.append(task);
    Q_EMIT changed();
    return task;
}

TaskItem FakeTaskTableSource::createTaskItemAtPosition(const QString &title, qint64 position)
{
    calls.append(QStringLiteral("createTaskItemAtPosition:%1").arg(position));
    // Makes room first: positions 0, 1, 2 with a new task at 1 become 0, 2, 3, and the task then
    // goes in at index 1.
    for (TaskItem &task : stored) {
        if (task.position >= position)
            ++task.position;
    }
    TaskItem task = makeTask(int(1000 + stored.size()), title, list.id);
    task.position = position;
    stored.insert(std::min<qsizetype>(position, stored.size()), task);
    Q_EMIT changed();
    return task;
}

void FakeTaskTableSource::updateTaskItem(const TaskItem &task)
{
    calls.append(QStringLiteral("updateTaskItem"));
    // `updates` keeps the task as the table passed it, while the stored copy gets a new updatedAt.
    // An unknown id is logged but changes no stored task.
    updates.append(task);
    for (TaskItem &existing : stored) {
        if (existing.id == task.id) {
            existing = task;
            // The update bus stamps every update it saves.
            existing.updatedAt = Clock::now();
        }
    }
    Q_EMIT changed();
}

void FakeTaskTableSource::deleteTaskItem(const TaskItem &task)
{
    calls.append(QStringLiteral("deleteTaskItem"));
    stored.removeIf([&](const TaskItem &existing) { return existing.id == task.id; });
    selection.remove(task.id);
    Q_EMIT changed();
}

void FakeTaskTableSource::duplicateTaskItem(const TaskItem &task)
{
    calls.append(QStringLiteral("duplicateTaskItem"));
    // Takes over just the title; the other fields are makeTask()'s, including a position of 1000
    // plus the list size.
    TaskItem copy
        = makeTask(int(1000 + stored.size()), task.title + QStringLiteral(" (Copy)"), list.id);
    stored.append(copy);
    Q_EMIT changed();
}

void FakeTaskTableSource::moveTaskFromIndex(int from, int to)
{
    calls.append(QStringLiteral("moveTaskFromIndex:%1:%2").arg(from).arg(to));
    // A rejected move stays in `calls` but emits no change.
    if (from < 0 || to < 0 || from >= stored.size() || to >= stored.size() || from == to)
        return;
    // `to` is the index after removal: moving 0 to 2 in A, B, C gives B, C, A, renumbered 0, 1, 2
    // below.
    const TaskItem task = stored.takeAt(from);
    stored.insert(to, task);
    for (qsizetype i = 0; i < stored.size(); ++i)
        stored[i].position = i;
    Q_EMIT changed();
}

QUuid FakeTaskTableSource::fixedId(int n)
{
    // Pads n to twelve decimal digits, so 7 ends in 000000000007.
    return QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

TaskItem FakeTaskTableSource::makeTask(int n, const QString &title, const QUuid &listId)
{
    TaskItem task;
    task.id = fixedId(n);
    task.listId = listId;
    task.title = title;
    task.position = n;
    task.createdAt = Date::fromTimeIntervalSinceReferenceDate(786000000);
    task.updatedAt = task.createdAt;
    return task;
}
