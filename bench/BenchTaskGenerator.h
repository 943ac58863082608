/*
 * Builds a list of tasks in memory, drawing texts, dates and choices from one seeded generator.
 * The draws happen in a fixed order, so adding or moving one changes the values that follow it.
 * Task and tag ids come from createUuid() instead and differ between runs.
 */
#pragma once

// The task file the benchmarks work on: tasks of one list, each with a description, three tags,
// a due date and the four system properties, from a fixed seed so runs compare.

#include "Models/TaskItem.h"

#include <QRandomGenerator>

inline QList<TaskItem> generateTasks(const QUuid &listId, int count)
{
    QRandomGenerator random(20240115);
    QList<QUuid> tagPool;
    for (int i = 0; i < 12; ++i)
        tagPool.push_back(QUuid::createUuid());
    const QString filler = QStringLiteral(
        "Follow up with the team about the quarterly planning notes and collect the open "
        "questions before the review; keep the summary short and link the documents. ");

    QList<TaskItem> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        TaskItem task;
        task.id = QUuid::createUuid();
        task.listId = listId;
        task.title = QStringLiteral("Task %1: weekly report").arg(i);
        // Cuts the text to between 60 and 119 characters; the filler is longer than that, so
        // lengths really vary.
        task.description = filler.left(60 + int(random.bounded(60)));
        task.dueDate
            = Date::fromTimeIntervalSinceReferenceDate(750000000.0 + random.bounded(10000000.0));
        task.priority = TaskPriority(random.bounded(4));
        task.status = TaskStatus(random.bounded(5));
        task.isImportant = random.bounded(2) == 1;
        // The draws are independent, so the same tag can come up more than once for a task.
        for (int t = 0; t < 3; ++t)
            task.tags.insert(tagPool[random.bounded(tagPool.size())]);
        task.position = i;
        task.createdAt
            = Date::fromTimeIntervalSinceReferenceDate(740000000.0 + random.bounded(1000000.0));
        // Counted from createdAt, so an update never precedes the creation.
        task.updatedAt = task.createdAt.addingTimeInterval(random.bounded(100000.0));
        task.syncTaskFieldsToProperties();
        // Half-hour steps from 0 to 7.5: a draw of 5 gives 2.5.
        task.properties.insert(QStringLiteral("Estimated Time"),
            PropertyValue::number(double(random.bounded(16)) / 2.0));
        tasks.push_back(std::move(task));
    }
    return tasks;
}
