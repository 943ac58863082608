#pragma once

#include "Models/JSONCoding.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <optional>

// Records cross into QML as the maps of their stored JSON form: the same keys, dates as seconds
// since 2001, ids as upper-case text, property values in their one-key form. One coding for
// files and views means a record a view edits and hands back loses nothing on the way.
namespace RecordVariant {

template<typename T>
QVariantMap toMap(const T &record)
{
    try {
        return QJsonDocument::fromJson(JSONEncoder().encode(record)).object().toVariantMap();
    } catch (const EncodingError &) {
        return {};
    }
}

// None when the map is not a valid record (a missing key, a wrong kind, a non-finite number).
template<typename T>
std::optional<T> fromMap(const QVariantMap &map)
{
    const QJsonObject object = QJsonObject::fromVariantMap(map);
    try {
        return JSONDecoder().decode<T>(QJsonDocument(object).toJson(QJsonDocument::Compact));
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

// The record with the given top-level keys replaced; a null value removes an optional field.
template<typename T>
std::optional<T> merged(const T &record, const QVariantMap &changes)
{
    QVariantMap map = toMap(record);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        if (it.value().isNull())
            map.remove(it.key());
        else
            map.insert(it.key(), it.value());
    }
    return fromMap<T>(map);
}

} // namespace RecordVariant
