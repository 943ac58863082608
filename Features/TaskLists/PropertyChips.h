#pragma once

#include "Models/PropertyDefinition.h"
#include "Models/TaskItem.h"

#include <QList>
#include <QStringList>

// The read-only chips under a task's title: "Name: value" for each given definition that holds
// a value. A definition named "Important" never gets a chip; the flag has its own star.
class PropertyChips
{
public:
    PropertyChips() = delete;

    static QStringList chipTexts(const QStringList &definitionNames, const TaskItem &task);
    static QStringList chipTexts(
        const QList<PropertyDefinition> &definitions, const TaskItem &task);

    // The definitions a table row shows chips for: those with a value whose display text says
    // something (not empty, not "-").
    static QList<PropertyDefinition> displayedProperties(
        const QList<PropertyDefinition> &definitions, const TaskItem &task);
};
