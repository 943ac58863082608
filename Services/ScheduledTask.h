#pragma once

#include "Models/TaskItem.h"
#include "Models/TaskList.h"
#include "Utilities/Date.h"

#include <QUuid>

// One task's stretch inside a task block: the task as its list holds it, the block's list, and
// the block the stretch belongs to. `blockId` is made afresh for each run of the packing, so two
// runs never yield equal entries.
struct ScheduledTask
{
    TaskItem task;
    TaskList taskList;
    Date startTime;
    Date endTime;
    QUuid blockId;

    bool operator==(const ScheduledTask &) const = default;
};
