/*
 * Keeps a small set of ids in a plain list, with its hash and its JSON forms. Uniqueness rests on
 * insert, through which the initializer list and decoded arrays pass, and equality relies on it.
 * The ids are written in list order and read in array order, so a round trip keeps their sequence.
 */
#include "Models/TaskItemTags.h"

#include "Models/JSONCoding.h"

#include <algorithm>

namespace json = boost::json;

TaskItemTags::TaskItemTags(std::initializer_list<QUuid> ids)
{
    m_ids.reserve(qsizetype(ids.size()));
    for (const QUuid &id : ids)
        insert(id);
}

// A QSet holds no duplicates, so its ids are copied without insert; their order is the set's
// unspecified one.
TaskItemTags::TaskItemTags(const QSet<QUuid> &ids) : m_ids(ids.cbegin(), ids.cend()) { }

TaskItemTags::const_iterator TaskItemTags::insert(const QUuid &id)
{
    const qsizetype at = m_ids.indexOf(id);
    if (at >= 0)
        return m_ids.cbegin() + at;
    m_ids.push_back(id);
    return m_ids.cend() - 1;
}

bool TaskItemTags::remove(const QUuid &id)
{
    return m_ids.removeOne(id);
}

bool TaskItemTags::operator==(const TaskItemTags &other) const
{
    if (m_ids.size() != other.m_ids.size())
        return false;
    if (m_ids == other.m_ids)
        return true;
    // Sizes match and neither side repeats an id, so checking one direction is enough: {a, b}
    // equals {b, a}, while {a, b} against {a, c} fails at b.
    return std::all_of(m_ids.cbegin(), m_ids.cend(),
        [&other](const QUuid &id) { return other.m_ids.contains(id); });
}

size_t qHash(const TaskItemTags &tags, size_t seed)
{
    // Independent of the order, as equality is.
    size_t sum = 0;
    for (const QUuid &id : tags)
        sum += qHash(id, 0);
    return qHash(sum, seed);
}

json::value JsonCoding<TaskItemTags>::encode(const TaskItemTags &tags, const CodingContext &context)
{
    json::array array(context.storage);
    array.reserve(std::size_t(tags.size()));
    for (const QUuid &id : tags)
        array.push_back(JsonCoding<QUuid>::encode(id, context));
    return array;
}

TaskItemTags JsonCoding<TaskItemTags>::decode(const json::value &value, const CodingContext &context)
{
    // Duplicates collapse, as for any set.
    const json::array *array = value.if_array();
    if (!array)
        JsonDetail::throwTypeMismatch("an array", value);
    TaskItemTags tags;
    tags.reserve(qsizetype(array->size()));
    for (std::size_t i = 0; i < array->size(); ++i) {
        try {
            tags.insert(JsonCoding<QUuid>::decode((*array)[i], context));
        } catch (DecodingError &error) {
            // Records the position before rethrowing the same error, so a bad third id carries
            // index 2.
            error.prependIndex(i);
            throw;
        }
    }
    // Collapsed duplicates leave part of the reserved space unused.
    tags.squeeze();
    return tags;
}

void JsonCoding<TaskItemTags>::write(
    JsonTextWriter &writer, const TaskItemTags &tags, const CodingContext &context)
{
    writer.beginArray();
    for (const QUuid &id : tags)
        JsonCoding<QUuid>::write(writer, id, context);
    writer.endArray();
}
