/*
 * Writes an archived task as a JSON object and reads it back under the same five keys, so a key
 * changed on one side must be changed on the other.
 */
#include "Services/ArchivedTask.h"

#include "Models/JSONCoding.h"

boost::json::value JsonCoding<ArchivedTask>::encode(
    const ArchivedTask &entry, const CodingContext &context)
{
    JsonObjectWriter writer(context, 5);
    writer.add("task", entry.task);
    writer.add("taskListId", entry.taskListId);
    writer.add("taskListName", entry.taskListName);
    writer.add("deletionDate", entry.deletionDate);
    writer.add("deletedBy", entry.deletedBy);
    return writer.take();
}

ArchivedTask JsonCoding<ArchivedTask>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    // Each field is asked for as required, deletedBy included, so the struct's default of user
    // does not stand in for a missing reason.
    const JsonObjectReader reader(value, context);
    ArchivedTask entry;
    entry.task = reader.required<TaskItem>("task");
    entry.taskListId = reader.required<QUuid>("taskListId");
    entry.taskListName = reader.required<QString>("taskListName");
    entry.deletionDate = reader.required<Date>("deletionDate");
    entry.deletedBy = reader.required<ArchivedTask::DeletionSource>("deletedBy");
    return entry;
}
