/*
 * Keeps deleted tasks in memory, newest first, and mirrors them to one JSON file. Archiving and
 * cleanup change the list, trim it to its maximum size and save the whole archive. A failed write
 * is reported together with a retry, and entries that cannot be encoded move to a side file so the
 * rest can be saved. Expired entries are dropped after loading or on a timer check, once a whole
 * day has passed since the last cleanup.
 */
#include "Services/DeletedTasksArchive.h"

#include "Models/JSONCoding.h"
#include "Services/Persistence/StorageError.h"
#include "Services/Persistence/StorageStatus.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Console.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

// Tells the file write whether bytes form a readable archive: no value means yes, otherwise the
// reason. Its date strategy has to match the one the constructor gives m_encoder and m_decoder, or
// good archives would be judged unreadable.
std::optional<QString> archiveError(const QByteArray &bytes)
{
    JSONDecoder decoder;
    decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
    try {
        decoder.decode<DeletedTasksArchive::Archive>(bytes);
        return std::nullopt;
    } catch (const DecodingError &error) {
        return error.description();
    }
}

// Whole days from one moment to a later one in the user's calendar (a day is from a time of day
// to the same time of day the next day, whatever daylight saving does); negative when `to` is
// earlier.
qint64 wholeDaysBetween(Date from, Date to)
{
    const QDateTime start = from.toDateTime().toLocalTime();
    const QDateTime end = to.toDateTime().toLocalTime();
    // Calendar dates alone count a day too many when the time of day has not been reached. Monday
    // 18:00 to Tuesday 09:00 differs by 1 date, but Monday plus one day is Tuesday 18:00, which is
    // later than the end, so the result is 0.
    qint64 days = start.date().daysTo(end.date());
    if (days > 0 && start.addDays(days) > end)
        --days;
    else if (days < 0 && start.addDays(days) < end)
        ++days;
    return days;
}

} // namespace

boost::json::value JsonCoding<DeletedTasksArchive::Archive>::encode(
    const DeletedTasksArchive::Archive &archive, const CodingContext &context)
{
    // The keys have to stay the same as those in decode, since an archive saved by one run is
    // loaded by the next.
    JsonObjectWriter writer(context, 3);
    writer.add("tasks", archive.tasks);
    writer.add("lastCleanup", archive.lastCleanup);
    writer.add("version", archive.version);
    return writer.take();
}

DeletedTasksArchive::Archive JsonCoding<DeletedTasksArchive::Archive>::decode(
    const boost::json::value &value, const CodingContext &context)
{
    const JsonObjectReader reader(value, context);
    DeletedTasksArchive::Archive archive;
    archive.tasks = reader.required<QList<ArchivedTask>>("tasks");
    archive.lastCleanup = reader.required<Date>("lastCleanup");
    archive.version = reader.required<int>("version");
    return archive;
}

DeletedTasksArchive &DeletedTasksArchive::shared()
{
    // Lives until the process ends, with its timer; never destroyed after the event loop.
    static DeletedTasksArchive *const instance = new DeletedTasksArchive;
    return *instance;
}

DeletedTasksArchive::DeletedTasksArchive(QObject *parent)
    : QObject(parent), m_archive(emptyArchive())
{
    // The coders are set up before loading, because loading reads with m_decoder and may run a
    // cleanup that already saves with m_encoder.
    m_encoder.outputFormatting = OutputFormatting::prettyPrintedSortedKeys;
    m_encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
    m_decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
    loadArchive();
    scheduleCleanup();
}

DeletedTasksArchive::Archive DeletedTasksArchive::emptyArchive()
{
    Archive archive;
    // Counting from now means a new archive is first due for cleanup a whole day later.
    archive.lastCleanup = Clock::now();
    archive.version = 1;
    return archive;
}

std::optional<QString> DeletedTasksArchive::archiveURL() const
{
    const QString directory = AppPaths::applicationSupportDirectory();
    if (directory.isEmpty())
        return std::nullopt;
    // The folder is created on demand, so a returned path can be written to on a first run.
    // Without a folder there is no path, and the archive lives in memory only.
    QDir().mkpath(directory);
    return directory + u'/' + archiveFileName();
}

void DeletedTasksArchive::loadArchive()
{
    const std::optional<QString> url = archiveURL();
    if (!url) {
        m_archive = emptyArchive();
        return;
    }
    const std::shared_ptr<StoreFile> file = StoreFile::at(*url);
    if (!file->exists()) {
        m_archive = emptyArchive();
        return;
    }
    try {
        const StoreFile::Contents contents = file->read();
        m_archive = m_decoder.decode<Archive>(contents.bytes);
        // Marked only after decoding has succeeded; a file that fails to decode stays unmarked,
        // which matters to the later write that keeps such a file aside.
        file->markReadable(contents.identity);
    } catch (const StorageError &error) {
        Console::print(
            QStringLiteral("Error loading deleted tasks archive: ") + error.description());
        m_archive = emptyArchive();
        return;
    } catch (const DecodingError &error) {
        Console::print(
            QStringLiteral("Error loading deleted tasks archive: ") + error.description());
        m_archive = emptyArchive();
        return;
    }
    // Only a loaded archive gets this far, so a failed load does not write anything by itself.
    if (shouldPerformCleanup())
        performCleanup();
}

void DeletedTasksArchive::saveArchive()
{
    const std::optional<QString> url = archiveURL();
    if (!url)
        return;
    if (writeArchive())
        StorageStatus::shared().reportSaved(*url);
}

// Returns false only when the write failed and another try is worthwhile. True also covers having
// no folder and content that still cannot be encoded, where a retry would change nothing.
bool DeletedTasksArchive::writeArchive()
{
    const std::optional<QString> url = archiveURL();
    if (!url)
        return true;
    QByteArray bytes;
    try {
        bytes = m_encoder.encode(m_archive);
    } catch (const EncodingError &) {
        // One entry the form cannot hold must not keep every other one from the file.
        keepUnwritableAside(QFileInfo(*url).absolutePath());
        try {
            bytes = m_encoder.encode(m_archive);
        } catch (const EncodingError &error) {
            Console::print(
                QStringLiteral("Error saving deleted tasks archive: ") + error.description());
            return true;
        }
    }
    try {
        // An archive file that did not load is kept aside by the write, not replaced.
        StoreFile::at(*url)->write(bytes, archiveError);
        return true;
    } catch (const StorageError &error) {
        Console::print(
            QStringLiteral("Error saving deleted tasks archive: ") + error.description());
        // The archive in memory is the authority: it is written again until it is on disk.
        const QPointer<DeletedTasksArchive> self(this);
        // The retry calls writeArchive again, which encodes the archive as it is by then, so tasks
        // archived in the meantime are included. If the archive object is gone, the retry answers
        // true and so ends.
        StorageStatus::shared().reportSaveFailed(*url, QStringLiteral("deleted tasks"),
            error.description(), [self] { return !self || self->writeArchive(); });
        return false;
    }
}

void DeletedTasksArchive::keepUnwritableAside(const QString &folder)
{
    QList<ArchivedTask> unwritable;
    // Each entry is encoded alone to find the ones that fail. If none does, the trouble lies
    // outside the tasks, nothing is set aside and the caller's second attempt fails as well.
    m_archive.tasks.removeIf([&](const ArchivedTask &entry) {
        try {
            m_encoder.encode(entry);
            return false;
        } catch (const EncodingError &) {
            unwritable.push_back(entry);
            return true;
        }
    });
    if (unwritable.isEmpty())
        return;
    const std::shared_ptr<StoreFile> file = StoreFile::at(folder + u'/' + unwritableFileName());
    const auto validator = [](const QByteArray &bytes) -> std::optional<QString> {
        try {
            // The side file is checked, read and written with coders left at their default
            // settings, unlike the archive itself; the three places have to agree.
            JSONDecoder().decode<QList<ArchivedTask>>(bytes);
            return std::nullopt;
        } catch (const DecodingError &error) {
            return error.description();
        }
    };
    QList<ArchivedTask> kept;
    if (file->exists()) {
        try {
            kept = JSONDecoder().decode<QList<ArchivedTask>>(file->read().bytes);
        } catch (const StorageError &) {
        } catch (const DecodingError &) { }
    }
    // New entries go before those already in the side file. If that file could not be read, the
    // earlier list is empty and the new entries are still written.
    kept = unwritable + kept;
    try {
        file->write(JSONEncoder().encode(kept), validator);
        Console::print(QStringLiteral("Kept %1 deleted tasks the archive cannot hold in %2")
                           .arg(unwritable.size())
                           .arg(file->fileName()));
    } catch (const StorageError &error) {
        Console::print(QStringLiteral("Error keeping deleted tasks aside: ") + error.description());
    } catch (const EncodingError &error) {
        Console::print(QStringLiteral("Error keeping deleted tasks aside: ") + error.description());
    }
}

ArchivedTask DeletedTasksArchive::makeEntry(
    const TaskItem &task, const TaskList &taskList, ArchivedTask::DeletionSource source) const
{
    ArchivedTask entry;
    entry.task = task;
    // The list's id and name are stored with the task, so the entry can still tell where it came
    // from after the list is renamed or removed.
    entry.taskListId = taskList.id;
    entry.taskListName = taskList.name;
    entry.deletionDate = Clock::now();
    entry.deletedBy = source;
    return entry;
}

void DeletedTasksArchive::trim()
{
    // Shrinking cuts off the tail, which holds the oldest entries because new ones go to the
    // front.
    if (m_archive.tasks.size() > maxArchiveSize)
        m_archive.tasks.resize(maxArchiveSize);
}

void DeletedTasksArchive::archiveTask(
    const TaskItem &task, const TaskList &taskList, ArchivedTask::DeletionSource source)
{
    m_archive.tasks.prepend(makeEntry(task, taskList, source));
    trim();
    saveArchive();
}

void DeletedTasksArchive::archiveTasks(
    const QList<TaskItem> &tasks, const TaskList &taskList, ArchivedTask::DeletionSource source)
{
    QList<ArchivedTask> batch;
    batch.reserve(tasks.size() + m_archive.tasks.size());
    // The batch keeps its given order ahead of the older entries and is saved once, not once per
    // task. A batch larger than the maximum loses its own last tasks in trim.
    for (const TaskItem &task : tasks)
        batch.push_back(makeEntry(task, taskList, source));
    batch.append(m_archive.tasks);
    m_archive.tasks = std::move(batch);
    trim();
    saveArchive();
}

bool DeletedTasksArchive::shouldPerformCleanup() const
{
    // A cleanup on Monday at 10:00 makes the next one due on Tuesday at 10:00, not at midnight. If
    // the clock was set back, the count is zero or negative and nothing is due.
    return wholeDaysBetween(m_archive.lastCleanup, Clock::now()) > 0;
}

void DeletedTasksArchive::performCleanup()
{
    const Date now = Clock::now();
    // The cutoff is the same local time of day, retentionDays earlier. An entry deleted exactly at
    // the cutoff is dropped; only later ones stay.
    const Date cutoff = Date::fromDateTime(now.toDateTime().toLocalTime().addDays(-retentionDays));
    m_archive.tasks.removeIf(
        [&](const ArchivedTask &entry) { return !(entry.deletionDate > cutoff); });
    trim();
    // Set before saving, so the file carries the new date and a restart does not repeat the
    // cleanup the same day.
    m_archive.lastCleanup = now;
    saveArchive();
}

void DeletedTasksArchive::scheduleCleanup()
{
    m_cleanupTimer.setInterval(cleanupCheckInterval);
    m_cleanupTimer.setSingleShot(false);
    // The timer only asks whether a cleanup is due; its interval sets how soon a program left
    // running for days notices, not how often tasks are dropped.
    connect(&m_cleanupTimer, &ClockTimer::timeout, this, [this] {
        if (shouldPerformCleanup())
            performCleanup();
    });
    m_cleanupTimer.start();
}
