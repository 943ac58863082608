#include "Features/TaskLists/TaskItemGadget.h"

QVariant TaskItemGadget::toVariant(const TaskItem &task)
{
    return QVariant::fromValue(TaskItemGadget(task));
}

std::optional<TaskItem> TaskItemGadget::fromVariant(const QVariant &value)
{
    if (!value.canConvert<TaskItemGadget>())
        return std::nullopt;
    const TaskItemGadget gadget = value.value<TaskItemGadget>();
    if (!gadget.isValid())
        return std::nullopt;
    return gadget.task();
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
    return m_task.description ? QVariant(*m_task.description) : QVariant();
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
    ids.sort();
    return ids;
}
