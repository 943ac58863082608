#include "Utilities/PropertyList.h"

#include <QFile>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QHash<QString, QString> PropertyList::readStringDictionary(const QString &path)
{
    // Only a regular file: a FIFO or a device in its place would hold the reader up for ever.
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return {};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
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
