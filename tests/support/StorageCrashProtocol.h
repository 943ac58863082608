#pragma once

#include <QString>
#include <QUuid>

// What the storage crash test and its writer process agree on: the lists and tasks the writer
// keeps changing, and the lines it reports once a save has returned.
//
// Each report is one line "<key> <n>\n": the save that gave `key` its version n has completed.
// Keys: "L0".."L2" (list name "v<n>" in taskLists.json), "T0".."T4" (task title "v<n>" in the
// big list's file), "S" (the small list's file, saved whole, holds smallListSize(n) tasks all
// titled "v<n>").
namespace StorageCrashProtocol {

inline constexpr int listCount = 3;
inline constexpr int trackedTaskCount = 5;
inline constexpr int fillerTaskCount = 400;

inline qint64 smallListSize(qint64 n)
{
    return 1 + n % 7;
}

inline QUuid idFor(const QString &name)
{
    static const QUuid space = QUuid::fromString(u"6f1c2a9e-3c44-4f6b-9a53-0d2b7f0e5a11");
    return QUuid::createUuidV5(space, name);
}

inline QUuid listId(int k)
{
    return idFor(QStringLiteral("list-%1").arg(k));
}
inline QUuid bigListId()
{
    return idFor(QStringLiteral("big-list"));
}
inline QUuid smallListId()
{
    return idFor(QStringLiteral("small-list"));
}
inline QUuid trackedTaskId(int j)
{
    return idFor(QStringLiteral("task-%1").arg(j));
}

} // namespace StorageCrashProtocol
