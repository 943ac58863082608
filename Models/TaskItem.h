#pragma once

#include "Models/JSONCodingDeclarations.h"
#include "Models/PropertyValue.h"
#include "Models/PropertyValueMap.h"
#include "Models/TaskItemTags.h"
#include "Models/TaskPriority.h"
#include "Models/TaskStatus.h"
#include "Utilities/Date.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <string_view>

// One task. Status, priority and due date are kept twice: as typed fields, which the logic
// uses, and as entries of `properties` under the system definitions' names, which the property
// columns and chips show and edit. The two sync operations keep them in step.
struct TaskItem
{
    QUuid id;
    QUuid listId;
    QString title;
    std::optional<QString> description;
    std::optional<Date> dueDate;
    TaskPriority priority = TaskPriority::medium;
    TaskStatus status = TaskStatus::pending;
    bool isImportant = false;
    TaskItemTags tags; // TagDefinition ids
    PropertyValueMap properties; // keyed by definition name, not id
    qint64 position = 0;
    Date createdAt;
    Date updatedAt;
    std::optional<QUuid> childListId;
    std::optional<QString> childListColorHex;

    // Members of the stored object that this version does not know (a newer version's, or
    // another program's), as the compact JSON text of "key":value pairs joined by commas. They
    // are written back after the known ones, so a save never drops what a file held. Not part
    // of the task's value: equality and hashing leave them out.
    QByteArray unknownMembers;

    // Writes status, priority and (when set) the due date into `properties` and stamps
    // `updatedAt`.
    void syncTaskFieldsToProperties();
    // Copies one edited system property back to its typed field; values it cannot use are
    // ignored. Leaves `properties` and `updatedAt` alone.
    void syncSystemPropertyToTask(const QString &key, const PropertyValue &value);

    // All fifteen fields, unknownMembers aside.
    bool operator==(const TaskItem &other) const;
};

size_t qHash(const TaskItem &task, size_t seed = 0);

template<>
struct JsonCoding<TaskItem>
{
    static boost::json::value encode(const TaskItem &task, const CodingContext &context);
    static TaskItem decode(const boost::json::value &value, const CodingContext &context);
    // A whole task file read straight from its text; none when it needs the tree (see
    // TaskItemArrayReader).
    static std::optional<QList<TaskItem>> decodeArrayText(
        std::string_view text, const CodingContext &context);
    // The same form as encode, written straight out: task files are written whole.
    static void write(JsonTextWriter &writer, const TaskItem &task, const CodingContext &context);
};
