#include "Utilities/PropertyList.h"

#include <QFile>
#include <QXmlStreamReader>

QHash<QString, QString> PropertyList::readStringDictionary(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseStringDictionary(file.readAll());
}

QHash<QString, QString> PropertyList::parseStringDictionary(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // Entities could expand without bound and reach outside the file; a secrets file has
    // no use for them.
    reader.setEntityResolver(nullptr);

    if (!reader.readNextStartElement() || reader.name() != u"plist")
        return {};
    if (!reader.readNextStartElement() || reader.name() != u"dict")
        return {};

    QHash<QString, QString> values;
    QString pendingKey;
    bool hasKey = false;
    while (reader.readNextStartElement()) {
        if (reader.name() == u"key") {
            pendingKey = reader.readElementText();
            hasKey = true;
            continue;
        }
        if (reader.name() == u"string" && hasKey) {
            const QString text = reader.readElementText();
            if (!reader.hasError())
                values.insert(pendingKey, text);
        } else {
            reader.skipCurrentElement();
        }
        hasKey = false;
    }
    if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return {};
    return values;
}
