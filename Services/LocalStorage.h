#pragma once

#include "Models/IdealBlock.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"
#include "Services/Persistence/ChatStorage.h"
#include "Utilities/RawValueEnum.h"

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
// Every write replaces its file atomically. A file that exists but does not decode reads as
// empty, and is renamed aside, never overwritten or deleted, before anything takes its place.
//
// Failures do not reach the callers: a console line reports them and the caller gets empty or
// unchanged data. Only deleteFile() and createBackup() throw (StorageError).
class LocalStorage
{
public:
    // Who wrote a chat message; the text stored with each message of the chat store.
    using ChatRole = ChatStorage::ChatRole;

    static constexpr double cacheExpirationInterval = 5.0;
    static constexpr double backupInterval = 300.0;
    static constexpr int maxBackupsPerFile = 10;

    static QString taskListsFileName() { return QStringLiteral("taskLists.json"); }
    // Built only from a typed id, in upper case, so no caller's text ever becomes a path.
    static QString taskItemsFileName(const QUuid &listId);

    LocalStorage() = default;

    // --- settings values --------------------------------------------------------------------
    // Stores the value's JSON form under key; a value that cannot be encoded stores nothing.
    // Defined (in LocalStorage.cpp, which holds the JSON coding) for the values the program
    // keeps in the settings: QList<IdealBlock>.
    template<typename T>
    void save(const T &value, const QString &key);

    // The value under key, or none when nothing is stored or it does not decode. Defined for
    // the same types as save().
    template<typename T>
    std::optional<T> load(const QString &key) const;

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

    // --- chat history (the chat store's view context; no state of this instance) ------------
    QList<ChatSession> allSessions() const { return ChatStorage().allSessions(); }
    QList<ChatMessage> loadMessages(const ChatSession &session) const
    {
        return ChatStorage().loadMessages(session);
    }
    // Throws PersistentStoreError; nothing is deleted then.
    void wipeAllChatData() const { ChatStorage().wipeAllChatData(); }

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

template<>
struct RawValueTable<ChatStorage::ChatRole>
{
    static constexpr std::string_view typeName = "ChatRole";
    static constexpr bool hasAllCases = true;
    static constexpr std::array<std::string_view, 4> rawValues = {
        "user",
        "assistant",
        "system",
        "tool",
    };
};
