/*
 * Wraps one StoreFile handle so that a StorageError becomes a false or empty result, and has
 * undecodable content moved aside before it would be lost. read() keeps the identity of what it
 * read, markReadable() passes that identity on once the caller has decoded the bytes, and write()
 * and remove() both go through keepUnreadableAside() first.
 */
#include "Services/Persistence/OfflineStoreFile.h"

#include "Services/Persistence/StorageError.h"
#include "Utilities/Console.h"

#include <QFileInfo>

OfflineStoreFile::OfflineStoreFile(
    const QString &path, std::function<bool(const QByteArray &)> isReadable)
    : m_file(StoreFile::at(QFileInfo(path).absoluteFilePath())),
      m_validator(
          [isReadable = std::move(isReadable)](const QByteArray &bytes) -> std::optional<QString> {
              if (isReadable(bytes))
                  return std::nullopt;
              return QStringLiteral("the file does not hold calendar events");
          })
{ }

std::optional<QByteArray> OfflineStoreFile::read(QString *error)
{
    try {
        StoreFile::Contents contents = m_file->read();
        m_lastRead = contents.identity;
        return std::move(contents.bytes);
    } catch (const StorageError &failure) {
        // Forgotten after a failed read, so that a later markReadable() does not vouch for content
        // this read did not deliver.
        m_lastRead.reset();
        if (error)
            *error = failure.description();
        return std::nullopt;
    }
}

void OfflineStoreFile::markReadable()
{
    if (m_lastRead)
        m_file->markReadable(*m_lastRead);
}

QString OfflineStoreFile::asideName(const QString &fileName, const QDateTime &utc)
{
    return fileName + QStringLiteral(".unreadable-")
        + utc.toUTC().toString(QStringLiteral("yyyyMMddTHHmmss")) + u'Z';
}

void OfflineStoreFile::keepUnreadableAside()
{
    if (const std::optional<QString> aside = m_file->keepUnreadableAside(m_validator))
        Console::print(QStringLiteral("⚠️ Kept unreadable ") + m_file->fileName()
            + QStringLiteral(" as ") + QFileInfo(*aside).fileName());
}

bool OfflineStoreFile::write(const QByteArray &data, QString *error)
{
    try {
        // An error here skips the write, so a file that could not be moved aside is not written
        // over.
        keepUnreadableAside();
        m_file->write(data, m_validator);
        return true;
    } catch (const StorageError &failure) {
        if (error)
            *error = failure.description();
        return false;
    }
}

bool OfflineStoreFile::remove()
{
    try {
        keepUnreadableAside();
        // A file just moved aside is gone from this path; a missing one counts as removed.
        if (m_file->exists())
            m_file->remove();
        return true;
    } catch (const StorageError &) {
        return false;
    }
}
