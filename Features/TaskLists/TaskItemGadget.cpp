/*
 * Wraps a task for QML and turns edits coming back from it into a task again. toVariant and
 * fromVariant carry a whole task across, while edited applies a map of named changes to a copy.
 * The getters convert the held task's fields to types QML can read, with ids as text and absent
 * values as empty or invalid ones.
 */
#include "Features/TaskLists/TaskItemGadget.h"

#include "Features/TaskLists/RecordFieldValue.h"

QVariant TaskItemGadget::toVariant(const TaskItem &task)
{
    return QVariant::fromValue(TaskItemGadget(task));
}

std::optional<TaskItem> TaskItemGadget::fromVariant(const QVariant &value)
{
    if (!value.canConvert<TaskItemGadget>())
        return std::nullopt;
    const TaskItemGadget gadget = value.value<TaskItemGadget>();
    // A default-made gadget converts too but holds no real task, so the type check alone is not
    // enough.
    if (!gadget.isValid())
        return std::nullopt;
    return gadget.task();
}

// Applies all the changes or none: the task is taken by value, so a failure midway drops what was
// already assigned. An empty map returns the task unchanged.
std::optional<TaskItem> TaskItemGadget::edited(TaskItem task, const QVariantMap &changes)
{
    using namespace RecordFieldValue;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        // Stays false for a key no branch knows, so one unknown key rejects the whole edit. A map
        // with a good title and a listId gives no task, since listId is not editable here.
        bool ok = false;
        if (key == u"id") {
            const std::optional<QUuid> id = uuidValue(value);
            // The id may be present but must equal the task's own, so an edit meant for another
            // task is refused.
            ok = id && *id == task.id;
        } else if (key == u"title") {
            ok = assignText(task.title, value);
        } else if (key == u"description") {
            ok = assignOptionalText(task.description, value);
        } else if (key == u"dueDate") {
            ok = assignOptionalDate(task.dueDate, value);
        } else if (key == u"priority") {
            ok = assignRawValue(task.priority, value);
        } else if (key == u"status") {
            ok = assignRawValue(task.status, value);
        } else if (key == u"isImportant") {
            ok = assignBool(task.isImportant, value);
        } else if (key == u"position") {
            ok = assignInteger(task.position, value);
        } else if (key == u"tags") {
            ok = assignIdSet(task.tags, value);
        } else if (key == u"childListId") {
            ok = assignOptionalId(task.childListId, value);
        } else if (key == u"childListColorHex") {
            ok = assignOptionalText(task.childListColorHex, value);
        }
        if (!ok)
            return std::nullopt;
    }
    return task;
}

QString TaskItemGadget::id() const
{
    return m_valid ? uuidText(m_task.id) : QString();
}

QString TaskItemGadget::listId() const
{
    return m_valid ? uuidText(m_task.listId) : QString();
}

QVariant TaskItemGadget::description() const
{
    // An invalid variant marks a missing description, which keeps it distinct from one that is
    // present but empty.
    return m_task.description ? QVariant(*m_task.description) : QVariant();
}

QDateTime TaskItemGadget::dueDate() const
{
    return m_task.dueDate ? m_task.dueDate->toDateTime() : QDateTime();
}

QString TaskItemGadget::status() const
{
    return rawValue(m_task.status);
}

QString TaskItemGadget::priority() const
{
    return rawValue(m_task.priority);
}

QStringList TaskItemGadget::tagIds() const
{
    QStringList ids;
    for (const QUuid &tag : m_task.tags)
        ids.append(uuidText(tag));
    // Sorting makes the result independent of the order in which the tags are iterated, so equal
    // tags give equal lists.
    ids.sort();
    return ids;
}

QVariantMap TaskItemGadget::properties() const
{
    QVariantMap shown;
    for (auto it = m_task.properties.cbegin(); it != m_task.properties.cend(); ++it)
        shown.insert(it.key(), it.value().displayValue());
    return shown;
}

QDateTime TaskItemGadget::createdAt() const
{
    return m_task.createdAt.toDateTime();
}

QDateTime TaskItemGadget::updatedAt() const
{
    return m_task.updatedAt.toDateTime();
}

QString TaskItemGadget::childListId() const
{
    return m_task.childListId ? uuidText(*m_task.childListId) : QString();
}
