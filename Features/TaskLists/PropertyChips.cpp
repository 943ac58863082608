/*
 * Picks the properties of a task that become chips and builds their texts. The definitions or
 * names given drive the result: each name is looked up in the task's properties, so chips follow
 * the order given, and a value without a definition gets none.
 */
#include "Features/TaskLists/PropertyChips.h"

namespace {
const QString importantName = QStringLiteral("Important");
}

QStringList PropertyChips::chipTexts(const QStringList &definitionNames, const TaskItem &task)
{
    QStringList texts;
    for (const QString &name : definitionNames) {
        if (name == importantName)
            continue;
        const auto value = task.properties.constFind(name);
        if (value == task.properties.cend())
            continue;
        // The value's own text is not checked here: an empty one still gives a chip such as
        // "Status: ". displayedProperties is the stricter choice, leaving out empty texts and "-".
        texts.append(name + QStringLiteral(": ") + value->displayValue());
    }
    return texts;
}

QStringList PropertyChips::chipTexts(
    const QList<PropertyDefinition> &definitions, const TaskItem &task)
{
    QStringList names;
    for (const PropertyDefinition &definition : definitions)
        names.append(definition.name);
    return chipTexts(names, task);
}

QList<PropertyDefinition> PropertyChips::displayedProperties(
    const QList<PropertyDefinition> &definitions, const TaskItem &task)
{
    QList<PropertyDefinition> shown;
    for (const PropertyDefinition &definition : definitions) {
        if (definition.name == importantName)
            continue;
        const auto value = task.properties.constFind(definition.name);
        if (value == task.properties.cend())
            continue;
        const QString text = value->displayValue();
        if (text.isEmpty() || text == QLatin1String("-"))
            continue;
        shown.append(definition);
    }
    return shown;
}
