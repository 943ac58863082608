/*
 * Turns a drop of one list or task onto another into a move on the view model. Both moves parse
 * the two ids, collect the view model's ids in order, ask dropDestination for an index and go on
 * only when it is not negative. No state is kept between drops.
 */
#include "Features/TaskLists/TaskDropDecision.h"

#include "Features/TaskLists/TaskListDetailViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Models/JSONCoding.h"

namespace {

std::optional<QUuid> parsedId(const QString &text)
{
    return uuidFromText(QStringView(text));
}

} // namespace

TaskDropDecision::TaskDropDecision(QObject *parent) : QObject(parent)
{ }

int TaskDropDecision::dropDestination(
    const QList<QUuid> &storedOrder, const QUuid &dragged, const QUuid &target)
{
    const qsizetype from = storedOrder.indexOf(dragged);
    const qsizetype onto = storedOrder.indexOf(target);
    if (from < 0 || onto < 0 || from == onto)
        return -1;
    // The index still counts the dragged item, so a move down needs one more. In A, B, C, D,
    // dropping A on C gives 3, hence B, C, A, D; dropping D on B gives 1, hence A, D, B, C.
    return int(from < onto ? onto + 1 : onto);
}

bool TaskDropDecision::moveListOnto(
    TaskListsViewModel *viewModel, const QString &draggedId, const QString &targetId) const
{
    const std::optional<QUuid> dragged = parsedId(draggedId);
    const std::optional<QUuid> target = parsedId(targetId);
    if (!viewModel || !dragged || !target)
        return false;
    QList<QUuid> order;
    for (const TaskList &list : viewModel->taskLists())
        order << list.id;
    const int destination = dropDestination(order, *dragged, *target);
    if (destination < 0)
        return false;
    // Taken before the move, because success is judged by comparing it with the list model's index
    // afterwards.
    const int before = int(order.indexOf(*dragged));
    viewModel->moveTaskList(*dragged, destination);
    return viewModel->taskListsModel()->indexOf(*dragged) != before;
}

bool TaskDropDecision::moveTaskOnto(
    TaskListDetailViewModel *viewModel, const QString &draggedId, const QString &targetId) const
{
    const std::optional<QUuid> dragged = parsedId(draggedId);
    const std::optional<QUuid> target = parsedId(targetId);
    if (!viewModel || !dragged || !target)
        return false;
    QList<QUuid> order;
    for (const TaskItem &task : viewModel->taskItems())
        order << task.id;
    const int destination = dropDestination(order, *dragged, *target);
    if (destination < 0)
        return false;
    const std::optional<TaskItem> task = viewModel->taskItem(*dragged);
    return task && viewModel->moveTaskItem(*task, destination);
}
