/*
 * Keeps the user's place in the task-list tree and turns it into maps and string lists for QML.
 * Two separate positions are held: a root id with its stored path for the standard view, and a
 * path of ids for the nested view. Positions are held as ids, and the getters look the lists up in
 * the view model on each read, so an edited list shows without moving the position. Actions change
 * a position and emit changed(), the signal behind every property but viewModel, and QML then
 * reads the getters again.
 */
#include "Features/EdgeToggle/SidebarTaskListNavigator.h"

#include "Features/EdgeToggle/SidebarSettings.h"
#include "Features/TaskLists/TaskListGadget.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/JSONCoding.h"


#include <algorithm>

namespace {

// Empty text means no id and is answered before any parsing. The actions that take an id do
// nothing when this gives none.
std::optional<QUuid> idFrom(const QString &text)
{
    return text.isEmpty() ? std::nullopt : uuidFromText(QStringView(text));
}

QStringList texts(const QList<QUuid> &ids)
{
    QStringList result;
    for (const QUuid &id : ids)
        result << uuidText(id);
    return result;
}

// The pointer leads into `lists` itself, so it holds only while that list lives unchanged. Callers
// keep a named list for as long as they use it.
const TaskList *findIn(const QList<TaskList> &lists, const QUuid &id)
{
    const auto it = std::find_if(
        lists.cbegin(), lists.cend(), [&id](const TaskList &list) { return list.id == id; });
    return it == lists.cend() ? nullptr : &*it;
}

} // namespace

SidebarTaskListNavigator::SidebarTaskListNavigator(QObject *parent) : QObject(parent)
{
    // The chosen presentation is stored in the settings, not here, so a change made elsewhere must
    // reach QML through the same signal.
    connect(&SidebarSettings::shared(), &SidebarSettings::valuesChanged, this,
        &SidebarTaskListNavigator::changed);
}

QList<TaskList> SidebarTaskListNavigator::childLists(
    const QList<TaskList> &lists, const QUuid &parentId)
{
    QList<TaskList> children;
    for (const TaskList &list : lists) {
        // parentListId is optional, and an empty optional equals no id, so a top-level list never
        // matches here. Only direct children do; grandchildren name another parent.
        if (list.parentListId == parentId)
            children << list;
    }
    // Stable, so lists with orders 2, 1, 1 come out as the second, the third, then the first.
    std::stable_sort(children.begin(), children.end(),
        [](const TaskList &a, const TaskList &b) { return a.sortOrder < b.sortOrder; });
    return children;
}

QList<TaskList> SidebarTaskListNavigator::listsForStandardView(const QList<TaskList> &lists,
    const QList<TaskList> &topLevel, const std::optional<QUuid> &rootId)
{
    if (!rootId)
        return topLevel;
    QList<TaskList> result;
    // When no list has the root id, only the lists still naming it as their parent follow, and the
    // result may be empty.
    if (const TaskList *root = findIn(lists, *rootId))
        result << *root;
    result << childLists(lists, *rootId);
    return result;
}

QList<TaskList> SidebarTaskListNavigator::ancestorsOutermostFirst(
    const QList<TaskList> &lists, const QUuid &id)
{
    const TaskList *list = findIn(lists, id);
    if (!list)
        return {};
    // ancestors() stops at the first list it meets twice.
    QList<TaskList> chain = list->ancestors(lists);
    // ancestors() answers nearest first: for C under B under A the chain B, A is turned into A, B.
    std::reverse(chain.begin(), chain.end());
    return chain;
}

QList<QUuid> SidebarTaskListNavigator::navigationPathFor(
    const QList<TaskList> &lists, const QUuid &id)
{
    const TaskList *list = findIn(lists, id);
    if (!list)
        return {};
    QList<QUuid> path;
    // With the same C under B under A, the path comes out as B, A, C.
    for (const TaskList &ancestor : list->ancestors(lists))
        path << ancestor.id;
    path << id;
    return path;
}

void SidebarTaskListNavigator::setViewModel(TaskListsViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    // Cuts every connection from the old model to this object, so its later changes no longer
    // refresh the pane.
    if (m_viewModel)
        disconnect(m_viewModel, nullptr, this, nullptr);
    m_viewModel = viewModel;
    if (m_viewModel)
        connect(m_viewModel, &TaskListsViewModel::taskListsChanged, this,
            &SidebarTaskListNavigator::changed);
    // The derived properties now read from another model, so they are announced as well. The root
    // and the paths stay as they were.
    Q_EMIT viewModelChanged();
    Q_EMIT changed();
}

QList<TaskList> SidebarTaskListNavigator::lists() const
{
    return m_viewModel ? m_viewModel->taskLists() : QList<TaskList>();
}

std::optional<TaskList> SidebarTaskListNavigator::find(const QUuid &id) const
{
    // This local copy keeps alive the list that findIn() points into; the result is copied out
    // before it goes.
    const QList<TaskList> all = lists();
    const TaskList *list = findIn(all, id);
    return list ? std::optional<TaskList>(*list) : std::nullopt;
}

QVariantMap SidebarTaskListNavigator::row(const TaskList &list)
{
    // The fields the pane shows, each as its own type, and the whole list as its QML value; an
    // absent icon or description stays absent, as the pane expects.
    QVariantMap map {
        {QStringLiteral("id"), uuidText(list.id)},
        {QStringLiteral("listId"), uuidText(list.id)},
        {QStringLiteral("name"), list.name},
        {QStringLiteral("color"), list.color},
        {QStringLiteral("sortOrder"), list.sortOrder},
        {QStringLiteral("taskList"), TaskListGadget::toVariant(list)},
    };
    if (list.icon)
        map.insert(QStringLiteral("icon"), *list.icon);
    if (list.description)
        map.insert(QStringLiteral("description"), *list.description);
    // A top-level list has no such key at all, rather than an empty one.
    if (list.parentListId)
        map.insert(QStringLiteral("parentListId"), uuidText(*list.parentListId));
    return map;
}

bool SidebarTaskListNavigator::useNestedView() const
{
    return SidebarSettings::useNestedView();
}

QString SidebarTaskListNavigator::currentRootListId() const
{
    return m_rootId ? uuidText(*m_rootId) : QString();
}

QStringList SidebarTaskListNavigator::navigationPath() const
{
    return texts(m_navigationPath);
}

QStringList SidebarTaskListNavigator::expandedPath() const
{
    return texts(m_expandedPath);
}

QVariantList SidebarTaskListNavigator::standardLists() const
{
    // The filter matters only while no root is set. With a root, that list and its children come
    // from the unfiltered lists().
    const QList<TaskList> topLevel = m_viewModel ? m_viewModel->filteredTaskLists() : QList<TaskList>();
    QVariantList result;
    for (const TaskList &list : listsForStandardView(lists(), topLevel, m_rootId))
        result << row(list);
    return result;
}

QVariantMap SidebarTaskListNavigator::currentRootList() const
{
    if (!m_rootId)
        return {};
    // The root id is kept even when its list has gone; the map is then empty.
    const std::optional<TaskList> list = find(*m_rootId);
    return list ? row(*list) : QVariantMap();
}

QVariantList SidebarTaskListNavigator::rootAncestors() const
{
    QVariantList result;
    if (!m_rootId)
        return result;
    for (const TaskList &list : ancestorsOutermostFirst(lists(), *m_rootId))
        result << row(list);
    return result;
}

QVariantList SidebarTaskListNavigator::nestedBreadcrumb() const
{
    const QList<TaskList> all = lists();
    QVariantList result;
    // An id whose list has gone keeps its entry, with "exists" false and blank texts, so each
    // "position" still matches the index truncatePath() takes. A path of three gives positions 0,
    // 1 and 2, with "isLast" true only at 2.
    for (qsizetype i = 0; i < m_expandedPath.size(); ++i) {
        QVariantMap entry;
        const TaskList *list = findIn(all, m_expandedPath[i]);
        entry.insert(QStringLiteral("position"), int(i));
        entry.insert(QStringLiteral("exists"), list != nullptr);
        entry.insert(QStringLiteral("isLast"), i == m_expandedPath.size() - 1);
        entry.insert(QStringLiteral("name"), list ? list->name : QString());
        entry.insert(QStringLiteral("color"), list ? list->color : QString());
        result << entry;
    }
    return result;
}

QVariantMap SidebarTaskListNavigator::currentList() const
{
    if (m_expandedPath.isEmpty())
        return {};
    const std::optional<TaskList> list = find(m_expandedPath.constLast());
    return list ? row(*list) : QVariantMap();
}

QVariantList SidebarTaskListNavigator::nestedCards() const
{
    QVariantList result;
    // An empty path is the nested view's home, where the cards are the top-level lists.
    if (m_expandedPath.isEmpty()) {
        if (m_viewModel) {
            for (const TaskList &list : m_viewModel->getTopLevelLists())
                result << row(list);
        }
        return result;
    }
    // Once the current list has gone there are no cards, even if other lists still name it as
    // their parent.
    if (!find(m_expandedPath.constLast()))
        return result;
    for (const TaskList &list : childLists(lists(), m_expandedPath.constLast()))
        result << row(list);
    return result;
}

QString SidebarTaskListNavigator::newListParentId() const
{
    if (useNestedView())
        return m_expandedPath.isEmpty() ? QString() : uuidText(m_expandedPath.constLast());
    return currentRootListId();
}

int SidebarTaskListNavigator::childCount(const QString &id) const
{
    const std::optional<QUuid> uuid = idFrom(id);
    return uuid ? int(childLists(lists(), *uuid).size()) : 0;
}

void SidebarTaskListNavigator::setRoot(const std::optional<QUuid> &id)
{
    m_rootId = id;
    // The path is a snapshot taken here and later list changes do not rebuild it. An id that no
    // list has still becomes the root, with an empty path.
    m_navigationPath = id ? navigationPathFor(lists(), *id) : QList<QUuid>();
    Q_EMIT changed();
}

void SidebarTaskListNavigator::navigateToList(const QString &id)
{
    if (const std::optional<QUuid> uuid = idFrom(id))
        setRoot(uuid);
}

void SidebarTaskListNavigator::showAllLists()
{
    setRoot(std::nullopt);
}

void SidebarTaskListNavigator::selectTopLevel(const QString &id)
{
    if (const std::optional<QUuid> uuid = idFrom(id)) {
        m_expandedPath = {*uuid};
        Q_EMIT changed();
    }
}

void SidebarTaskListNavigator::navigateToChild(const QString &id)
{
    if (const std::optional<QUuid> uuid = idFrom(id)) {
        // The id is added as given; that it lies under the last one is up to the caller.
        m_expandedPath << *uuid;
        Q_EMIT changed();
    }
}

void SidebarTaskListNavigator::goHome()
{
    m_expandedPath.clear();
    Q_EMIT changed();
}

void SidebarTaskListNavigator::truncatePath(int position)
{
    if (position < 0 || position >= m_expandedPath.size())
        return;
    // For a path of three, position 0 keeps one id and position 2 keeps them all. Positions
    // outside the path were turned away above.
    m_expandedPath = m_expandedPath.mid(0, position + 1);
    Q_EMIT changed();
}

void SidebarTaskListNavigator::toggleViewMode()
{
    const bool nested = !SidebarSettings::useNestedView();
    // The position is cleared before the new mode is stored, so whatever reacts to the stored
    // change already finds it empty.
    if (nested) {
        m_rootId.reset();
        m_navigationPath.clear();
    } else {
        m_expandedPath.clear();
    }
    SidebarSettings::shared().setUseNestedView(nested);
    Q_EMIT changed();
}
