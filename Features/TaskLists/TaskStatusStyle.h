#pragma once

#include "Models/TaskItem.h"

#include <QColor>
#include <QString>

// How a task's status looks, for every view that shows one: the symbol and its colour. The
// board's rows, the outline's lines, the table's rows and the rows inside calendar task blocks
// all read this one table; where a presentation draws a status its own way (the table's
// blocked triangle, the block rows' filled dot and softer pending grey) the table says so in
// that presentation's column, so no view keeps a list of its own.
class TaskStatusStyle
{
public:
    TaskStatusStyle() = delete;

    enum class Presentation {
        list, // board rows and outline lines
        table, // the task table's rows
        block, // task rows inside a calendar task block
    };

    static QString symbol(TaskStatus status, Presentation presentation = Presentation::list);
    static QColor color(TaskStatus status, Presentation presentation = Presentation::list);
    // A theme colour name ("secondaryText", "info", "success", "warning") for views that bind
    // to the theme by name.
    static QString colorRole(TaskStatus status);

    // The raw-value forms the views hold; an unknown text reads as "Pending".
    static QString symbol(const QString &status, Presentation presentation = Presentation::list);
    static QColor color(const QString &status, Presentation presentation = Presentation::list);
};
