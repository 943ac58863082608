/*
 * Builds new task lists with their default schema, walks the chain of parent lists, and compares,
 * hashes and converts lists to and from JSON. Decoding sorts the stored members into known fields
 * and a leftover text, and encoding appends that text's members after the known ones. The field
 * set is repeated in the hash, the comparison, the key table, the encoder and the decoder, so a
 * new field has to be added to all five.
 */
#include "Models/TaskList.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"
#include "Models/TaskPriority.h"
#include "Models/TaskStatus.h"
#include "Utilities/Clock.h"
#include "Utilities/ColorHex.h"
#include "Utilities/ColorTheme.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <string_view>

namespace json = boost::json;

namespace {

// The isSystem flag set here is what makes removePropertyDefinition leave these definitions in
// place. The id is new on each call, so two lists never share a definition id.
PropertyDefinition systemDefinition(
    const QString &name, PropertyType type, double width, std::optional<PropertyOptions> options)
{
    PropertyDefinition definition;
    definition.id = QUuid::createUuid();
    definition.name = name;
    definition.type = type;
    definition.options = std::move(options);
    definition.isRequired = false;
    definition.isSystem = true;
    definition.width = width;
    return definition;
}

QColor priorityColor(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::low: return ColorTheme::taskLow();
    case TaskPriority::medium: return ColorTheme::taskMedium();
    case TaskPriority::high: return ColorTheme::taskHigh();
    case TaskPriority::urgent: return ColorTheme::error();
    }
    // Reached just for a value outside the four enumerators. The switch has no default label, so a
    // compiler that warns about unhandled enumerators can point here when a priority is added.
    return ColorTheme::taskMedium();
}

} // namespace

TaskList TaskList::create(const QString &name, const std::optional<QString> &description,
    const std::optional<QString> &icon, const QString &color, qint64 sortOrder,
    const std::optional<QUuid> &parentListId, const std::optional<QUuid> &parentContainerTaskId,
    bool wasNameCustomized)
{
    TaskList list;
    list.id = QUuid::createUuid();
    list.name = name;
    list.description = description;
    list.icon = icon;
    list.color = color;
    list.propertyDefinitions = defaultPropertyDefinitions();
    // Filled by position, so this line depends on the order in which ViewConfiguration takes its
    // values.
    list.viewConfiguration = ViewConfiguration {ViewType::table, {}, {}, 44.0};
    list.sortOrder = sortOrder;
    // The clock is read twice, so the two dates of a new list may differ slightly; equal dates are
    // no reliable sign of an untouched list.
    list.createdAt = Clock::now();
    list.updatedAt = Clock::now();
    list.parentListId = parentListId;
    list.parentContainerTaskId = parentContainerTaskId;
    list.wasNameCustomized = wasNameCustomized;
    list.expandNestedMode = ExpandNestedMode::columns;
    return list;
}

QList<PropertyDefinition> TaskList::defaultPropertyDefinitions()
{
    // Select options take their text from the enum's raw value, such as "In Progress", and a new
    // id each. The third value, which holds the hex colour for priorities, stays empty for
    // statuses.
    PropertyOptions statusOptions;
    statusOptions.selectOptions.emplace();
    for (const TaskStatus status : allCases<TaskStatus>())
        statusOptions.selectOptions->push_back({QUuid::createUuid(), rawValue(status), {}});

    PropertyOptions priorityOptions;
    priorityOptions.selectOptions.emplace();
    for (const TaskPriority priority : allCases<TaskPriority>())
        priorityOptions.selectOptions->push_back(
            {QUuid::createUuid(), rawValue(priority), toHex(priorityColor(priority))});

    return {
        systemDefinition(QStringLiteral("Status"), PropertyType::select, 150, statusOptions),
        systemDefinition(QStringLiteral("Priority"), PropertyType::select, 150, priorityOptions),
        systemDefinition(QStringLiteral("Due Date"), PropertyType::date, 150, std::nullopt),
        systemDefinition(QStringLiteral("Estimated Time"), PropertyType::number, 120, std::nullopt),
    };
}

// Follows parentListId upwards, scanning the lists from the start at each step; if two lists share
// an id, the first one is taken. The result holds copies, so changing them does not touch the
// lists passed in.
QList<TaskList> TaskList::ancestors(const QList<TaskList> &lists) const
{
    QList<TaskList> result;
    // Starting with this list's own id keeps it out of its own ancestors. With A under B, B under
    // C and C under A, the answer for A is B, C; a list that names itself as parent gets an empty
    // answer.
    QSet<QUuid> visited {id};
    std::optional<QUuid> parentId = parentListId;
    while (parentId) {
        const auto parent = std::find_if(lists.cbegin(), lists.cend(),
            [&parentId](const TaskList &list) { return list.id == *parentId; });
        if (parent == lists.cend() || visited.contains(parent->id))
            break;
        visited.insert(parent->id);
        result.push_back(*parent);
        parentId = parent->parentListId;
    }
    return result;
}

void TaskList::removePropertyDefinition(const QUuid &definitionId)
{
    // The system check is part of the match, so passing the id of "Status" removes nothing.
    propertyDefinitions.removeIf([&definitionId](const PropertyDefinition &definition) {
        return definition.id == definitionId && !definition.isSystem;
    });
    updatedAt = Clock::now();
}

// Takes in the same eighteen fields as operator==, which keeps the rule that equal lists hash
// alike. Adding unknownMembers here alone would break it.
size_t qHash(const TaskList &list, size_t seed)
{
    return RecordHasher(seed)
        .add(list.id)
        .add(list.name)
        .add(list.description)
        .add(list.icon)
        .add(list.color)
        .add(list.propertyDefinitions)
        .add(list.tagDefinitions)
        .add(list.viewConfiguration)
        .add(list.sortConfiguration)
        .add(list.filterConfiguration)
        .add(list.sortOrder)
        .add(list.createdAt)
        .add(list.updatedAt)
        .add(list.parentListId)
        .add(list.parentContainerTaskId)
        .add(list.wasNameCustomized)
        .add(list.expandNestedMode)
        .add(list.expandedPath)
        .result();
}

// Two lists that differ just in unknownMembers compare equal, so a change to those members cannot
// be noticed by comparison.
bool TaskList::operator==(const TaskList &other) const
{
    return id == other.id && name == other.name && description == other.description
        && icon == other.icon && color == other.color
        && propertyDefinitions == other.propertyDefinitions
        && tagDefinitions == other.tagDefinitions && viewConfiguration == other.viewConfiguration
        && sortConfiguration == other.sortConfiguration
        && filterConfiguration == other.filterConfiguration && sortOrder == other.sortOrder
        && createdAt == other.createdAt && updatedAt == other.updatedAt
        && parentListId == other.parentListId
        && parentContainerTaskId == other.parentContainerTaskId
        && wasNameCustomized == other.wasNameCustomized
        && expandNestedMode == other.expandNestedMode && expandedPath == other.expandedPath;
}

namespace {

// These must match the keys used by encode and decode. A known key left out of this table would be
// decoded into its field and also kept as unknown, and encode would then add it a second time.
constexpr std::array<std::string_view, 18> listKeys = {"id", "name", "description", "icon",
    "color", "propertyDefinitions", "tagDefinitions", "viewConfiguration", "sortConfiguration",
    "filterConfiguration", "sortOrder", "createdAt", "updatedAt", "parentListId",
    "parentContainerTaskId", "wasNameCustomized", "expandNestedMode", "expandedPath"};

// Joins the members whose keys are not in listKeys. An object with "id", "x":1 and "y":[2] gives
// the text "x":1,"y":[2], without outer braces; when every key is known, the text is empty.
QByteArray unknownListMembers(const json::object &object)
{
    QByteArray kept;
    for (const auto &member : object) {
        const std::string_view key(member.key().data(), member.key().size());
        if (std::find(listKeys.cbegin(), listKeys.cend(), key) != listKeys.cend())
            continue;
        if (!kept.isEmpty())
            kept += ',';
        // Serializing the key adds its quotes and escapes, so a key that itself contains a quote
        // still parses when it is read back.
        kept += QByteArray::fromStdString(json::serialize(member.key()));
        kept += ':';
        kept += QByteArray::fromStdString(json::serialize(member.value()));
    }
    return kept;
}

} // namespace

json::value JsonCoding<TaskList>::encode(const TaskList &list, const CodingContext &context)
{
    // The eighteen known members; kept unknown ones come on top of this count.
    JsonObjectWriter writer(context, 18);
    writer.add("id", list.id);
    writer.add("name", list.name);
    writer.addOptional("description", list.description);
    writer.addOptional("icon", list.icon);
    writer.add("color", list.color);
    writer.add("propertyDefinitions", list.propertyDefinitions);
    writer.add("tagDefinitions", list.tagDefinitions);
    writer.addOptional("viewConfiguration", list.viewConfiguration);
    writer.addOptional("sortConfiguration", list.sortConfiguration);
    writer.addOptional("filterConfiguration", list.filterConfiguration);
    writer.add("sortOrder", list.sortOrder);
    writer.add("createdAt", list.createdAt);
    writer.add("updatedAt", list.updatedAt);
    writer.addOptional("parentListId", list.parentListId);
    writer.addOptional("parentContainerTaskId", list.parentContainerTaskId);
    writer.add("wasNameCustomized", list.wasNameCustomized);
    writer.add("expandNestedMode", list.expandNestedMode);
    writer.add("expandedPath", list.expandedPath);
    if (!list.unknownMembers.isEmpty()) {
        // The braces turn the bare pairs back into an object. The kept text therefore has to stay
        // a valid comma-joined list of pairs, with no comma at either end.
        const json::value kept = parseJson('{' + list.unknownMembers + '}', context.storage);
        for (const auto &member : kept.get_object())
            writer.addValue(member.key(), member.value());
    }
    return writer.take();
}

TaskList JsonCoding<TaskList>::decode(const json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    TaskList list;
    list.id = reader.required<QUuid>("id");
    list.name = reader.required<QString>("name");
    list.description = reader.optional<QString>("description");
    list.icon = reader.optional<QString>("icon");
    list.color = reader.required<QString>("color");
    list.propertyDefinitions = reader.required<QList<PropertyDefinition>>("propertyDefinitions");
    list.tagDefinitions = reader.required<QList<TagDefinition>>("tagDefinitions");
    list.viewConfiguration = reader.optional<ViewConfiguration>("viewConfiguration");
    list.sortConfiguration = reader.optional<SortConfiguration>("sortConfiguration");
    list.filterConfiguration = reader.optional<FilterConfiguration>("filterConfiguration");
    // The fallbacks given to valueOr, here and below, equal the default member values in TaskList,
    // so a stored list without these keys reads like a freshly constructed one.
    list.sortOrder = reader.valueOr<qint64>("sortOrder", 0);
    list.createdAt = reader.required<Date>("createdAt");
    list.updatedAt = reader.required<Date>("updatedAt");
    list.parentListId = reader.optional<QUuid>("parentListId");
    list.parentContainerTaskId = reader.optional<QUuid>("parentContainerTaskId");
    list.wasNameCustomized = reader.valueOr("wasNameCustomized", false);
    list.expandNestedMode = reader.valueOr("expandNestedMode", ExpandNestedMode::columns);
    list.expandedPath = reader.valueOr("expandedPath", QList<QUuid>());
    // Works on the whole stored object, independently of which fields were read above; listKeys
    // alone decides what counts as unknown.
    list.unknownMembers = unknownListMembers(reader.object());
    return list;
}
