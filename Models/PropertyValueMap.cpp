#include "Models/PropertyValueMap.h"

#include "Models/JSONCoding.h"
#include "Models/RecordHasher.h"

#include <QStringEncoder>

namespace json = boost::json;

PropertyValueMap::PropertyValueMap(
    std::initializer_list<std::pair<QString, PropertyValue>> entries)
{
    m_entries.reserve(qsizetype(entries.size()));
    for (const auto &[key, value] : entries)
        insert(key, value);
}

PropertyValueMap::PropertyValueMap(const QHash<QString, PropertyValue> &values)
{
    m_entries.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_entries.push_back({it.key(), it.value()});
}

qsizetype PropertyValueMap::indexOf(const QString &key) const
{
    const Entry *entries = m_entries.constData();
    for (qsizetype i = 0, n = m_entries.size(); i < n; ++i) {
        if (entries[i].key == key)
            return i;
    }
    return -1;
}

PropertyValueMap::iterator PropertyValueMap::insert(const QString &key, const PropertyValue &value)
{
    const qsizetype at = indexOf(key);
    if (at >= 0) {
        m_entries[at].value = value;
        return iterator(m_entries.data() + at);
    }
    m_entries.push_back({key, value});
    return iterator(m_entries.data() + m_entries.size() - 1);
}

qsizetype PropertyValueMap::remove(const QString &key)
{
    const qsizetype at = indexOf(key);
    if (at < 0)
        return 0;
    m_entries.removeAt(at);
    return 1;
}

PropertyValue PropertyValueMap::take(const QString &key)
{
    const qsizetype at = indexOf(key);
    if (at < 0)
        return {};
    return m_entries.takeAt(at).value;
}

PropertyValue PropertyValueMap::value(const QString &key) const
{
    const qsizetype at = indexOf(key);
    return at >= 0 ? m_entries[at].value : PropertyValue();
}

PropertyValue PropertyValueMap::value(const QString &key, const PropertyValue &fallback) const
{
    const qsizetype at = indexOf(key);
    return at >= 0 ? m_entries[at].value : fallback;
}

const PropertyValue *PropertyValueMap::ifValue(const QString &key) const
{
    const qsizetype at = indexOf(key);
    return at >= 0 ? &m_entries.constData()[at].value : nullptr;
}

PropertyValue &PropertyValueMap::operator[](const QString &key)
{
    qsizetype at = indexOf(key);
    if (at < 0) {
        m_entries.push_back({key, PropertyValue()});
        at = m_entries.size() - 1;
    }
    return m_entries[at].value;
}

QStringList PropertyValueMap::keys() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.push_back(entry.key);
    return result;
}

QList<PropertyValue> PropertyValueMap::values() const
{
    QList<PropertyValue> result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.push_back(entry.value);
    return result;
}

const QByteArray *PropertyValueMap::storedForm(
    const QString &key, const PropertyValue &value, const CodingContext &context) const
{
    for (const StoredForm &form : m_storedForms) {
        if (form.key == key) {
            const bool same = form.value == value && form.dateStrategy == int(context.dateStrategy);
            return same ? &form.json : nullptr;
        }
    }
    return nullptr;
}

PropertyValueMap::const_iterator PropertyValueMap::constFind(const QString &key) const
{
    const qsizetype at = indexOf(key);
    return at >= 0 ? const_iterator(m_entries.constData() + at) : cend();
}

PropertyValueMap::iterator PropertyValueMap::find(const QString &key)
{
    const qsizetype at = indexOf(key);
    return at >= 0 ? iterator(m_entries.data() + at) : end();
}

QHash<QString, PropertyValue> PropertyValueMap::toHash() const
{
    QHash<QString, PropertyValue> result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.insert(entry.key, entry.value);
    return result;
}

bool PropertyValueMap::operator==(const PropertyValueMap &other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry &mine = m_entries[i];
        // Mostly in the same order: try the same place first.
        const Entry *theirs = i < other.m_entries.size() && other.m_entries[i].key == mine.key
            ? &other.m_entries[i]
            : nullptr;
        if (!theirs) {
            const qsizetype at = other.indexOf(mine.key);
            if (at < 0)
                return false;
            theirs = &other.m_entries[at];
        }
        if (!(theirs->value == mine.value))
            return false;
    }
    return true;
}

size_t qHash(const PropertyValueMap &values, size_t seed)
{
    // Independent of the order, as equality is.
    size_t sum = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        RecordHasher entry(0);
        entry.add(it.key()).add(it.value());
        sum += entry.result();
    }
    return qHash(sum, seed);
}

namespace {

// The form this program writes: one case key holding an object with "_0" alone.
bool isOneKeyForm(const json::value &value)
{
    const json::object *outer = value.if_object();
    if (!outer || outer->size() != 1)
        return false;
    const json::object *inner = outer->begin()->value().if_object();
    return inner && inner->size() == 1;
}

} // namespace

json::value JsonCoding<PropertyValueMap>::encode(
    const PropertyValueMap &values, const CodingContext &context)
{
    json::object object(context.storage);
    object.reserve(std::size_t(values.size()));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The same conversion as every other string (U+FFFD for a lone surrogate).
        const QByteArray key = QStringEncoder(QStringEncoder::Utf8).encode(it.key());
        const std::string_view name(key.constData(), std::size_t(key.size()));
        if (const QByteArray *stored = values.storedForm(it.key(), it.value(), context))
            object.insert_or_assign(name, parseJson(*stored, context.storage));
        else
            object.insert_or_assign(name, JsonCoding<PropertyValue>::encode(it.value(), context));
    }
    return object;
}

PropertyValueMap JsonCoding<PropertyValueMap>::decode(
    const json::value &value, const CodingContext &context)
{
    const json::object *object = value.if_object();
    if (!object)
        JsonDetail::throwTypeMismatch("an object", value);
    PropertyValueMap result;
    result.reserve(qsizetype(object->size()));
    for (const auto &entry : *object) {
        try {
            // The parsed object holds each key once, so no entry needs the duplicate check.
            result.m_entries.push_back({JsonDetail::sharedShortText(entry.key()),
                JsonCoding<PropertyValue>::decode(entry.value(), context)});
            if (!isOneKeyForm(entry.value())) {
                const PropertyValueMap::Entry &read = result.m_entries.back();
                result.m_storedForms.push_back({read.key, read.value,
                    QByteArray::fromStdString(json::serialize(entry.value())),
                    int(context.dateStrategy)});
            }
        } catch (DecodingError &error) {
            error.prependKey(entry.key());
            throw;
        }
    }
    return result;
}

void JsonCoding<PropertyValueMap>::write(
    JsonTextWriter &writer, const PropertyValueMap &values, const CodingContext &context)
{
    // Keys are unique in the map, so no key needs the tree's duplicate check.
    writer.beginObject();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        writer.key(QStringView(it.key()));
        if (const QByteArray *stored = values.storedForm(it.key(), it.value(), context))
            writer.value(parseJson(*stored));
        else
            JsonCoding<PropertyValue>::write(writer, it.value(), context);
    }
    writer.endObject();
}
