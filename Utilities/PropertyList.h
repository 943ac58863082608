#pragma once

#include <QHash>
#include <QString>

// Reads the plain XML property lists we keep beside the program (Secrets.plist): a top-level
// <dict> whose <string> values are returned by key. Values of any other kind are skipped, and
// a file that is missing or not such a dictionary gives nothing, never an error.
class PropertyList
{
public:
    static QHash<QString, QString> readStringDictionary(const QString &path);
    static QHash<QString, QString> parseStringDictionary(const QByteArray &xml);
};
