#include "Models/TaskItem.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"
#include "Utilities/Clock.h"

#include <cmath>

namespace json = boost::json;

namespace {

const QString &statusKey()
{
    static const QString key = QStringLiteral("Status");
    return key;
}

const QString &priorityKey()
{
    static const QString key = QStringLiteral("Priority");
    return key;
}

const QString &dueDateKey()
{
    static const QString key = QStringLiteral("Due Date");
    return key;
}

// Tasks from files that predate positions are ordered by creation time in whole seconds.
qint64 positionFromCreation(Date createdAt)
{
    const double seconds = std::trunc(createdAt.timeIntervalSince1970());
    if (!(seconds >= -9223372036854775808.0 && seconds < 9223372036854775808.0))
        throw DecodingError(
            QStringLiteral("createdAt is too far from 1970 to give the task a position"));
    return qint64(seconds);
}

} // namespace

void TaskItem::syncTaskFieldsToProperties()
{
    properties.insert(statusKey(), PropertyValue::select(rawValue(status)));
    properties.insert(priorityKey(), PropertyValue::select(rawValue(priority)));
    if (dueDate)
        properties.insert(dueDateKey(), PropertyValue::date(*dueDate));
    updatedAt = Clock::now();
}

void TaskItem::syncSystemPropertyToTask(const QString &key, const PropertyValue &value)
{
    if (key == statusKey()) {
        if (const QString *text = value.ifSelect()) {
            if (const auto newStatus = fromRawValue<TaskStatus>(*text))
                status = *newStatus;
        }
    } else if (key == priorityKey()) {
        if (const QString *text = value.ifSelect()) {
            if (const auto newPriority = fromRawValue<TaskPriority>(*text))
                priority = *newPriority;
        }
    } else if (key == dueDateKey()) {
        if (const Date *date = value.ifDate())
            dueDate = *date;
    }
}

size_t qHash(const TaskItem &task, size_t seed)
{
    return RecordHasher(seed)
        .add(task.id)
        .add(task.listId)
        .add(task.title)
        .add(task.description)
        .add(task.dueDate)
        .add(task.priority)
        .add(task.status)
        .add(task.isImportant)
        .add(task.tags)
        .add(task.properties)
        .add(task.position)
        .add(task.createdAt)
        .add(task.updatedAt)
        .add(task.childListId)
        .add(task.childListColorHex)
        .result();
}

json::value JsonCoding<TaskItem>::encode(const TaskItem &task, const CodingContext &context)
{
    JsonObjectWriter writer(context, 15);
    writer.add("id", task.id);
    writer.add("listId", task.listId);
    writer.add("title", task.title);
    writer.addOptional("description", task.description);
    writer.addOptional("dueDate", task.dueDate);
    writer.add("priority", task.priority);
    writer.add("status", task.status);
    writer.add("isImportant", task.isImportant);
    writer.add("tags", task.tags);
    writer.add("properties", task.properties);
    writer.add("position", task.position);
    writer.add("createdAt", task.createdAt);
    writer.add("updatedAt", task.updatedAt);
    writer.addOptional("childListId", task.childListId);
    writer.addOptional("childListColorHex", task.childListColorHex);
    return writer.take();
}

void JsonCoding<TaskItem>::write(
    JsonTextWriter &writer, const TaskItem &task, const CodingContext &context)
{
    writer.beginObject();
    writeJsonField(writer, "id", task.id, context);
    writeJsonField(writer, "listId", task.listId, context);
    writeJsonField(writer, "title", task.title, context);
    writeJsonOptionalField(writer, "description", task.description, context);
    writeJsonOptionalField(writer, "dueDate", task.dueDate, context);
    writeJsonField(writer, "priority", task.priority, context);
    writeJsonField(writer, "status", task.status, context);
    writeJsonField(writer, "isImportant", task.isImportant, context);
    writeJsonField(writer, "tags", task.tags, context);
    writeJsonField(writer, "properties", task.properties, context);
    writeJsonField(writer, "position", task.position, context);
    writeJsonField(writer, "createdAt", task.createdAt, context);
    writeJsonField(writer, "updatedAt", task.updatedAt, context);
    writeJsonOptionalField(writer, "childListId", task.childListId, context);
    writeJsonOptionalField(writer, "childListColorHex", task.childListColorHex, context);
    writer.endObject();
}

TaskItem JsonCoding<TaskItem>::decode(const json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    TaskItem task;
    task.id = reader.required<QUuid>("id");
    task.listId = reader.required<QUuid>("listId");
    task.title = reader.required<QString>("title");
    task.description = reader.optional<QString>("description");
    task.dueDate = reader.optional<Date>("dueDate");
    task.priority = reader.valueOr("priority", TaskPriority::medium);
    task.status = reader.valueOr("status", TaskStatus::pending);
    task.isImportant = reader.valueOr("isImportant", false);
    if (const json::value *tags = reader.find("tags"))
        task.tags = reader.decodeAt<QSet<QUuid>>("tags", *tags);
    if (const json::value *properties = reader.find("properties"))
        task.properties = reader.decodeAt<QHash<QString, PropertyValue>>("properties", *properties);
    const std::optional<qint64> position = reader.optional<qint64>("position");
    const std::optional<Date> createdAt = reader.optional<Date>("createdAt");
    if (position) {
        task.position = *position;
    } else {
        try {
            task.position = positionFromCreation(createdAt ? *createdAt : Clock::now());
        } catch (DecodingError &error) {
            error.prependKey("createdAt");
            throw;
        }
    }
    task.createdAt = createdAt ? *createdAt : Clock::now();
    task.updatedAt = reader.valueOr("updatedAt", Clock::now());
    task.childListId = reader.optional<QUuid>("childListId");
    task.childListColorHex = reader.optional<QString>("childListColorHex");
    return task;
}
