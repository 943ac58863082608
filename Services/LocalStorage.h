#pragma once

#include "Models/IdealBlock.h"
#include "Models/JSONCoding.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"

#include <QByteArray>
#include <QList>
#include <QSettings>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <optional>

class StoreFile;

// Task lists, the tasks of each list and the ideal-week blocks. Lists live in
// Documents/"taskLists.json", each list's tasks in Documents/"taskItems_<LIST UUID>.json", both
// rewritten whole on every change; the previous bytes of a file are copied to Documents/"backups"
// at most every 300 seconds. Ideal blocks are one JSON value in the settings.
//
// Every owner makes its own LocalStorage, but all of them share one state per file (the
// 5-second list cache, the backup times, the task files' decoded contents): a save through one
// owner is what the next read through any other owner starts from, so no owner writes an older
// array back over another's change.
//
// Failures do not reach the callers: a console line reports them and the caller gets empty or
// unchanged data. Only deleteFile() and createBackup() throw (StorageError).
class LocalStorage
{
public:
    static constexpr double cacheExpirationInterval = 5.0;
    static constexpr double backupInterval = 300.0;
    static constexpr int maxBackupsPerFile = 10;

    static QString taskListsFileName() { return QStringLiteral("taskLists.json"); }
    // Built only from a typed id, in upper case, so no caller's text ever becomes a path.
    static QString taskItemsFileName(const QUuid &listId);

    LocalStorage() = default;

    // --- settings values --------------------------------------------------------------------
    // Stores the value's JSON form under key; a value that cannot be encoded stores nothing.
    template<typename T>
    void save(const T &value, const QString &key)
    {
        QByteArray data;
        try {
            data = JSONEncoder().encode(value);
        } catch (const EncodingError &) {
            return;
        }
        QSettings().setValue(key, data);
    }

    // The value under key, or none when nothing is stored or it does not decode.
    template<typename T>
    std::optional<T> load(const QString &key) const
    {
        const QVariant stored = QSettings().value(key);
        if (!stored.isValid())
            return std::nullopt;
        try {
            return JSONDecoder().decode<T>(stored.toByteArray());
        } catch (const DecodingError &) {
            return std::nullopt;
        }
    }

    // --- files --------------------------------------------------------------------------------
    // Removes Documents/fileName. Throws StorageError, a missing file included, and for a name
    // that is not a plain file name.
    void deleteFile(const QString &fileName);
    // Copies Documents/fileName into the backups folder under the current time and keeps the
    // newest 10 of that file. No file: nothing happens. Throws StorageError.
    void createBackup(const QString &fileName);

    // --- task lists ---------------------------------------------------------------------------
    void saveTaskLists(const QList<TaskList> &lists);
    QList<TaskList> loadTaskLists();
    void saveTaskList(const TaskList &list);
    void deleteTaskList(const QUuid &id);

    // --- tasks --------------------------------------------------------------------------------
    void saveTaskItems(const QList<TaskItem> &items, const QUuid &listId);
    QList<TaskItem> loadTaskItems(const QUuid &listId);
    void saveTaskItem(const TaskItem &item);
    void deleteTaskItem(const QUuid &id, const QUuid &fromListId);
    void deleteTaskItems(const QUuid &listId);

    // --- ideal blocks -------------------------------------------------------------------------
    void saveIdealBlock(const IdealBlock &block);
    void deleteIdealBlock(const QUuid &id);

private:
    static QString documentsDirectory();
    static QString backupDirectory();
    static std::shared_ptr<StoreFile> storeFile(const QString &fileName);

    bool shouldCreateBackup(StoreFile &file);
    void runBackupStep(StoreFile &file);
    void cleanOldBackups(const QString &fileName);

    // The task file as stored, through the shared decoded copy while the file is the one that
    // copy was made from.
    QList<TaskItem> readTaskItems(StoreFile &file);
    QList<TaskItem> migrateTaskItemPositions(const QList<TaskItem> &items, const QUuid &listId);
};
