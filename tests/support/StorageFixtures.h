#pragma once

#include "Models/TaskItem.h"
#include "Models/TaskList.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Date.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QUuid>

// Small records and file helpers for the storage tests. Everything lives in the temporary
// Documents and application data folders of the isolated test home.
namespace StorageFixtures {

// 2025-03-01T09:30:00Z: a whole second, so time stamps in names and files are exact.
inline Date referenceNow()
{
    return Date::fromTimeIntervalSince1970(1740821400.0);
}

inline TaskList makeList(const QString &name, QUuid id = QUuid::createUuid())
{
    TaskList list;
    list.id = id;
    list.name = name;
    list.color = QStringLiteral("#4A90E2");
    list.createdAt = referenceNow();
    list.updatedAt = referenceNow();
    return list;
}

inline TaskItem makeTask(const QUuid &listId, const QString &title, qint64 position = 0,
    Date createdAt = referenceNow(), QUuid id = QUuid::createUuid())
{
    TaskItem task;
    task.id = id;
    task.listId = listId;
    task.title = title;
    task.position = position;
    task.createdAt = createdAt;
    task.updatedAt = createdAt;
    return task;
}

inline QString documentsPath(const QString &name)
{
    return AppPaths::documentsDirectory() + u'/' + name;
}

inline QString backupsPath()
{
    return documentsPath(QStringLiteral("backups"));
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Names in a folder, sorted; empty when the folder does not exist.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

inline void removeContents(const QString &folder)
{
    QDir directory(folder);
    for (const QFileInfo &entry :
        directory.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace StorageFixtures
