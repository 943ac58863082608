#include "Services/LocalStorage.h"

#include "Models/JSONCoding.h"
#include "Models/RecordSalvage.h"

#include "Services/Persistence/StorageError.h"
#include "Services/Persistence/StorageStatus.h"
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
#include <QTimeZone>

#include <algorithm>
#include <cstring>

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

// The moment of the copy in UTC, whole seconds, without the ':' that FAT and exFAT refuse in a
// name: "20250301T093000Z".
QString backupStamp(Date date)
{
    return date.toDateTime().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// The time a backup name carries; none when the name holds no such time. Earlier versions
// wrote "2025-03-01T09:30:00Z"; both forms are read.
std::optional<QDateTime> backupTime(const QString &entry, const QString &fileName)
{
    const qsizetype start = fileName.size() + 1;
    const qsizetype length = entry.size() - start - backupSuffix.size();
    if ((length != 16 && length != 20) || entry.at(fileName.size()) != u'_')
        return std::nullopt;
    const QString stamp = entry.mid(start, length);
    if (!stamp.endsWith(u'Z'))
        return std::nullopt;
    QDateTime time = length == 20
        ? QDateTime::fromString(stamp, Qt::ISODate)
        : QDateTime::fromString(stamp.chopped(1), QStringLiteral("yyyyMMdd'T'HHmmss"));
    if (!time.isValid())
        return std::nullopt;
    time.setTimeZone(QTimeZone::utc());
    return time;
}

// Index of the quote that ends the string whose text starts at `from`, or -1. Strings are most
// of a task file, so they are skipped by searching for quotes rather than byte by byte; a quote
// preceded by an odd number of backslashes is part of the text.
qsizetype closingQuote(const char *data, qsizetype from, qsizetype size)
{
    for (qsizetype at = from; at < size;) {
        const void *found = std::memchr(data + at, '"', std::size_t(size - at));
        if (!found)
            return -1;
        const qsizetype quote = static_cast<const char *>(found) - data;
        qsizetype backslashes = 0;
        while (quote - backslashes > from && data[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return quote;
        at = quote + 1;
    }
    return -1;
}

// The elements of a compact JSON array, each as the exact bytes it has in the array: views
// into bytes, valid while bytes holds them. None when the text is not a compact array
// (whitespace between tokens, anything after the closing bracket): then the elements are
// encoded afresh instead.
std::optional<QList<QByteArray>> splitCompactArray(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < 2 || data[0] != '[')
        return std::nullopt;
    QList<QByteArray> elements;
    int depth = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        switch (c) {
        case '"':
            if (depth == 1 && start < 0)
                start = i;
            i = closingQuote(data, i + 1, size);
            if (i < 0)
                return std::nullopt;
            break;
        case '[':
        case '{':
            if (depth == 1 && start < 0)
                start = i;
            ++depth;
            break;
        case ']':
        case '}':
            --depth;
            if (depth == 0) {
                if (c != ']' || i != size - 1)
                    return std::nullopt;
                if (start >= 0)
                    elements.push_back(QByteArray::fromRawData(data + start, i - start));
                return elements;
            }
            if (depth < 0)
                return std::nullopt;
            break;
        case ',':
            if (depth == 1) {
                if (start < 0)
                    return std::nullopt;
                elements.push_back(QByteArray::fromRawData(data + start, i - start));
                start = -1;
            }
            break;
        case ' ':
        case '\n':
        case '\r':
        case '\t': return std::nullopt;
        default:
            if (depth == 1 && start < 0)
                start = i;
            break;
        }
    }
    return std::nullopt;
}

// A save that failed keeps its bytes with the file and is shown to the user; the status object
// writes them again until they are on disk.
void keepUnsaved(const std::shared_ptr<StoreFile> &file, QByteArray bytes,
    const StoreFile::Validator &validator, const QString &what, const QString &why)
{
    file->unsavedBytes = std::move(bytes);
    file->cacheIdentity.reset();
    const std::weak_ptr<StoreFile> weak = file;
    StorageStatus::shared().reportSaveFailed(file->path(), what, why, [weak, validator] {
        const std::shared_ptr<StoreFile> kept = weak.lock();
        if (!kept || !kept->unsavedBytes)
            return true;
        try {
            const StoreFile::Identity written = kept->write(*kept->unsavedBytes, validator);
            kept->unsavedBytes.reset();
            kept->cacheIdentity = written;
            Console::print(QStringLiteral("Saved ") + kept->fileName()
                + QStringLiteral(" after an earlier failure"));
            return true;
        } catch (const StorageError &) {
            return false;
        }
    });
}

void markSaved(StoreFile &file)
{
    file.unsavedBytes.reset();
    StorageStatus::shared().reportSaved(file.path());
}

// A file that decoded only in part: the original is kept aside, what could be read takes its
// place, and the user is told how much was lost from view and where the original is.
template<typename T>
void replaceSalvaged(const std::shared_ptr<StoreFile> &file, const QList<T> &records,
    qsizetype unreadable, const StoreFile::Validator &validator, const QString &what)
{
    QString aside;
    try {
        aside = file->keepUnreadableAside(validator).value_or(QString());
    } catch (const StorageError &error) {
        StorageStatus::shared().reportNotice(file->path(),
            QStringLiteral("%1: %2 %3 could not be read, and the file could not be kept aside "
                           "(%4); nothing is written over it.")
                .arg(file->fileName())
                .arg(unreadable)
                .arg(what, error.description()));
        return;
    }
    const QString where = aside.isEmpty() ? QString()
                                          : QStringLiteral(" The original file is kept as %1.")
                                                .arg(aside);
    StorageStatus::shared().reportNotice(file->path(),
        unreadable == 0
            ? QStringLiteral("%1 was damaged; all %2 in it were read.%3")
                  .arg(file->fileName(), what, where)
            : QStringLiteral("%1 of the %2 in %3 could not be read.%4")
                  .arg(unreadable)
                  .arg(what, file->fileName(), where));
    QByteArray bytes;
    try {
        bytes = JSONEncoder().encode(records);
    } catch (const EncodingError &) {
        return;
    }
    try {
        file->cacheIdentity = file->write(bytes, validator);
        markSaved(*file);
    } catch (const StorageError &error) {
        keepUnsaved(file, bytes, validator, what, error.description());
    }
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

template<typename T>
void LocalStorage::save(const T &value, const QString &key)
{
    QByteArray data;
    try {
        data = JSONEncoder().encode(value);
    } catch (const EncodingError &) {
        return;
    }
    QSettings().setValue(key, data);
}

template<typename T>
std::optional<T> LocalStorage::load(const QString &key) const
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

template void LocalStorage::save<QList<IdealBlock>>(const QList<IdealBlock> &, const QString &);
template std::optional<QList<IdealBlock>> LocalStorage::load<QList<IdealBlock>>(
    const QString &) const;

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
    storeFile(fileName)->keepVersionWithoutReplacing(destination);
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
    QByteArray bytes;
    try {
        bytes = JSONEncoder().encode(lists);
        file->keepUnreadableAside(taskListsError);
        runBackupStep(*file);
        file->write(bytes, taskListsError);
        file->cache = lists;
        file->cacheTime = Clock::now();
        markSaved(*file);
    } catch (const StorageError &error) {
        Console::print(QStringLiteral("Failed to save task lists: ") + error.description());
        // The lists stay as the caller made them, in memory, until they can be written.
        file->cache = lists;
        file->cacheTime = Clock::now();
        keepUnsaved(file, bytes, taskListsError, QStringLiteral("task lists"),
            error.description());
    } catch (const EncodingError &error) {
        Console::print(QStringLiteral("Failed to save task lists: ") + error.description());
        file->clearCache();
    }
}

QList<TaskList> LocalStorage::loadTaskLists()
{
    const std::shared_ptr<StoreFile> file = storeFile(taskListsFileName());
    if (file->cacheTime && file->cache.has_value()
        && (file->unsavedBytes
            || Clock::now().timeIntervalSince(*file->cacheTime) < cacheExpirationInterval)) {
        if (const auto *cached = std::any_cast<QList<TaskList>>(&file->cache))
            return *cached;
    }
    try {
        const StoreFile::Contents contents = file->read();
        auto salvaged = RecordSalvage<TaskList>::decode(contents.bytes);
        if (salvaged.intact)
            file->markReadable(contents.identity);
        else
            replaceSalvaged(file, salvaged.records, salvaged.unreadable, taskListsError,
                QStringLiteral("task lists"));
        file->cache = salvaged.records;
        file->cacheTime = Clock::now();
        return salvaged.records;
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
    if (file.unsavedBytes) {
        if (const auto *cached = std::any_cast<QList<TaskItem>>(&file.cache))
            return *cached;
    }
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
        auto salvaged = RecordSalvage<TaskItem>::decode(contents.bytes);
        if (!salvaged.intact) {
            replaceSalvaged(StoreFile::at(file.path()), salvaged.records, salvaged.unreadable,
                taskItemsError, QStringLiteral("tasks"));
            file.cache = salvaged.records;
            return salvaged.records;
        }
        file.markReadable(contents.identity);
        file.cache = salvaged.records;
        file.cacheIdentity = contents.identity;
        // The bytes are not kept: every list's tasks are read at start and most are never
        // saved, so holding them would double what the tasks take in memory. A save reads
        // them again while the file is still the one the cache came from.
        return salvaged.records;
    } catch (const StorageError &error) {
        Console::print(QStringLiteral("Failed to load ") + file.fileName() + QStringLiteral(": ")
            + error.description());
    } catch (const DecodingError &error) {
        Console::print(QStringLiteral("Failed to load ") + file.fileName() + QStringLiteral(": ")
            + error.description());
    }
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
    // Files this program writes hold their tasks in rising positions: distinct at a glance.
    const bool rising = std::adjacent_find(items.cbegin(), items.cend(),
                            [](const TaskItem &a, const TaskItem &b) {
                                return a.position >= b.position;
                            })
        == items.cend();
    if (rising)
        return items;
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
        // others keep the bytes they had, which decode to exactly the task that is kept. Tasks
        // mostly stay where they were, so the same index is tried before the lookup by id.
        const auto *cachedItems = std::any_cast<QList<TaskItem>>(&file->cache);
        if (cachedItems && !file->cachedFragments && file->cachedBytes.isEmpty()
            && file->cacheIdentity && !file->unsavedBytes) {
            try {
                StoreFile::Contents contents = file->read();
                if (contents.identity == *file->cacheIdentity)
                    file->cachedBytes = std::move(contents.bytes);
            } catch (const StorageError &) {
                // Nothing to reuse: every task is encoded again.
            }
        }
        if (cachedItems && !file->cachedFragments && !file->cachedBytes.isEmpty()) {
            std::optional<QList<QByteArray>> stored = splitCompactArray(file->cachedBytes);
            if (stored && stored->size() == cachedItems->size())
                file->cachedFragments = std::move(stored);
            else
                file->cachedBytes.clear();
        }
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

        const QByteArray bytes = joinArray(fragments);
        // From now on the elements are read from the bytes just joined, which the file keeps.
        qsizetype at = 1;
        for (QByteArray &fragment : fragments) {
            const qsizetype size = fragment.size();
            fragment = QByteArray::fromRawData(bytes.constData() + at, size);
            at += size + 1;
        }
        file->cache = items;
        file->cachedFragments = std::move(fragments);
        file->cachedBytes = bytes;
        try {
            file->cacheIdentity = file->write(bytes, taskItemsError);
            markSaved(*file);
        } catch (const StorageError &error) {
            Console::print(QStringLiteral("Failed to save task items for list ")
                + uuidText(listId) + QStringLiteral(": ") + error.description());
            keepUnsaved(file, bytes, taskItemsError, QStringLiteral("tasks"),
                error.description());
        }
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
        const std::shared_ptr<StoreFile> file = storeFile(fileName);
        markSaved(*file);
        if (file->keepUnreadableAside(taskItemsError))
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
