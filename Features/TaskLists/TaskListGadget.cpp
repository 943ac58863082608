/*
 * Converts task lists and their schema between stored records and the values QML can hold.
 * toVariant wraps a whole record in a gadget and fromVariant unwraps it, so a list makes the round
 * trip intact. Changes from a view arrive as maps instead: edited and definitionFromMap walk the
 * keys, hand each value to a RecordFieldValue helper for its type, and give nothing back if one
 * key or value is refused. The getters turn ids and enums into text and build the schema maps
 * afresh on each call.
 */
#include "Features/TaskLists/TaskListGadget.h"

#include "Features/TaskLists/RecordFieldValue.h"

QVariant TaskListGadget::toVariant(const TaskList &list)
{
    return QVariant::fromValue(TaskListGadget(list));
}

// An absent list becomes a default gadget whose isValid is false, so a view gets the same type
// either way and tests isValid instead of null.
QVariant TaskListGadget::toVariant(const std::optional<TaskList> &list)
{
    return list ? toVariant(*list) : QVariant::fromValue(TaskListGadget());
}

QVariantList TaskListGadget::toVariantList(const QList<TaskList> &lists)
{
    QVariantList result;
    result.reserve(lists.size());
    for (const TaskList &list : lists)
        result.append(toVariant(list));
    return result;
}

// Refuses two things: a value that cannot become a gadget, and a gadget that was default-made and
// so stands for no list. Callers never receive a blank record as if it were real.
std::optional<TaskList> TaskListGadget::fromVariant(const QVariant &value)
{
    if (!value.canConvert<TaskListGadget>())
        return std::nullopt;
    const TaskListGadget gadget = value.value<TaskListGadget>();
    if (!gadget.isValid())
        return std::nullopt;
    return gadget.list();
}

// The raw type leaves under "typeName", while definitionFromMap reads "type" and refuses keys it
// does not know. A map made here is therefore for display and cannot be handed back unchanged.
QVariantMap TaskListGadget::definitionMap(const PropertyDefinition &definition)
{
    // The leading :: on icon picks the free function for a property type; without it the name
    // would find this class's own icon() getter.
    return {
        {QStringLiteral("id"), uuidText(definition.id)},
        {QStringLiteral("name"), definition.name},
        {QStringLiteral("typeName"), rawValue(definition.type)},
        {QStringLiteral("icon"), ::icon(definition.type)},
        {QStringLiteral("width"), definition.width},
        {QStringLiteral("isSystem"), definition.isSystem},
    };
}

// Works on its own copy of the list, so when a later key is refused the changes already made are
// dropped with the copy and the caller's list is untouched.
std::optional<TaskList> TaskListGadget::edited(TaskList list, const QVariantMap &changes)
{
    using namespace RecordFieldValue;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        // Starts false so that a key matching no branch ends in refusal rather than being skipped
        // in silence.
        bool ok = false;
        if (key == u"id") {
            const std::optional<QUuid> id = uuidValue(value);
            // An id can only confirm which list is meant; it never changes the list's id.
            ok = id && *id == list.id;
        } else if (key == u"name") {
            ok = assignText(list.name, value);
        } else if (key == u"description") {
            ok = assignOptionalText(list.description, value);
        } else if (key == u"icon") {
            ok = assignOptionalText(list.icon, value);
        } else if (key == u"color") {
            ok = assignText(list.color, value);
        } else if (key == u"sortOrder") {
            ok = assignInteger(list.sortOrder, value);
        } else if (key == u"parentListId") {
            ok = assignOptionalId(list.parentListId, value);
        } else if (key == u"parentContainerTaskId") {
            ok = assignOptionalId(list.parentContainerTaskId, value);
        } else if (key == u"wasNameCustomized") {
            ok = assignBool(list.wasNameCustomized, value);
        } else if (key == u"expandNestedMode") {
            ok = assignRawValue(list.expandNestedMode, value);
        }
        if (!ok)
            return std::nullopt;
    }
    return list;
}

std::optional<PropertyDefinition> TaskListGadget::definitionFromMap(const QVariantMap &map)
{
    using namespace RecordFieldValue;
    PropertyDefinition definition;
    // A fresh id stands unless the map brings its own. An "id" that is present but unreadable
    // fails the whole map instead of falling back to this one.
    definition.id = QUuid::createUuid();
    if (!map.contains(QStringLiteral("name")) || !map.contains(QStringLiteral("type")))
        return std::nullopt;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        bool ok = false;
        if (key == u"id") {
            const std::optional<QUuid> id = uuidValue(value);
            ok = id.has_value();
            if (ok)
                definition.id = *id;
        } else if (key == u"name") {
            ok = assignText(definition.name, value);
        } else if (key == u"type") {
            ok = assignRawValue(definition.type, value);
        } else if (key == u"isRequired") {
            ok = assignBool(definition.isRequired, value);
        } else if (key == u"isSystem") {
            ok = assignBool(definition.isSystem, value);
        } else if (key == u"width") {
            // NaN and infinity count as numbers but are refused here, since no layout can use them
            // as a width.
            ok = isNumber(value) && std::isfinite(value.toDouble());
            if (ok)
                definition.width = value.toDouble();
        }
        if (!ok)
            return std::nullopt;
    }
    return definition;
}

// The pointer leads into this gadget's own record. It must not outlive the gadget, which matters
// when the gadget is a temporary taken from a variant.
const PropertyDefinition *TaskListGadget::definition(const QString &definitionId) const
{
    const auto id = uuidFromText(QStringView(definitionId));
    if (!id)
        return nullptr;
    for (const PropertyDefinition &definition : m_list.propertyDefinitions) {
        if (definition.id == *id)
            return &definition;
    }
    return nullptr;
}

QString TaskListGadget::id() const
{
    // Empty for an invalid gadget, so the id of a default-made record never reaches a view.
    return m_valid ? uuidText(m_list.id) : QString();
}

QString TaskListGadget::parentListId() const
{
    return m_list.parentListId ? uuidText(*m_list.parentListId) : QString();
}

QString TaskListGadget::parentContainerTaskId() const
{
    return m_list.parentContainerTaskId ? uuidText(*m_list.parentContainerTaskId) : QString();
}

QString TaskListGadget::expandNestedMode() const
{
    return rawValue(m_list.expandNestedMode);
}

QVariantList TaskListGadget::propertyDefinitions() const
{
    QVariantList definitions;
    for (const PropertyDefinition &definition : m_list.propertyDefinitions)
        definitions.append(definitionMap(definition));
    return definitions;
}

QVariantList TaskListGadget::tagDefinitions() const
{
    QVariantList tags;
    for (const TagDefinition &tag : m_list.tagDefinitions) {
        tags.append(QVariantMap {
            {QStringLiteral("id"), uuidText(tag.id)},
            {QStringLiteral("name"), tag.name},
            {QStringLiteral("color"), tag.color},
        });
    }
    return tags;
}
