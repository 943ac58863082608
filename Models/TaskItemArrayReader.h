#pragma once

#include "Models/TaskItem.h"

#include <QList>

#include <optional>
#include <string_view>

// Reads a task file (a JSON array of tasks) straight from its text into tasks, without building
// a JSON tree first: the parser's events fill the records as they come. It takes the form this
// program writes (every member known, no nulls, property values in their one-key form, dates as
// numbers); for anything else it answers none, and the caller reads the text through the tree,
// which gives the same tasks for the same text and the detailed error when there is one.
class TaskItemArrayReader
{
public:
    static std::optional<QList<TaskItem>> read(std::string_view text);
};
