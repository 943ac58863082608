#pragma once

#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QList>
#include <QString>

#include <optional>

// What a table row draws for its task, apart from the cells and the status (TaskStatusStyle):
// the priority badge of important tasks, the tag chips and the row's tint.
class TaskRowPresentation
{
public:
    TaskRowPresentation() = delete;

    // Important tasks count one step up (Low and Medium as High, High as Urgent); the badge
    // shows the stored priority when that differs. Empty when there is no badge.
    static QString priorityBadge(const TaskItem &task);

    struct Tags
    {
        QList<TagDefinition> chips; // at most two
        QString overflowText; // "+n" for tags beyond the first two, else empty
    };
    static Tags tags(const TaskItem &task, const TaskList &list);

    // "selected", "hovered", "important" or "" (no tint), first rule that holds.
    static QString backgroundRole(bool isSelected, bool isHovered, bool isImportant);
};
