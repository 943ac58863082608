#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// One JSON store file of the offline calendar. Writes are atomic (a temporary file renamed
// over the old one), and a file that exists but does not decode is never written over: before
// the first write it is moved aside as "<name>.unreadable-<UTC yyyyMMddTHHmmssZ>", with one
// console line, so whatever it still holds can be recovered by hand.
class OfflineStoreFile
{
public:
    // isReadable tells whether bytes decode as this file's content.
    OfflineStoreFile(QString path, std::function<bool(const QByteArray &)> isReadable);

    const QString &path() const { return m_path; }
    bool exists() const;

    // The whole file, or nothing when it is missing or cannot be opened (error set).
    std::optional<QByteArray> read(QString *error = nullptr);
    // The caller decoded what read() gave; remembered so the next write need not decode again.
    void markReadable();
    void markUnreadable();

    // Moves an unreadable file aside first; false (error set) when anything failed, in which
    // case the old file is still in place.
    bool write(const QByteArray &data, QString *error = nullptr);
    // Deletes the file; an unreadable one is moved aside instead.
    bool remove();

    // The name an unreadable file is kept under, for a moment in time.
    static QString asideName(const QString &fileName, const QDateTime &utc);

private:
    struct Stamp
    {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp &) const = default;
    };

    std::optional<Stamp> currentStamp() const;
    bool isUnreadable();
    bool moveAside(QString *error);

    QString m_path;
    std::function<bool(const QByteArray &)> m_isReadable;
    // The file as last seen decoding (or as written here), and as last seen failing to.
    std::optional<Stamp> m_readable;
    std::optional<Stamp> m_unreadable;
};
