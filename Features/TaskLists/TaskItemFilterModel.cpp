/*
 * Decides which of a list model's tasks are shown and in what order. The setters store a criterion
 * and go through filterDidChange, which invalidates the rows; the overrides at the end apply the
 * stored criteria to source rows through the static matches and comparison functions. Shown rows
 * and source rows are different numbers, and task translates from the first to the second.
 */
#include "Features/TaskLists/TaskItemFilterModel.h"

#include "Features/TaskLists/TaskItemGadget.h"
#include "Features/TaskLists/TaskItemListModel.h"

namespace {

bool isCompleted(const TaskItem &task)
{
    return task.status == TaskStatus::completed;
}

// Open urgent work first; importance lifts a task by one step, up to the top for high
// priorities.
int smartRank(const TaskItem &task)
{
    const bool highOrUrgent
        = task.priority == TaskPriority::high || task.priority == TaskPriority::urgent;
    if (task.isImportant)
        return highOrUrgent ? 0 : 1;
    // The rank comes from the enum's numeric value, so renumbering TaskPriority would reorder the
    // rows. A larger value gives a smaller rank, which sorts earlier.
    return 3 - int(task.priority);
}

} // namespace

TaskItemFilterModel::TaskItemFilterModel(QObject *parent) : RecordProxyModel(parent)
{ }

void TaskItemFilterModel::setTaskItems(TaskItemListModel *model)
{
    if (m_taskItems == model)
        return;
    // Stored before setSourceModel, because the overrides read their tasks through this pointer
    // and must see the new model.
    m_taskItems = model;
    setSourceModel(model);
    Q_EMIT sourceModelChanged();
}

void TaskItemFilterModel::filterDidChange()
{
    invalidate();
    Q_EMIT filterChanged();
}

void TaskItemFilterModel::setSearchText(const QString &text)
{
    // An unchanged value stops here, as in the other setters, so assigning it again neither
    // refilters nor emits filterChanged.
    if (m_searchText == text)
        return;
    m_searchText = text;
    filterDidChange();
}

void TaskItemFilterModel::setActiveOnly(bool on)
{
    if (m_activeOnly == on)
        return;
    m_activeOnly = on;
    filterDidChange();
}

void TaskItemFilterModel::setCompletedOnly(bool on)
{
    if (m_completedOnly == on)
        return;
    m_completedOnly = on;
    filterDidChange();
}

void TaskItemFilterModel::setOrdered(bool on)
{
    if (m_ordered == on)
        return;
    m_ordered = on;
    filterDidChange();
}

void TaskItemFilterModel::setSortConfiguration(
    const std::optional<SortConfiguration> &sort, const QList<PropertyDefinition> &definitions)
{
    // Has three states: unset means the smart order, empty means the stored order, and a name
    // means sorting by that property. The sort refers to a property by id while tasks key their
    // values by name, so a renamed property needs another call.
    std::optional<QString> name;
    bool ascending = true;
    if (sort) {
        const auto definition = std::find_if(definitions.cbegin(), definitions.cend(),
            [&](const PropertyDefinition &each) { return each.id == sort->sortBy; });
        // A sort by a property the list no longer has leaves the rows in the stored order.
        name = definition != definitions.cend() ? definition->name : QString();
        ascending = sort->ascending;
    }
    if (name == m_sortName && ascending == m_ascending)
        return;
    m_sortName = name;
    m_ascending = ascending;
    filterDidChange();
}

const TaskItem &TaskItemFilterModel::task(int row) const
{
    return m_taskItems->task(sourceRow(row));
}

QList<TaskItem> TaskItemFilterModel::tasks() const
{
    QList<TaskItem> result;
    result.reserve(count());
    for (int row = 0; row < count(); ++row)
        result.append(task(row));
    return result;
}

int TaskItemFilterModel::indexOfId(const QString &id) const
{
    const std::optional<QUuid> uuid = uuidFromText(QStringView(id));
    return uuid ? indexOf(*uuid) : -1;
}

QVariant TaskItemFilterModel::get(int row) const
{
    // The range is checked here because task does no check of its own.
    if (row < 0 || row >= count() || !m_taskItems)
        return QVariant::fromValue(TaskItemGadget());
    return TaskItemGadget::toVariant(task(row));
}

QUuid TaskItemFilterModel::sourceId(int sourceRow) const
{
    // The argument is already a row of the list model, so it is not translated again.
    return m_taskItems->task(sourceRow).id;
}

bool TaskItemFilterModel::matches(
    const TaskItem &task, const QString &search, bool activeOnly, bool completedOnly)
{
    // A task without a description is searched as if it were empty, so only its title can match.
    if (!search.isEmpty() && !task.title.contains(search, Qt::CaseInsensitive)
        && !task.description.value_or(QString()).contains(search, Qt::CaseInsensitive))
        return false;
    if (activeOnly)
        return task.status != TaskStatus::completed && task.status != TaskStatus::cancelled;
    if (completedOnly)
        return task.status == TaskStatus::completed;
    return true;
}

bool TaskItemFilterModel::acceptsSourceRow(int sourceRow) const
{
    return matches(m_taskItems->task(sourceRow), m_searchText, m_activeOnly, m_completedOnly);
}

bool TaskItemFilterModel::smartLessThan(const TaskItem &a, const TaskItem &b)
{
    // Only completed tasks sink to the end; cancelled ones are ranked among the open ones.
    if (isCompleted(a) != isCompleted(b))
        return !isCompleted(a);
    const int rankA = smartRank(a);
    const int rankB = smartRank(b);
    if (rankA != rankB)
        return rankA < rankB;
    if (a.dueDate && b.dueDate) {
        if (*a.dueDate != *b.dueDate)
            return *a.dueDate < *b.dueDate;
    } else if (a.dueDate || b.dueDate) {
        // Just one of the two has a due date here, and that one goes first. Equal dates, or none
        // on either side, fall through to the creation time.
        return a.dueDate.has_value();
    }
    return a.createdAt < b.createdAt;
}

bool TaskItemFilterModel::propertyLessThan(
    const TaskItem &a, const TaskItem &b, const QString &name, bool ascending)
{
    const auto va = a.properties.constFind(name);
    const auto vb = b.properties.constFind(name);
    const bool hasA = va != a.properties.cend();
    const bool hasB = vb != b.properties.cend();
    if (!hasA && !hasB)
        return false;
    // Reversing the direction also moves the tasks without a value. For 5, none and 2, ascending
    // gives 2, 5, none and descending gives none, 5, 2.
    if (!hasA)
        return !ascending;
    if (!hasB)
        return ascending;
    // Normalizing makes an accented letter equal to its form with a separate combining mark. Equal
    // texts give false in both directions, as a sort comparison requires.
    if (va->ifText() && vb->ifText()) {
        const int order = QString::compare(va->ifText()->normalized(QString::NormalizationForm_C),
            vb->ifText()->normalized(QString::NormalizationForm_C), Qt::CaseSensitive);
        return ascending ? order < 0 : order > 0;
    }
    if (va->ifNumber() && vb->ifNumber())
        return ascending ? *va->ifNumber() < *vb->ifNumber() : *vb->ifNumber() < *va->ifNumber();
    if (va->ifDate() && vb->ifDate())
        return ascending ? *va->ifDate() < *vb->ifDate() : *va->ifDate() > *vb->ifDate();
    if (va->ifBoolean() && vb->ifBoolean())
        return ascending ? (!*va->ifBoolean() && *vb->ifBoolean())
                         : (*va->ifBoolean() && !*vb->ifBoolean());
    return false;
}

bool TaskItemFilterModel::sourceRowLessThan(int left, int right) const
{
    const TaskItem &a = m_taskItems->task(left);
    const TaskItem &b = m_taskItems->task(right);
    if (!m_sortName)
        return smartLessThan(a, b);
    // Calling every pair equal leaves the stored order in place only as long as the base class
    // keeps ties in source order.
    if (m_sortName->isEmpty())
        return false;
    return propertyLessThan(a, b, *m_sortName, m_ascending);
}
