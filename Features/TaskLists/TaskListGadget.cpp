#include "Features/TaskLists/TaskListGadget.h"

QVariant TaskListGadget::toVariant(const TaskList &list)
{
    return QVariant::fromValue(TaskListGadget(list));
}

std::optional<TaskList> TaskListGadget::fromVariant(const QVariant &value)
{
    if (!value.canConvert<TaskListGadget>())
        return std::nullopt;
    const TaskListGadget gadget = value.value<TaskListGadget>();
    if (!gadget.isValid())
        return std::nullopt;
    return gadget.list();
}

QVariantMap TaskListGadget::definitionMap(const PropertyDefinition &definition)
{
    return {
        {QStringLiteral("id"), uuidText(definition.id)},
        {QStringLiteral("name"), definition.name},
        {QStringLiteral("typeName"), rawValue(definition.type)},
        {QStringLiteral("icon"), icon(definition.type)},
        {QStringLiteral("width"), definition.width},
        {QStringLiteral("isSystem"), definition.isSystem},
    };
}

const PropertyDefinition *TaskListGadget::definition(const QString &definitionId) const
{
    const auto id = uuidFromText(QStringView(definitionId));
    if (!id)
        return nullptr;
    for (const PropertyDefinition &definition : m_list.propertyDefinitions) {
        if (definition.id == *id)
            return &definition;
    }
    return nullptr;
}

QString TaskListGadget::id() const
{
    return m_valid ? uuidText(m_list.id) : QString();
}

QVariantList TaskListGadget::propertyDefinitions() const
{
    QVariantList definitions;
    for (const PropertyDefinition &definition : m_list.propertyDefinitions)
        definitions.append(definitionMap(definition));
    return definitions;
}

QVariantList TaskListGadget::tagDefinitions() const
{
    QVariantList tags;
    for (const TagDefinition &tag : m_list.tagDefinitions) {
        tags.append(QVariantMap {
            {QStringLiteral("id"), uuidText(tag.id)},
            {QStringLiteral("name"), tag.name},
            {QStringLiteral("color"), tag.color},
        });
    }
    return tags;
}
