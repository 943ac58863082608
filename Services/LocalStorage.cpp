#include "Services/LocalStorage.h"

#include "Services/Persistence/StorageError.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString idealBlocksKey = QStringLiteral("idealBlocks");
const QString backupSuffix = QStringLiteral(".backup");

template<typename T>
std::optional<QString> decodingError(const QByteArray &bytes)
{
    try {
        JSONDecoder().decode<T>(bytes);
        return std::nullopt;
    } catch (const DecodingError &error) {
        return error.description();
    }
}

std::optional<QString> taskListsError(const QByteArray &bytes)
{
    return decodingError<QList<TaskList>>(bytes);
}

std::optional<QString> taskItemsError(const QByteArray &bytes)
{
    return decodingError<QList<TaskItem>>(bytes);
}

// A name inside Documents, never a path that could lead out of it.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != u'.' && name != QStringLiteral("..") && !name.contains(u'/')
        && !name.contains(QChar(u'\0'));
}

void requirePlainFileName(const QString &name)
{
    if (!isPlainFileName(name))
        throw StorageError(QStringLiteral("\"%1\" is not a file name in Documents").arg(name));
}

// The moment of the copy as ISO 8601 in UTC, whole seconds: "2025-03-01T09:30:00Z".
QString backupStamp(Date date)
{
    return date.toDateTime().toUTC().toString(Qt::ISODate);
}

// The time a backup name carries; none when the name holds no such time.
std::optional<QDateTime> backupTime(const QString &entry, const QString &fileName)
{
    const qsizetype start = fileName.size() + 1;
    const qsizetype length = entry.size() - start - backupSuffix.size();
    if (length != 20 || entry.at(fileName.size()) != u'_')
        return std::nullopt;
    const QString stamp = entry.mid(start, length);
    if (!stamp.endsWith(u'Z'))
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(stamp, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QByteArray joinArray(const QList<QByteArray> &fragments)
{
    qsizetype total = 2 + std::max<qsizetype>(fragments.size() - 1, 0);
    for (const QByteArray &fragment : fragments)
        total += fragment.size();
    QByteArray bytes;
    bytes.reserve(total);
    bytes.append('[');
    for (qsizetype i = 0; i < fragments.size(); ++i) {
        if (i > 0)
            bytes.append(',');
        bytes.append(fragments[i]);
    }
    bytes.append(']');
    return bytes;
}

} // namespace

QString LocalStorage::taskItemsFileName(const QUuid &listId)
{
    return QStringLiteral("taskItems_") + uuidText(listId) + QStringLiteral(".json");
}

QString LocalStorage::documentsDirectory()
{
    return AppPaths::documentsDirectory();
}

QString LocalStorage::backupDirectory()
{
    const QString directory = documentsDirectory() + QStringLiteral("/backups");
    if (!QFileInfo::exists(directory))
        QDir().mkpath(directory);
    return directory;
}

std::shared_ptr<StoreFile> LocalStorage::storeFile(const QString &fileName)
{
    return StoreFile::at(documentsDirectory() + u'/' + fileName);
}

// ---------------------------------------------------------------------------------------------
// Files and backups
// ---------------------------------------------------------------------------------------------

void LocalStorage::deleteFile(const QString &fileName)
{
    requirePlainFileName(fileName);
    storeFile(fileName)->remove();
}

bool LocalStorage::shouldCreateBackup(StoreFile &file)
{
    const Date now = Clock::now();
    if (file.lastBackupTime && now.timeIntervalSince(*file.lastBackupTime) <= backupInterval)
        return false;
    // Stamped before the copy, whatever its outcome, so a failing copy is not retried on every
    // save.
    file.lastBackupTime = now;
    return true;
}

void LocalStorage::runBackupStep(StoreFile &file)
{
    if (!shouldCreateBackup(file))
        return;
    try {
        createBackup(file.fileName());
    } catch (const StorageError &) {
        // A backup is a courtesy; the save it precedes goes ahead.
    }
}

void LocalStorage::createBackup(const QString &fileName)
{
    requirePlainFileName(fileName);
    const QString source = documentsDirectory() + u'/' + fileName;
    if (!QFileInfo::exists(source))
        return;
    const QString destination
        = backupDirectory() + u'/' + fileName + u'_' + backupStamp(Clock::now()) + backupSuffix;
    StoreFile::copyWithoutReplacing(source, destination);
    cleanOldBackups(fileName);
}

void LocalStorage::cleanOldBackups(const QString &fileName)
{
    const QDir directory(backupDirectory());
    if (!directory.exists()) {
        Console::print(QStringLiteral("Failed to clean old backups: ")
            + QStringLiteral("backups: No such file or directory"));
        return;
    }

    struct Entry
    {
        QString name;
        std::optional<QDateTime> time;
    };
    QList<Entry> entries;
    for (const QString &name : directory.entryList(QDir::Files, QDir::Name)) {
        if (name.startsWith(fileName) && name.endsWith(backupSuffix))
            entries.push_back({name, backupTime(name, fileName)});
    }
    if (entries.size() <= maxBackupsPerFile)
        return;

    // Newest first by the time in the name (file systems here often keep no creation time);
    // a name without a readable time counts as the oldest.
    std::stable_sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return a.time > b.time; });
    for (qsizetype i = maxBackupsPerFile; i < entries.size(); ++i) {
        QFile file(directory.filePath(entries[i].name));
        if (!file.remove()) {
            Console::print(QStringLiteral("Failed to clean old backups: ") + entries[i].name
                + QStringLiteral(": ") + file.errorString());
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Task lists
// ---------------------------------------------------------------------------------------------

void LocalStorage::saveTaskLists(const QList<TaskList> &lists)
{
    const std::shared_ptr<StoreFile> file = storeFile(taskListsFileName());
    try {
        file->keepUnreadableAside(taskListsError);
        runBackupStep(*file);
        file->write(JSONEncoder().encode(lists), taskListsError);
        file->cache = lists;
        file->cacheTime = Clock::now();
    } catch (const StorageError &error) {
        Console::print(QStringLiteral("Failed to save task lists: ") + error.description());
        file->clearCache();
    } catch (const EncodingError &error) {
        Console::print(QStringLiteral("Failed to save task lists: ") + error.description());
        file->clearCache();
    }
}

QList<TaskList> LocalStorage::loadTaskLists()
{
    const std::shared_ptr<StoreFile> file = storeFile(taskListsFileName());
    if (file->cacheTime && file->cache.has_value()
        && Clock::now().timeIntervalSince(*file->cacheTime) < cacheExpirationInterval) {
        if (const auto *cached = std::any_cast<QList<TaskList>>(&file->cache))
            return *cached;
    }
    try {
        const StoreFile::Contents contents = file->read();
        QList<TaskList> lists = JSONDecoder().decode<QList<TaskList>>(contents.bytes);
        file->markReadable(contents.identity);
        file->cache = lists;
        file->cacheTime = Clock::now();
        return lists;
    } catch (const StorageError &error) {
        Console::print(QStringLiteral("Failed to load task lists: ") + error.description());
    } catch (const DecodingError &error) {
        Console::print(QStringLiteral("Failed to load task lists: ") + error.description());
    }
    return {};
}

void LocalStorage::saveTaskList(const TaskList &list)
{
    QList<TaskList> lists = loadTaskLists();
    const auto found = std::find_if(
        lists.begin(), lists.end(), [&](const TaskList &each) { return each.id == list.id; });
    if (found != lists.end())
        *found = list;
    else
        lists.push_back(list);
    saveTaskLists(lists);
}

void LocalStorage::deleteTaskList(const QUuid &id)
{
    QList<TaskList> lists = loadTaskLists();
    lists.removeIf([&](const TaskList &each) { return each.id == id; });
    saveTaskLists(lists);
}

// ---------------------------------------------------------------------------------------------
// Tasks
// ---------------------------------------------------------------------------------------------

QList<TaskItem> LocalStorage::readTaskItems(StoreFile &file)
{
    const std::optional<StoreFile::Identity> current = StoreFile::identityOf(file.path());
    if (!current)
        return {};
    if (file.cacheIdentity == current) {
        if (const auto *cached = std::any_cast<QList<TaskItem>>(&file.cache))
            return *cached;
    }
    file.clearCache();
    try {
        const StoreFile::Contents contents = file.read();
        QList<TaskItem> items = JSONDecoder().decode<QList<TaskItem>>(contents.bytes);
        file.markReadable(contents.identity);
        file.cache = items;
        file.cacheIdentity = contents.identity;
        return items;
    } catch (const StorageError &) {
    } catch (const DecodingError &) { }
    return {};
}

QList<TaskItem> LocalStorage::loadTaskItems(const QUuid &listId)
{
    const std::shared_ptr<StoreFile> file = storeFile(taskItemsFileName(listId));
    return migrateTaskItemPositions(readTaskItems(*file), listId);
}

QList<TaskItem> LocalStorage::migrateTaskItemPositions(
    const QList<TaskItem> &items, const QUuid &listId)
{
    QSet<qint64> positions;
    positions.reserve(items.size());
    for (const TaskItem &item : items)
        positions.insert(item.position);
    if (positions.size() == items.size())
        return items;

    QList<TaskItem> repaired = items;
    std::stable_sort(repaired.begin(), repaired.end(),
        [](const TaskItem &a, const TaskItem &b) { return a.createdAt < b.createdAt; });
    for (qsizetype i = 0; i < repaired.size(); ++i)
        repaired[i].position = i;
    // Written back to the file it was read from: a damaged first task naming another list must
    // not send the whole repaired array into that list's file.
    saveTaskItems(repaired, listId);
    return repaired;
}

void LocalStorage::saveTaskItems(const QList<TaskItem> &items, const QUuid &listId)
{
    const std::shared_ptr<StoreFile> file = storeFile(taskItemsFileName(listId));
    try {
        file->keepUnreadableAside(taskItemsError);
        runBackupStep(*file);

        // Only the tasks that changed since the shared copy was filled are encoded again; the
        // others keep the bytes they had. Tasks mostly stay where they were, so the same index
        // is tried before the lookup by id.
        const auto *cachedItems = std::any_cast<QList<TaskItem>>(&file->cache);
        const QList<QByteArray> *cachedFragments
            = file->cachedFragments ? &*file->cachedFragments : nullptr;
        const bool canReuse
            = cachedItems && cachedFragments && cachedFragments->size() == cachedItems->size();
        QHash<QUuid, qsizetype> cachedIndex;
        const auto reusable = [&](qsizetype i, const TaskItem &item) -> const QByteArray * {
            if (!canReuse)
                return nullptr;
            qsizetype at = i;
            if (at >= cachedItems->size() || (*cachedItems)[at].id != item.id) {
                if (cachedIndex.isEmpty()) {
                    for (qsizetype k = cachedItems->size() - 1; k >= 0; --k)
                        cachedIndex.insert((*cachedItems)[k].id, k);
                }
                const auto found = cachedIndex.constFind(item.id);
                if (found == cachedIndex.cend())
                    return nullptr;
                at = *found;
            }
            if ((*cachedItems)[at] != item)
                return nullptr;
            return &(*cachedFragments)[at];
        };

        QList<QByteArray> fragments;
        fragments.reserve(items.size());
        const JSONEncoder encoder;
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (const QByteArray *known = reusable(i, items[i]))
                fragments.push_back(*known);
            else
                fragments.push_back(encoder.encode(items[i]));
        }

        const StoreFile::Identity written = file->write(joinArray(fragments), taskItemsError);
        file->cache = items;
        file->cacheIdentity = written;
        file->cachedFragments = std::move(fragments);
    } catch (const StorageError &error) {
        file->clearCache();
        Console::print(QStringLiteral("Failed to save task items for list ") + uuidText(listId)
            + QStringLiteral(": ") + error.description());
    } catch (const EncodingError &error) {
        Console::print(QStringLiteral("Failed to save task items for list ") + uuidText(listId)
            + QStringLiteral(": ") + error.description());
    }
}

void LocalStorage::saveTaskItem(const TaskItem &item)
{
    QList<TaskItem> items = loadTaskItems(item.listId);
    const auto found = std::find_if(
        items.begin(), items.end(), [&](const TaskItem &each) { return each.id == item.id; });
    if (found != items.end())
        *found = item;
    else
        items.push_back(item);
    saveTaskItems(items, item.listId);
}

void LocalStorage::deleteTaskItem(const QUuid &id, const QUuid &fromListId)
{
    QList<TaskItem> items = loadTaskItems(fromListId);
    items.removeIf([&](const TaskItem &each) { return each.id == id; });
    saveTaskItems(items, fromListId);
}

void LocalStorage::deleteTaskItems(const QUuid &listId)
{
    const QString fileName = taskItemsFileName(listId);
    try {
        // An unreadable task file is the only copy of those tasks: it is kept aside instead.
        if (storeFile(fileName)->keepUnreadableAside(taskItemsError))
            return;
        deleteFile(fileName);
    } catch (const StorageError &error) {
        Console::print(QStringLiteral("Failed to delete task items file for list ")
            + uuidText(listId) + QStringLiteral(": ") + error.description());
    }
}

// ---------------------------------------------------------------------------------------------
// Ideal blocks
// ---------------------------------------------------------------------------------------------

void LocalStorage::saveIdealBlock(const IdealBlock &block)
{
    QList<IdealBlock> blocks
        = load<QList<IdealBlock>>(idealBlocksKey).value_or(QList<IdealBlock>());
    const auto found = std::find_if(
        blocks.begin(), blocks.end(), [&](const IdealBlock &each) { return each.id == block.id; });
    if (found != blocks.end())
        *found = block;
    else
        blocks.push_back(block);
    save(blocks, idealBlocksKey);
}

void LocalStorage::deleteIdealBlock(const QUuid &id)
{
    QList<IdealBlock> blocks
        = load<QList<IdealBlock>>(idealBlocksKey).value_or(QList<IdealBlock>());
    blocks.removeIf([&](const IdealBlock &each) { return each.id == id; });
    save(blocks, idealBlocksKey);
}
