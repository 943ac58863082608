#include "Features/TaskLists/TaskListDetailCache.h"

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"

#include <QQmlEngine>

TaskListDetailCache::TaskListDetailCache(QObject *parent) : QObject(parent)
{ }

void TaskListDetailCache::setViewModel(TaskListsViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    m_viewModel = viewModel;
    Q_EMIT viewModelChanged();
}

TaskListDetailViewModel *TaskListDetailCache::viewModelFor(const QString &listId)
{
    const std::optional<QUuid> id = uuidFromText(QStringView(listId));
    if (!id)
        return nullptr;
    if (TaskListDetailViewModel *cached = m_entries.value(*id))
        return cached;
    const std::optional<TaskList> list = m_viewModel ? m_viewModel->taskList(*id) : std::nullopt;
    if (!list)
        return nullptr;
    auto *created = new TaskListDetailViewModel(*list, this);
    QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
    m_entries.insert(*id, created);
    Q_EMIT countChanged();
    return created;
}

bool TaskListDetailCache::contains(const QString &listId) const
{
    const std::optional<QUuid> id = uuidFromText(QStringView(listId));
    return id && m_entries.contains(*id);
}

void TaskListDetailCache::prepare(const QStringList &listIds)
{
    for (const QString &id : listIds)
        viewModelFor(id);
}

void TaskListDetailCache::retainOnly(const QStringList &listIds)
{
    QSet<QUuid> keep;
    for (const QString &text : listIds) {
        if (const std::optional<QUuid> id = uuidFromText(QStringView(text)))
            keep.insert(*id);
    }
    bool changed = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (keep.contains(it.key())) {
            ++it;
            continue;
        }
        // Views may still hold it for the rest of this event.
        it.value()->deleteLater();
        it = m_entries.erase(it);
        changed = true;
    }
    if (changed)
        Q_EMIT countChanged();
}
