/*
 * Derives each look from its arguments alone and keeps no state, so the functions do not depend on
 * each other or on any order of calls.
 */
#include "Features/TaskLists/TaskRowPresentation.h"

#include <algorithm>

QString TaskRowPresentation::priorityBadge(const TaskItem &task)
{
    if (!task.isImportant)
        return {};
    // Relies on TaskPriority being declared in rising order. A stored high becomes urgent, which
    // differs, so the badge shows high's raw value; an equal result leaves the badge empty.
    const TaskPriority effective
        = task.priority >= TaskPriority::high ? TaskPriority::urgent : TaskPriority::high;
    return effective == task.priority ? QString() : rawValue(task.priority);
}

TaskRowPresentation::Tags TaskRowPresentation::tags(const TaskItem &task, const TaskList &list)
{
    Tags result;
    // A set has no order of its own; sorting the ids keeps the chips from jumping around
    // between redraws.
    QList<QUuid> ids(task.tags.cbegin(), task.tags.cend());
    std::sort(ids.begin(), ids.end(),
        [](const QUuid &a, const QUuid &b) { return uuidText(a) < uuidText(b); });
    for (qsizetype i = 0; i < std::min<qsizetype>(2, ids.size()); ++i) {
        const auto tag = std::find_if(list.tagDefinitions.cbegin(), list.tagDefinitions.cend(),
            [&](const TagDefinition &definition) { return definition.id == ids[i]; });
        if (tag != list.tagDefinitions.cend())
            result.chips.append(*tag);
    }
    // Counts ids, not chips: with five tags of which only the first in sorted order lacks a
    // definition in the list, one chip is drawn and the text is "+3".
    if (ids.size() > 2)
        result.overflowText = QStringLiteral("+%1").arg(ids.size() - 2);
    return result;
}

QString TaskRowPresentation::backgroundRole(bool isSelected, bool isHovered, bool isImportant)
{
    if (isSelected)
        return QStringLiteral("selected");
    if (isHovered)
        return QStringLiteral("hovered");
    if (isImportant)
        return QStringLiteral("important");
    return {};
}
