#pragma once

#include "Models/JSONCoding.h"

#include <QByteArray>
#include <QString>

// Builds malformed variants of a record's JSON for bad-input tables: one key replaced by other
// JSON text, or removed when the replacement is empty. A dotted key ("organizer.email") reaches
// into a nested object.
namespace JsonMutation {

inline QByteArray withKey(const QByteArray &json, const QString &key, const QByteArray &replacement)
{
    boost::json::value root = parseJson(json);
    boost::json::object *object = &root.as_object();
    const QStringList parts = key.split(u'.');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        object = &(*object)[parts[i].toStdString()].as_object();
    const std::string last = parts.last().toStdString();
    if (replacement.isEmpty()) {
        object->erase(last);
        return serializeJson(root, OutputFormatting::compact);
    }
    // Spliced in as text, so literals the parser would not keep as written (1e400) stay so.
    static constexpr char placeholder[] = "\"@@replacement@@\"";
    (*object)[last] = "@@replacement@@";
    return serializeJson(root, OutputFormatting::compact).replace(placeholder, replacement);
}

} // namespace JsonMutation
