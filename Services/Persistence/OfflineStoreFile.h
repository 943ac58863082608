#pragma once

#include "Services/Persistence/StoreFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One JSON store file of the offline calendar, on the process-wide state of StoreFile: writes
// are atomic, and a file that exists but does not decode is never written over — before the
// first write it is moved aside as "<name>.unreadable-<UTC yyyyMMddTHHmmssZ>", with one console
// line, so whatever it still holds can be recovered by hand. Failures come back as false and an
// error text rather than as exceptions, as the offline store reports them.
class OfflineStoreFile
{
public:
    // isReadable tells whether bytes decode as this file's content.
    OfflineStoreFile(const QString &path, std::function<bool(const QByteArray &)> isReadable);

    const QString &path() const { return m_file->path(); }
    bool exists() const { return m_file->exists(); }

    // The whole file, or nothing when it is missing or cannot be opened (error set).
    std::optional<QByteArray> read(QString *error = nullptr);
    // The caller decoded what read() gave; remembered so the next write need not decode again.
    void markReadable();

    // Moves an unreadable file aside first; false (error set) when anything failed, in which
    // case the old file is still in place.
    bool write(const QByteArray &data, QString *error = nullptr);
    // Deletes the file; an unreadable one is moved aside instead.
    bool remove();

    // The name an unreadable file is kept under, for a moment in time.
    static QString asideName(const QString &fileName, const QDateTime &utc);

private:
    // Moves an unreadable file aside and says so on the console; throws StorageError.
    void keepUnreadableAside();

    std::shared_ptr<StoreFile> m_file;
    StoreFile::Validator m_validator;
    std::optional<StoreFile::Identity> m_lastRead;
};
