/*
 * Keeps at most one detail view model per list, made on first request and shared by everyone who
 * asks, and sends task reads and edits through it. Changes travel both ways: edits a model makes
 * to its list are adopted by the lists view model, and a change of the lists is handed down to the
 * models or drops those whose list is gone. Ids given as text are parsed on the way in, and
 * unreadable ones end as null, false or empty results.
 */
#include "Features/TaskLists/TaskStore.h"

#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskItemListModel.h"
#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/JSONCoding.h"

#include <QQmlEngine>
#include <QSet>

namespace {

std::optional<QUuid> parsedId(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return uuidFromText(QStringView(text));
}

} // namespace

TaskStore::TaskStore(TaskListsViewModel *taskLists, QObject *parent)
    : QObject(parent), m_taskLists(taskLists)
{
    if (taskLists) {
        connect(taskLists, &TaskListsViewModel::taskListsChanged, this,
            &TaskStore::taskListsDidChange);
        // A store made for a lists view model is found from it, so views handed only the lists
        // reach the same models.
        if (!taskLists->attachedTaskStore())
            taskLists->setTaskStore(this);
    }
}

TaskStore::~TaskStore()
{
    // The models are children; QObject deletes them. Views may outlive the store only within
    // the same shutdown turn.
    m_models.clear();
}

// Asking for a model may create it and emit countChanged, so even a read such as task can do that.
// An unknown list, or a store with no lists view model, gives null unless the model already
// exists.
TaskListDetailViewModel *TaskStore::detailViewModel(const QUuid &listId)
{
    if (TaskListDetailViewModel *alive = m_models.value(listId))
        return alive;
    if (!m_taskLists)
        return nullptr;
    const std::optional<TaskList> list = m_taskLists->taskList(listId);
    if (!list)
        return nullptr;
    auto *created = new TaskListDetailViewModel(*list, this, this);
    // Keeps the QML engine from deleting the model; the store, as its parent, does that.
    QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
    // A schema or list edit made through the list's own model reaches the lists, so every
    // card, breadcrumb and column header shows it, and the next change of the lists does not
    // hand the model back its previous value.
    connect(created, &TaskListDetailViewModel::taskListEdited, this, [this](const TaskList &edited) {
        if (m_taskLists)
            m_taskLists->adoptTaskList(edited);
    });
    // Inserted before the signal, so a handler asking for the same list finds this model and does
    // not make a second.
    m_models.insert(listId, created);
    Q_EMIT countChanged();
    return created;
}

TaskListDetailViewModel *TaskStore::detailViewModel(const QString &listId)
{
    const std::optional<QUuid> id = parsedId(listId);
    return id ? detailViewModel(*id) : nullptr;
}

TaskItemListModel *TaskStore::listModel(const QUuid &listId)
{
    TaskListDetailViewModel *model = detailViewModel(listId);
    return model ? model->taskItemsModel() : nullptr;
}

TaskItemListModel *TaskStore::listModel(const QString &listId)
{
    const std::optional<QUuid> id = parsedId(listId);
    return id ? listModel(*id) : nullptr;
}

bool TaskStore::contains(const QString &listId) const
{
    const std::optional<QUuid> id = parsedId(listId);
    return id && contains(*id);
}

void TaskStore::prepare(const QStringList &listIds)
{
    for (const QString &id : listIds)
        detailViewModel(id);
}

void TaskStore::taskListsDidChange()
{
    if (!m_taskLists)
        return;
    QHash<QUuid, const TaskList *> present;
    for (const TaskList &list : m_taskLists->taskLists())
        present.insert(list.id, &list);
    bool dropped = false;
    // The loop header does not advance the iterator, because erase already returns the next entry.
    // Lists that are new get no model here; that waits for the first request.
    for (auto it = m_models.begin(); it != m_models.end();) {
        const auto found = present.constFind(it.key());
        if (found == present.cend()) {
            // Views may still hold it for the rest of this event.
            it.value()->deleteLater();
            it = m_models.erase(it);
            dropped = true;
            continue;
        }
        // A rename or a list-editor save made through the lists reaches the list's model.
        it.value()->followTaskList(**found);
        ++it;
    }
    // Emitted once after the walk, so a handler that asks for a model cannot insert into m_models
    // during the iteration.
    if (dropped)
        Q_EMIT countChanged();
}

std::optional<QUuid> TaskStore::addTask(const QUuid &listId, const QString &title)
{
    TaskListDetailViewModel *model = detailViewModel(listId);
    if (!model)
        return std::nullopt;
    // The model answers with the new id as text; empty or unreadable text comes back as nullopt.
    const QString id = model->createTaskItem(title);
    return parsedId(id);
}

QString TaskStore::addTask(const QString &listId, const QString &title)
{
    const std::optional<QUuid> id = parsedId(listId);
    const std::optional<QUuid> created = id ? addTask(*id, title) : std::nullopt;
    return created ? uuidText(*created) : QString();
}

std::optional<TaskItem> TaskStore::task(const QUuid &listId, const QUuid &taskId)
{
    TaskListDetailViewModel *model = detailViewModel(listId);
    return model ? model->taskItem(taskId) : std::nullopt;
}

// The list is taken from the task itself, and a task that its model does not hold is refused, so
// this neither adds a task nor moves one to another list.
bool TaskStore::updateTask(const TaskItem &task)
{
    TaskListDetailViewModel *model = detailViewModel(task.listId);
    if (!model || !model->taskItem(task.id))
        return false;
    model->updateTaskItem(task);
    return true;
}

bool TaskStore::updateTaskFields(
    const QString &listId, const QString &taskId, const QVariantMap &changes)
{
    TaskListDetailViewModel *model = detailViewModel(listId);
    return model && model->updateTaskFields(taskId, changes);
}

bool TaskStore::saveEditedTask(const QVariant &value)
{
    const std::optional<TaskItem> edited = TaskItemGadget::fromVariant(value);
    return edited && updateTask(*edited);
}

bool TaskStore::deleteTask(const QUuid &listId, const QUuid &taskId)
{
    TaskListDetailViewModel *model = detailViewModel(listId);
    // This is a copy, so it stays valid while the model removes its own entry.
    const std::optional<TaskItem> held = model ? model->taskItem(taskId) : std::nullopt;
    if (!held)
        return false;
    model->deleteTaskItem(*held);
    return true;
}

bool TaskStore::deleteTask(const QString &listId, const QString &taskId)
{
    const std::optional<QUuid> list = parsedId(listId);
    const std::optional<QUuid> taskUuid = parsedId(taskId);
    return list && taskUuid && deleteTask(*list, *taskUuid);
}

// Anything but completed becomes completed, so a blocked task toggled twice ends as pending, not
// blocked. The properties are synced on the copy before updateTask, so the status and its property
// reach the model together.
bool TaskStore::toggleTaskStatus(const QUuid &listId, const QUuid &taskId)
{
    std::optional<TaskItem> held = task(listId, taskId);
    if (!held)
        return false;
    held->status
        = held->status == TaskStatus::completed ? TaskStatus::pending : TaskStatus::completed;
    held->syncTaskFieldsToProperties();
    return updateTask(*held);
}

bool TaskStore::toggleTaskStatus(const QString &listId, const QString &taskId)
{
    const std::optional<QUuid> list = parsedId(listId);
    const std::optional<QUuid> taskUuid = parsedId(taskId);
    return list && taskUuid && toggleTaskStatus(*list, *taskUuid);
}
