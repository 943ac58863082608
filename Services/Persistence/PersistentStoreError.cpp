#include "Services/Persistence/PersistentStoreError.h"

PersistentStoreError::PersistentStoreError(QString description, Kind kind)
    : m_description(std::move(description)), m_what(m_description.toUtf8()), m_kind(kind)
{ }

PersistentStoreError::Kind PersistentStoreError::kindOfSqliteCode(const QString &nativeCode)
{
    bool ok = false;
    // Extended codes carry the primary code in their low byte.
    const int code = nativeCode.toInt(&ok) & 0xff;
    if (!ok)
        return Kind::unavailable;
    constexpr int sqliteBusy = 5;
    constexpr int sqliteLocked = 6;
    constexpr int sqliteCorrupt = 11;
    constexpr int sqliteNotADatabase = 26;
    if (code == sqliteBusy || code == sqliteLocked)
        return Kind::busy;
    return code == sqliteCorrupt || code == sqliteNotADatabase ? Kind::damaged : Kind::unavailable;
}
