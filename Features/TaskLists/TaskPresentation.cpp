/*
 * Unwraps the task variant, reduces each definition map to its name and lets PropertyChips build
 * the texts; a variant that yields no task gives an empty list.
 */
#include "Features/TaskLists/TaskPresentation.h"

#include "Features/TaskLists/PropertyChips.h"
#include "Features/TaskLists/TaskItemGadget.h"

#include <QVariantMap>

TaskPresentation::TaskPresentation(QObject *parent) : QObject(parent)
{ }

QStringList TaskPresentation::chipTexts(const QVariantList &definitions, const QVariant &task) const
{
    const std::optional<TaskItem> item = TaskItemGadget::fromVariant(task);
    if (!item)
        return {};
    QStringList names;
    // A map without a "name" still adds an entry, an empty string.
    for (const QVariant &definition : definitions)
        names.append(definition.toMap().value(QStringLiteral("name")).toString());
    return PropertyChips::chipTexts(names, *item);
}
