#pragma once

#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QList>
#include <QString>

#include <optional>

// What a table row draws for its task, apart from the cells: the status symbol and its colour,
// the priority badge of important tasks, the tag chips and the cells' display text.
class TaskRowPresentation
{
public:
    TaskRowPresentation() = delete;

    static QString statusSymbol(TaskStatus status);
    // A theme colour name: "secondaryText", "info", "success" or "warning".
    static QString statusColorRole(TaskStatus status);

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

    // The text, number and date cells: the value's display text, or "-" without a value.
    static QString cellDisplayText(const std::optional<PropertyValue> &value);
};
