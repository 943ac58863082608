/*
 * Keeps a task's typed fields and its system properties in step, and defines its equality, hash
 * and JSON form. There are two ways out, encode for a tree and write for text, and both put
 * members they do not know after the fifteen known ones. There are two ways in: decode works from
 * a parsed tree and fills in defaults, while decodeArrayText hands a whole file to
 * TaskItemArrayReader. A new field has to be added to equality, hash, both writers and both
 * readers, or it is lost on one of these paths.
 */
#include "Models/TaskItem.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"
#include "Models/TaskItemArrayReader.h"
#include "Utilities/Clock.h"

#include <array>
#include <cmath>
#include <string_view>

namespace json = boost::json;

namespace {

// The name is built once, on the first call, and later calls return the same string. The two sync
// operations both go through these functions, so they agree on the property names.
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
    // Truncation goes towards zero: 1700000000.75 gives 1700000000, and -1.5 gives -1.
    const double seconds = std::trunc(createdAt.timeIntervalSince1970());
    // The bounds are -2^63 and 2^63, both exact as doubles. The upper one is excluded because 2^63
    // itself does not fit a qint64, and converting a value that does not fit is undefined. The
    // test is written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(seconds >= -9223372036854775808.0 && seconds < 9223372036854775808.0))
        throw DecodingError(
            QStringLiteral("createdAt is too far from 1970 to give the task a position"));
    return qint64(seconds);
}

} // namespace

void TaskItem::syncTaskFieldsToProperties()
{
    // Stored as the raw text, the form syncSystemPropertyToTask turns back into the enumeration.
    properties.insert(statusKey(), PropertyValue::select(rawValue(status)));
    properties.insert(priorityKey(), PropertyValue::select(rawValue(priority)));
    if (dueDate)
        properties.insert(dueDateKey(), PropertyValue::date(*dueDate));
    updatedAt = Clock::now();
}

// Picks the typed field by the exact property name; any other key changes nothing. A value of
// another kind, or a select text with no matching case, leaves the field as it was.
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

// Written out by hand because a defaulted comparison would take in unknownMembers. Two tasks that
// differ only there are equal.
bool TaskItem::operator==(const TaskItem &other) const
{
    return id == other.id && listId == other.listId && title == other.title
        && description == other.description && dueDate == other.dueDate
        && priority == other.priority && status == other.status
        && isImportant == other.isImportant && tags == other.tags
        && properties == other.properties && position == other.position
        && createdAt == other.createdAt && updatedAt == other.updatedAt
        && childListId == other.childListId && childListColorHex == other.childListColorHex;
}

size_t qHash(const TaskItem &task, size_t seed)
{
    // Must name no field that operator== leaves out, or equal tasks could hash differently. The
    // tags and properties need no fixed order here, while the order of the calls themselves does
    // affect the result.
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
    if (!task.unknownMembers.isEmpty()) {
        // The kept text is a bare list of pairs, so braces make it an object that can be parsed:
        // "x":1,"y":[2] becomes {"x":1,"y":[2]}.
        const json::value kept = parseJson('{' + task.unknownMembers + '}', context.storage);
        for (const auto &member : kept.get_object())
            writer.addValue(member.key(), member.value());
    }
    return writer.take();
}

// Keys, their order and the treatment of optional fields have to stay the same as in encode. Here
// the unknown members need no parsing, since their stored text goes out as it stands.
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
    if (!task.unknownMembers.isEmpty())
        writer.members(std::string_view(
            task.unknownMembers.constData(), std::size_t(task.unknownMembers.size())));
    writer.endObject();
}

namespace {

// The stored keys, in declaration order.
enum TaskKey : int {
    // The values index both taskKeyNames and the slots in decode, so they must run from 0 without
    // gaps and in the order of the names.
    keyId,
    keyListId,
    keyTitle,
    keyDescription,
    keyDueDate,
    keyPriority,
    keyStatus,
    keyIsImportant,
    keyTags,
    keyProperties,
    keyPosition,
    keyCreatedAt,
    keyUpdatedAt,
    keyChildListId,
    keyChildListColorHex,
    // Stays last, so that it equals the number of keys, 15.
    taskKeyCount,
};

constexpr std::array<std::string_view, taskKeyCount> taskKeyNames = {"id", "listId", "title",
    "description", "dueDate", "priority", "status", "isImportant", "tags", "properties",
    "position", "createdAt", "updatedAt", "childListId", "childListColorHex"};

// Returns the key's slot, or -1 for a key that decode has to keep as unknown.
int taskKeyIndex(std::string_view key)
{
    for (int i = 0; i < taskKeyCount; ++i) {
        if (taskKeyNames[std::size_t(i)] == key)
            return i;
    }
    return -1;
}

} // namespace

// First sorts the members into slots, then decodes the slots field by field. The slots point into
// value, which has to outlive the call. An absent and a null member look the same from there on:
// an error for id, listId and title, a default or an empty optional for the others.
TaskItem JsonCoding<TaskItem>::decode(const json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    // One pass over the members: each known one in its slot (null reads as absent), the
    // others kept as they are.
    std::array<const json::value *, taskKeyCount> members {};
    TaskItem task;
    for (const auto &member : reader.object()) {
        const std::string_view key(member.key().data(), member.key().size());
        const int index = taskKeyIndex(key);
        if (index >= 0) {
            members[std::size_t(index)] = member.value().is_null() ? nullptr : &member.value();
            continue;
        }
        if (!task.unknownMembers.isEmpty())
            task.unknownMembers += ',';
        // Serialising the key puts back its quotes and escapes, so the pieces form valid JSON
        // text. A member x with the value null is kept as "x":null.
        task.unknownMembers += QByteArray::fromStdString(json::serialize(member.key()));
        task.unknownMembers += ':';
        task.unknownMembers += QByteArray::fromStdString(json::serialize(member.value()));
    }
    // The result type cannot be deduced from the arguments, which is why the calls below spell out
    // operator() with its type.
    const auto required = [&]<typename T>(TaskKey key) -> T {
        const std::string_view name = taskKeyNames[key];
        if (!members[key]) {
            DecodingError error(QStringLiteral("required key is missing or null"));
            error.prependKey(name);
            throw error;
        }
        return reader.decodeAt<T>(name, *members[key]);
    };
    const auto optional = [&]<typename T>(TaskKey key) -> std::optional<T> {
        if (!members[key])
            return std::nullopt;
        return reader.decodeAt<T>(taskKeyNames[key], *members[key]);
    };
    task.id = required.operator()<QUuid>(keyId);
    task.listId = required.operator()<QUuid>(keyListId);
    task.title = required.operator()<QString>(keyTitle);
    task.description = optional.operator()<QString>(keyDescription);
    task.dueDate = optional.operator()<Date>(keyDueDate);
    // The default stands in only for an absent or null member; a member that is there is decoded.
    task.priority = optional.operator()<TaskPriority>(keyPriority).value_or(TaskPriority::medium);
    task.status = optional.operator()<TaskStatus>(keyStatus).value_or(TaskStatus::pending);
    task.isImportant = optional.operator()<bool>(keyIsImportant).value_or(false);
    if (members[keyTags])
        task.tags = reader.decodeAt<TaskItemTags>("tags", *members[keyTags]);
    if (members[keyProperties])
        task.properties = reader.decodeAt<PropertyValueMap>("properties", *members[keyProperties]);
    // Read ahead of the other dates because a missing position is worked out from createdAt.
    const std::optional<qint64> position = optional.operator()<qint64>(keyPosition);
    const std::optional<Date> createdAt = optional.operator()<Date>(keyCreatedAt);
    if (position) {
        task.position = *position;
    } else {
        try {
            task.position = positionFromCreation(createdAt ? *createdAt : Clock::now());
        } catch (DecodingError &error) {
            // The range error is raised without a key. It is caught by reference and thrown on as
            // the same object, so the key added here reaches the caller.
            error.prependKey("createdAt");
            throw;
        }
    }
    task.createdAt = createdAt ? *createdAt : Clock::now();
    task.updatedAt = optional.operator()<Date>(keyUpdatedAt).value_or(Clock::now());
    task.childListId = optional.operator()<QUuid>(keyChildListId);
    task.childListColorHex = optional.operator()<QString>(keyChildListColorHex);
    return task;
}

std::optional<QList<TaskItem>> JsonCoding<TaskItem>::decodeArrayText(
    std::string_view text, const CodingContext &context)
{
    // The array reader takes every date number as seconds since the reference date. Under any
    // other strategy it would read wrong dates without noticing, so the text is left to the tree.
    if (context.dateStrategy != DateEncodingStrategy::secondsSinceReferenceDate)
        return std::nullopt;
    return TaskItemArrayReader::read(text);
}
