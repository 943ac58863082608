#pragma once

#include "Models/JSONCoding.h"
#include "Models/TaskItem.h"
#include "Models/TaskList.h"
#include "Services/ArchivedTask.h"
#include "Utilities/Clock.h"
#include "Utilities/Date.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// Every task the user deletes, alone or with its list, is copied here first: the task, the list
// it came from, when and why. The archive is only ever added to. It keeps at most 1000 entries,
// newest first, and once a day drops entries older than 30 days. The file,
// "deleted_tasks_archive.json" in the application data folder, is read once when the archive is
// first used; from then on the copy in memory is the authority and every change rewrites the
// whole file.
class DeletedTasksArchive : public QObject
{
    Q_OBJECT

public:
    // The whole content of the file.
    struct Archive
    {
        QList<ArchivedTask> tasks; // newest first
        Date lastCleanup;
        int version = 1;

        bool operator==(const Archive &) const = default;
    };

    static constexpr int maxArchiveSize = 1000;
    static constexpr int retentionDays = 30;
    static constexpr double cleanupCheckInterval = 86400.0;

    static QString archiveFileName() { return QStringLiteral("deleted_tasks_archive.json"); }
    // Entries the archive's form cannot hold (a date outside the years 0-9999 has no ISO 8601
    // text) are kept in this file beside it instead, in seconds since the reference date, so
    // they never stop the others from being saved.
    static QString unwritableFileName()
    {
        return QStringLiteral("deleted_tasks_archive.unwritable.json");
    }

    // The one archive of the process, made (and its file read) on first use.
    static DeletedTasksArchive &shared();

    // Loads the file and starts the daily clean-up check. The application uses shared(); tests
    // make their own.
    explicit DeletedTasksArchive(QObject *parent = nullptr);

    void archiveTask(
        const TaskItem &task, const TaskList &taskList, ArchivedTask::DeletionSource source);
    void archiveTasks(const QList<TaskItem> &tasks, const TaskList &taskList,
        ArchivedTask::DeletionSource source);

private:
    std::optional<QString> archiveURL() const;
    void loadArchive();
    void saveArchive();
    // Writes the archive; false when the file could not be written.
    bool writeArchive();
    void keepUnwritableAside(const QString &folder);
    bool shouldPerformCleanup() const;
    void performCleanup();
    void scheduleCleanup();

    static Archive emptyArchive();
    ArchivedTask makeEntry(
        const TaskItem &task, const TaskList &taskList, ArchivedTask::DeletionSource source) const;
    void trim();

    Archive m_archive;
    JSONEncoder m_encoder;
    JSONDecoder m_decoder;
    ClockTimer m_cleanupTimer;
};

template<>
struct JsonCoding<DeletedTasksArchive::Archive>
{
    static boost::json::value encode(
        const DeletedTasksArchive::Archive &archive, const CodingContext &context);
    static DeletedTasksArchive::Archive decode(
        const boost::json::value &value, const CodingContext &context);
};
