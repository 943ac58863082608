/*
 * Keeps the set of list ids one presentation has asked for, while the view models themselves come
 * from the task store on every request. The count follows the set and is announced only when the
 * set changes.
 */
#include "Features/TaskLists/TaskListDetailCache.h"

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Features/TaskLists/TaskStore.h"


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
    if (!m_viewModel)
        return nullptr;
    TaskListDetailViewModel *model = m_viewModel->taskStore()->detailViewModel(*id);
    // A null model is not recorded, so an unknown id leaves the count alone, and asking for a list
    // again announces nothing.
    if (model && !m_entries.contains(*id)) {
        m_entries.insert(*id);
        Q_EMIT countChanged();
    }
    return model;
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
    // Unreadable ids are skipped, so a list of nothing but those, like an empty one, drops every
    // entry.
    QSet<QUuid> keep;
    for (const QString &text : listIds) {
        if (const std::optional<QUuid> id = uuidFromText(QStringView(text)))
            keep.insert(*id);
    }
    bool changed = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (keep.contains(*it)) {
            ++it;
            continue;
        }
        it = m_entries.erase(it);
        changed = true;
    }
    // One signal covers the whole pass, however many entries went.
    if (changed)
        Q_EMIT countChanged();
}
