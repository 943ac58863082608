#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure of the chat store's database: opening, reading or writing it.
class PersistentStoreError : public std::exception
{
public:
    // What the failure says about the file. Only a damaged file may be moved aside for a new
    // store; a store that is busy, locked, on a full disk or read-only is still the user's
    // history, and one made by a newer version is not ours to replace.
    enum class Kind {
        unavailable, // for now: full, read-only, cannot be opened
        busy, // another connection holds the lock: worth trying again in a moment
        damaged, // not a database, or corrupt, or not laid out as a chat store
        newerSchema,
    };

    explicit PersistentStoreError(QString description, Kind kind = Kind::unavailable);
    // The kind that an SQLite result code (QSqlError::nativeErrorCode) stands for.
    static Kind kindOfSqliteCode(const QString &nativeCode);

    QString description() const { return m_description; }
    Kind kind() const { return m_kind; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
    Kind m_kind = Kind::unavailable;
};
