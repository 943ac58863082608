/*
 * Tests an archive of deleted tasks through the JSON file it leaves on disk. New deletions go to
 * the front, the list is cut at a thousand entries, and entries thirty calendar days old are
 * dropped, either when the archive is loaded or by a daily check while it is alive. Files prepared
 * by the helpers stand for earlier runs, so the clock and the file have to be set up before the
 * archive is constructed. Tasks that cannot be written and files that cannot be read are kept
 * beside the archive instead of being lost.
 */
#include "Models/JSONCoding.h"
#include "Services/DeletedTasksArchive.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/AppPaths.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/Logger.h"
#include "tests/support/StorageFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QFileInfo>

using namespace StorageFixtures;
using DeletionSource = ArchivedTask::DeletionSource;

namespace {

QString archivePath()
{
    return AppPaths::applicationSupportDirectory() + "/deleted_tasks_archive.json";
}

// The archive stores its dates as ISO 8601 text, so the decoder has to be switched to that form
// before reading. Going to the file each time checks what was really saved, not what the archive
// object remembers.
DeletedTasksArchive::Archive readArchive()
{
    JSONDecoder decoder;
    decoder.dateDecodingStrategy = DateEncodingStrategy::iso8601;
    return decoder.decode<DeletedTasksArchive::Archive>(readFile(archivePath()));
}

// Uses the same layout as the archive's own output. The damage test searches for text such as
// "version" : 1, with a space on both sides of the colon, so the pretty printing matters here. The
// function returns void because a failing QVERIFY leaves through a plain return, and that ends
// only this helper, not the calling test.
void writeArchive(const DeletedTasksArchive::Archive &archive)
{
    JSONEncoder encoder;
    encoder.dateEncodingStrategy = DateEncodingStrategy::iso8601;
    encoder.outputFormatting = OutputFormatting::prettyPrintedSortedKeys;
    QVERIFY(writeFile(archivePath(), encoder.encode(archive)));
}

// A random list id is enough here, because the tests using these entries compare only titles,
// order and dates.
ArchivedTask entry(const QString &title, Date deletedAt)
{
    ArchivedTask archived;
    archived.task = makeTask(QUuid::createUuid(), title);
    archived.taskListId = archived.task.listId;
    archived.taskListName = "Old list";
    archived.deletionDate = deletedAt;
    archived.deletedBy = DeletionSource::user;
    return archived;
}

QStringList titles(const QList<ArchivedTask> &entries)
{
    QStringList result;
    for (const ArchivedTask &archived : entries)
        result << archived.task.title;
    return result;
}

// The number goes into both the title and the third argument of makeTask, so a batch of 3 with
// prefix "new" gives new0, new1 and new2 in that order.
QList<TaskItem> numberedTasks(const QUuid &listId, int count, const QString &prefix)
{
    QList<TaskItem> tasks;
    for (int i = 0; i < count; ++i)
        tasks << makeTask(listId, prefix + QString::number(i), i);
    return tasks;
}

// 2025-04-15 09:30 in Berlin, summer time; thirty calendar days earlier was still winter time.
Date springNow()
{
    return Date::fromTimeIntervalSince1970(1744702200.0);
}

} // namespace

class tst_DeletedTasksArchive : public QObject
{
    Q_OBJECT

private:
    QStringList console;

private Q_SLOTS:
    // The thirty-day limit is counted in local calendar days, so the zone must be one with a known
    // change to summer time.
    void initTestCase() { qputenv("TZ", "Europe/Berlin"); }
    void cleanupTestCase() { qunsetenv("TZ"); }

    void init()
    {
        // Log writes still under way are finished before the directory is emptied, so that none
        // overlaps with the removal.
        Logger::shared().fileLogger().waitForPendingWrites();
        removeContents(AppPaths::applicationSupportDirectory());
        // The files have just been removed without StoreFile taking part, so whatever it remembers
        // about them has to go as well.
        StoreFile::forgetAll();
        Clock::setManual(referenceNow());
        console.clear();
        Console::setSink([this](const QString &line) { console << line; });
    }

    void cleanup()
    {
        Console::setSink({});
        Clock::reset();
    }

    void noFileMeansAnEmptyArchiveAndNoWrite()
    {
        // Constructing the archive is enough to load it. A missing file is a normal start: it
        // reports no error, and no empty file is created.
        DeletedTasksArchive archive;
        QVERIFY(!QFileInfo::exists(archivePath()));
        QVERIFY(console.isEmpty());
    }

    void aTaskTheArchiveCannotHoldNeverBlocksTheOthers()
    {
        const TaskList list = makeList("Errands");
        TaskItem far = makeTask(list.id, "Far");
        // Year 10000: no ISO 8601 text for it.
        far.dueDate = Date::fromTimeIntervalSince1970(253402300800.0 + 86400.0);
        DeletedTasksArchive archive;
        archive.archiveTask(makeTask(list.id, "Before"), list, DeletionSource::user);
        archive.archiveTask(far, list, DeletionSource::user);
        archive.archiveTask(makeTask(list.id, "After"), list, DeletionSource::user);
        // The newest deletion comes first, and the task that could not be written leaves no gap
        // between its neighbours.
        QCOMPARE(titles(readArchive().tasks), QStringList({"After", "Before"}));

        // The one the archive cannot hold is kept beside it, whole.
        const QString aside = AppPaths::applicationSupportDirectory() + u'/'
            + DeletedTasksArchive::unwritableFileName();
        // The file beside the archive is read with the decoder's default date form, plain numbers,
        // which can hold a date beyond the year 9999.
        const QList<ArchivedTask> kept = JSONDecoder().decode<QList<ArchivedTask>>(readFile(aside));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().task, far);

        // And a restart still reads every other deletion.
        StoreFile::forgetAll();
        // With StoreFile's memory cleared, this second archive has to take its entries from disk,
        // as it would after a restart.
        DeletedTasksArchive restarted;
        restarted.archiveTask(makeTask(list.id, "Later"), list, DeletionSource::user);
        QCOMPARE(titles(readArchive().tasks), QStringList({"Later", "After", "Before"}));
    }

    void archivedTaskIsWrittenPrettySortedWithIsoDates()
    {
        TaskList list = makeList("Errands");
        TaskItem task = makeTask(list.id, "Buy milk");
        task.dueDate = referenceNow().addingTimeInterval(86400);
        {
            // The clock moves between construction and deletion so that the two stored times can
            // be told apart: lastCleanup is 09:30, when the archive was made, and deletionDate is
            // 09:31.
            DeletedTasksArchive archive;
            Clock::advance(60);
            archive.archiveTask(task, list, DeletionSource::user);
        }

        const QByteArray bytes = readFile(archivePath());
        // Compact JSON would have no line breaks, so counting them is enough to show that the file
        // is pretty-printed.
        QVERIFY(bytes.count('\n') > 10);
        const boost::json::value root = parseJson(bytes);
        const boost::json::object &object = root.as_object();
        QCOMPARE(object.size(), std::size_t(3));
        // The parsed object cannot show how the keys were sorted in the file, so their positions
        // are compared in the raw bytes.
        QVERIFY(bytes.indexOf("\"lastCleanup\"") < bytes.indexOf("\"tasks\""));
        QVERIFY(bytes.indexOf("\"tasks\"") < bytes.indexOf("\"version\""));
        QCOMPARE(object.at("version").as_int64(), 1);
        QCOMPARE(object.at("lastCleanup").as_string(), "2025-03-01T09:30:00Z");

        const boost::json::object &stored = object.at("tasks").as_array().at(0).as_object();
        QCOMPARE(stored.at("deletedBy").as_string(), "user");
        QCOMPARE(stored.at("deletionDate").as_string(), "2025-03-01T09:31:00Z");
        QCOMPARE(stored.at("taskListName").as_string(), "Errands");
        QCOMPARE(QString::fromStdString(std::string(stored.at("taskListId").as_string())),
            uuidText(list.id));
        // The task carries its dates as text here, as numbers in its list's file.
        const boost::json::object &storedTask = stored.at("task").as_object();
        QCOMPARE(storedTask.at("createdAt").as_string(), "2025-03-01T09:30:00Z");
        QCOMPARE(storedTask.at("dueDate").as_string(), "2025-03-02T09:30:00Z");
        QVERIFY(bytes.indexOf("\"createdAt\"") < bytes.indexOf("\"dueDate\""));

        const DeletedTasksArchive::Archive read = readArchive();
        QCOMPARE(read.tasks.size(), 1);
        // Comparing the whole task shows that its dates survive the way through text and back. The
        // times used here are whole seconds.
        QCOMPARE(read.tasks.first().task, task);
    }

    void sourcesAreWrittenAsTheirTexts_data()
    {
        QTest::addColumn<DeletionSource>("source");
        QTest::addColumn<QString>("text");
        QTest::newRow("user") << DeletionSource::user << "user";
        QTest::newRow("autoComplete") << DeletionSource::autoComplete << "auto_complete";
        QTest::newRow("listDeletion") << DeletionSource::listDeletion << "list_deletion";
        QTest::newRow("migration") << DeletionSource::migration << "migration";
        QTest::newRow("cleanup") << DeletionSource::cleanup << "cleanup";
    }

    void sourcesAreWrittenAsTheirTexts()
    {
        QFETCH(DeletionSource, source);
        QFETCH(QString, text);
        const TaskList list = makeList("L");
        DeletedTasksArchive archive;
        archive.archiveTask(makeTask(list.id, "t"), list, source);
        const boost::json::value root = parseJson(readFile(archivePath()));
        QCOMPARE(
            QString::fromStdString(std::string(root.at("tasks").at(0).at("deletedBy").as_string())),
            text);
        QCOMPARE(readArchive().tasks.first().deletedBy, source);
    }

    void theArchiveHoldsAtMostAThousand_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("batch");
        QTest::addColumn<QString>("expectedFirst");
        QTest::addColumn<QString>("expectedLast");
        // 1000 + 1 is one too many, so the entry at the end, old999, is dropped and old998 becomes
        // the last.
        QTest::newRow("one into a full archive") << 1000 << 1 << "new0"
                                                 << "old998";
        // A batch can be larger than the archive by itself: new0 to new999 stay, and the last 200
        // of the batch are never kept.
        QTest::newRow("1200 into an empty archive") << 0 << 1200 << "new0"
                                                    << "new999";
        // 999 + 2 makes 1001. Only old998 has to go, which leaves old997 at the end.
        QTest::newRow("two into 999") << 999 << 2 << "new0"
                                      << "old997";
        QTest::newRow("under the bound") << 3 << 2 << "new0"
                                         << "old2";
    }

    void theArchiveHoldsAtMostAThousand()
    {
        QFETCH(int, stored);
        QFETCH(int, batch);
        QFETCH(QString, expectedFirst);
        QFETCH(QString, expectedLast);
        DeletedTasksArchive::Archive existing;
        // A cleanup dated now is not due again, so loading leaves the prepared entries alone and
        // only the size limit is at work.
        existing.lastCleanup = referenceNow();
        for (int i = 0; i < stored; ++i)
            existing.tasks << entry("old" + QString::number(i), referenceNow());
        writeArchive(existing);

        const TaskList list = makeList("Big");
        DeletedTasksArchive archive;
        // A single task and a batch go in through different methods, and both must keep to the
        // same limit.
        if (batch == 1)
            archive.archiveTask(makeTask(list.id, "new0"), list, DeletionSource::user);
        else
            archive.archiveTasks(
                numberedTasks(list.id, batch, "new"), list, DeletionSource::listDeletion);

        const QStringList kept = titles(readArchive().tasks);
        QCOMPARE(kept.size(), std::min(1000, stored + batch));
        QCOMPARE(kept.first(), expectedFirst);
        QCOMPARE(kept.last(), expectedLast);
        // The batch keeps its order at the front.
        for (int i = 0; i < std::min(batch, 1000); ++i)
            QCOMPARE(kept[i], "new" + QString::number(i));
    }

    void cleanupOnLoad_data()
    {
        QTest::addColumn<double>("sinceCleanup");
        QTest::addColumn<bool>("cleans");
        QTest::newRow("23 hours") << 23.0 * 3600 << false;
        QTest::newRow("25 hours") << 25.0 * 3600 << true;
        // A last cleanup 50 hours ahead of the clock, as after the clock was set back, counts as
        // not due.
        QTest::newRow("in the future") << -50.0 * 3600 << false;
    }

    void cleanupOnLoad()
    {
        QFETCH(double, sinceCleanup);
        QFETCH(bool, cleans);
        const Date now = referenceNow();
        const Date cutoff = now.addingTimeInterval(-30.0 * 86400); // no clock change in February
        DeletedTasksArchive::Archive existing;
        existing.lastCleanup = now.addingTimeInterval(-sinceCleanup);
        existing.tasks << entry("recent", now.addingTimeInterval(-3600))
                       << entry("a second inside", cutoff.addingTimeInterval(1))
                       << entry("at the cut-off", cutoff)
                       << entry("long gone", cutoff.addingTimeInterval(-86400 * 5));
        writeArchive(existing);
        const QByteArray before = readFile(archivePath());

        DeletedTasksArchive archive;
        if (!cleans) {
            // When no cleanup is due, loading must not even rewrite the file, although two of its
            // entries are old enough to go.
            QCOMPARE(readFile(archivePath()), before);
            return;
        }
        const DeletedTasksArchive::Archive read = readArchive();
        // An entry has to be later than the cut-off to stay. The one exactly at it is dropped,
        // while one second later is enough to be kept.
        QCOMPARE(titles(read.tasks), QStringList({"recent", "a second inside"}));
        QCOMPARE(read.lastCleanup, now);
    }

    void cutOffCountsCalendarDays()
    {
        // Thirty days back from mid-April crosses the change to summer time: the cut-off is 30
        // days of the calendar, 30 * 24 hours minus one hour before now.
        Clock::setManual(springNow());
        const Date calendarCutoff = springNow().addingTimeInterval(-30.0 * 86400 + 3600);
        DeletedTasksArchive::Archive existing;
        // Two days since the last cleanup make one due on loading, so the cut-off is applied at
        // once.
        existing.lastCleanup = springNow().addingTimeInterval(-2 * 86400);
        // The second entry is 60 seconds older than the calendar cut-off, yet 59 minutes inside a
        // span of 720 hours. It would survive if the limit were counted in hours, so its removal
        // shows that days are counted.
        existing.tasks << entry("after the calendar cut-off", calendarCutoff.addingTimeInterval(1))
                       << entry("within 720 hours only", calendarCutoff.addingTimeInterval(-60));
        writeArchive(existing);

        DeletedTasksArchive archive;
        QCOMPARE(titles(readArchive().tasks), QStringList {"after the calendar cut-off"});
    }

    void theDailyCheckDropsOldEntries()
    {
        const TaskList list = makeList("L");
        DeletedTasksArchive archive;
        archive.archiveTask(makeTask(list.id, "doomed"), list, DeletionSource::user);
        const QByteArray written = readFile(archivePath());

        // One second short of a day the check has not run yet, so the file is still byte for byte
        // the same.
        Clock::advance(86399);
        QCOMPARE(readFile(archivePath()), written);

        // The first check, a day after the archive was made: a cleanup that removes nothing.
        Clock::advance(1);
        QCOMPARE(titles(readArchive().tasks), QStringList {"doomed"});
        // The cleanup time is saved even when nothing was removed.
        QCOMPARE(readArchive().lastCleanup, Clock::now());

        // 1 + 28 days bring the entry to an age of 29 days. The archive object has to stay alive
        // through these steps, since it is what runs the daily check.
        Clock::advance(28 * 86400);
        QCOMPARE(titles(readArchive().tasks), QStringList {"doomed"});
        // Day 30: the entry sits exactly at the cut-off and goes.
        Clock::advance(86400);
        QVERIFY(readArchive().tasks.isEmpty());
        QCOMPARE(readArchive().lastCleanup, Clock::now());
    }

    void unreadableArchiveIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QByteArray>("replacement");
        QTest::newRow("unknown deletedBy") << QByteArray("\"user\"") << QByteArray("\"someone\"");
        QTest::newRow("no version") << QByteArray("\"version\" : 1") << QByteArray("\"other\" : 1");
        // Only the closing brace is taken away, so the entries themselves are intact but the text
        // is no longer valid JSON.
        QTest::newRow("cut short")
            << QByteArray("\"version\" : 1\n}") << QByteArray("\"version\" : 1");
    }

    void unreadableArchiveIsKeptAside()
    {
        QFETCH(QByteArray, damage);
        QFETCH(QByteArray, replacement);
        DeletedTasksArchive::Archive existing;
        existing.lastCleanup = referenceNow();
        existing.tasks << entry("precious", referenceNow());
        writeArchive(existing);
        QByteArray original = readFile(archivePath());
        // QByteArray::replace changes nothing when the text is not found, so this makes sure the
        // damage really reaches the file.
        QVERIFY2(original.contains(damage), original.constData());
        original.replace(damage, replacement);
        QVERIFY(writeFile(archivePath(), original));

        DeletedTasksArchive archive;
        QCOMPARE(console.size(), 1);
        QVERIFY(console.first().startsWith("Error loading deleted tasks archive: "));
        // Loading reports the problem once and leaves the damaged file where it is, unchanged.
        QCOMPARE(readFile(archivePath()), original);

        const TaskList list = makeList("L");
        // The first write after a failed load moves the damaged file aside before a new archive
        // takes its place. The new file therefore holds only this task, and "precious" is still in
        // the old bytes.
        archive.archiveTask(makeTask(list.id, "new"), list, DeletionSource::user);
        QCOMPARE(titles(readArchive().tasks), QStringList {"new"});
        // The suffix is the manual clock's time in UTC without separators: 2025-03-01T09:30:00Z
        // becomes 20250301T093000Z, even though the local zone is Berlin.
        const QString aside = archivePath() + ".unreadable-20250301T093000Z";
        QCOMPARE(readFile(aside), original);
    }

    void sharedIsOneInstance()
    {
        QCOMPARE(&DeletedTasksArchive::shared(), &DeletedTasksArchive::shared());
    }
};

TOVRELA_TEST_MAIN(tst_DeletedTasksArchive)
#include "tst_DeletedTasksArchive.moc"
