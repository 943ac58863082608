/*
 * These tests pin down how task lists, task items and ideal blocks are stored: the first two as
 * JSON files in Documents, the last in the settings. LocalStorage objects share one process-wide
 * state for each file, so most tests act through one object and then check the raw bytes, a second
 * object, or a state emptied with StoreFile::forgetAll, which stands for a new process. The manual
 * clock decides when the list cache expires, when a backup is due and how backups and unreadable
 * files are named. Failures are observed through the console lines, the messages of StorageStatus
 * and the captured log, because the load and save calls for lists and tasks report them there,
 * while createBackup and deleteFile throw.
 */
#include "Models/JSONCoding.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StorageStatus.h"
#include "Services/Persistence/StorageError.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "Utilities/Logger.h"
#include "tests/support/StorageFixtures.h"
#include "tests/support/TaskStoreFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSettings>

#include <cmath>
#include <limits>
#include <sys/stat.h>

using namespace StorageFixtures;

namespace {

// Guards dataLog. Qt may call a message handler from any thread, so both the handler and the tests
// take this lock before they touch the list.
QMutex logMutex;
QStringList dataLog;
QtMessageHandler previousHandler = nullptr;

// Keeps messages whose category ends in ".Data" for the tests and passes the others to the handler
// installed before, so that ordinary test output still appears.
void captureDataLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The category may be a null pointer, so an empty string takes its place before the
    // comparison.
    if (QByteArray(context.category ? context.category : "").endsWith(".Data")) {
        QMutexLocker lock(&logMutex);
        dataLog << text;
        return;
    }
    previousHandler(type, context, text);
}

// Decodes bytes without going through LocalStorage, so a test can compare what is really in the
// file with what the storage answers.
QList<TaskItem> decodeTasks(const QByteArray &bytes)
{
    return JSONDecoder().decode<QList<TaskItem>>(bytes);
}

QList<TaskList> decodeLists(const QByteArray &bytes)
{
    return JSONDecoder().decode<QList<TaskList>>(bytes);
}

using TaskStoreFixture::names;
using TaskStoreFixture::titles;

QList<qint64> positions(const QList<TaskItem> &items)
{
    QList<qint64> result;
    for (const TaskItem &item : items)
        result << item.position;
    return result;
}

// "taskLists.json_20250301T093000Z.backup": no ':', which FAT and exFAT refuse.
QString backupName(const QString &fileName, Date at)
{
    // The time is turned into UTC first, and the letters in single quotes are copied as they
    // stand. With the test clock at 09:30:00 UTC on 1 March 2025 this gives 20250301T093000Z.
    return fileName + u'_'
        + at.toDateTime().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
        + QStringLiteral(".backup");
}

// The form earlier versions wrote: "taskLists.json_2025-03-01T09:30:00Z.backup".
QString colonBackupName(const QString &fileName, Date at)
{
    return fileName + u'_' + at.toDateTime().toUTC().toString(Qt::ISODate)
        + QStringLiteral(".backup");
}

// Returns the permission bits alone: the mask 07777 strips the file type that st_mode also
// carries. A file that cannot be examined gives 0, which matches none of the modes the tests
// expect.
mode_t modeOf(const QString &path)
{
    // The word "struct" is needed because the function stat hides the type of the same name, and
    // the empty braces set the fields to zero.
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// The number of names the file's data has. A value of 1 means that no hard link shares it, and 0
// that the file could not be examined.
nlink_t linkCount(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_nlink;
}

// A task file whose second record has a status outside the enumeration.
QByteArray taskFileWithOneBadRecord(const QUuid &listId)
{
    // The tasks are encoded first and the second status is overwritten in the JSON tree, since the
    // test needs a text that the encoder would not produce from a valid TaskItem.
    const QList<TaskItem> tasks {makeTask(listId, "first", 0), makeTask(listId, "second", 1)};
    boost::json::value root = parseJson(JSONEncoder().encode(tasks));
    root.as_array()[1].as_object()["status"] = "Done";
    return serializeJson(root, OutputFormatting::compact);
}

// The store files in Documents, without the program's log.
QStringList storeEntries()
{
    QStringList found = entries(AppPaths::documentsDirectory());
    // The program's log lives in the same folder and may appear at any moment, so tests that
    // compare the whole folder listing have to leave it out.
    found.removeIf([](const QString &name) { return name.startsWith("app_logs.txt"); });
    return found;
}

} // namespace

// The tests depend on init for their isolation: files, settings and the state shared between
// LocalStorage objects would otherwise carry over from one test to the next. StorageStatus is not
// part of init, so a test that compares its messages resets it first.
class tst_LocalStorage : public QObject
{
    Q_OBJECT

private:
    QStringList console;

    // Matches by the opening words because the rest of such a line is the reason of the failure,
    // whose wording the tests leave open.
    QStringList consoleLinesStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : console) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }

    static QStringList dataLogLines()
    {
        // The wait comes before the lock. A pending write that ends up in captureDataLog needs the
        // same mutex, so waiting with the lock held could block both sides.
        Logger::shared().fileLogger().waitForPendingWrites();
        QMutexLocker lock(&logMutex);
        return dataLog;
    }

    // Names of the files that were set aside as unreadable. Tests compare the whole list, so an
    // extra copy fails them just as a missing one does.
    static QStringList asideFiles()
    {
        QStringList found;
        for (const QString &name : storeEntries()) {
            if (name.contains(QStringLiteral(".unreadable-")))
                found << name;
        }
        return found;
    }

private Q_SLOTS:
    // The handler is installed once for the whole class, and the one it replaces is put back at
    // the end. The list it fills is emptied before each test.
    void initTestCase() { previousHandler = qInstallMessageHandler(captureDataLog); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void init()
    {
        // Pending log writes are finished first, so that a late one from the previous test does
        // not land in the folder or the list that are about to be emptied.
        Logger::shared().fileLogger().waitForPendingWrites();
        removeContents(AppPaths::documentsDirectory());
        QSettings().clear();
        // The files were just removed behind the store's back. What it still remembers of them,
        // such as cached lists and backup times, has to go as well.
        StoreFile::forgetAll();
        Clock::setManual(referenceNow());
        console.clear();
        Console::setSink([this](const QString &line) { console << line; });
        QMutexLocker lock(&logMutex);
        dataLog.clear();
    }

    // The sink's lambda holds this object, so it is taken away before the object can go. The clock
    // returns to real time for whatever runs next.
    void cleanup()
    {
        Console::setSink({});
        Clock::reset();
    }

    // --- task lists and their cache --------------------------------------------------------

    void firstLaunchHasNoListsAndSays()
    {
        // A missing list file reads as no lists, but it is reported. The line must be longer than
        // its fixed opening, so some reason has to follow it.
        LocalStorage storage;
        QVERIFY(storage.loadTaskLists().isEmpty());
        QCOMPARE(console.size(), 1);
        QVERIFY(console.first().startsWith("Failed to load task lists: "));
        QVERIFY(console.first().size() > QStringLiteral("Failed to load task lists: ").size());

        storage.saveTaskLists({makeList("Inbox")});
        QCOMPARE(decodeLists(readFile(documentsPath("taskLists.json"))).size(), 1);
        // Nothing to copy at the first write, and no backups folder either.
        QVERIFY(!QFileInfo::exists(backupsPath()));
    }

    // The names are deliberately out of alphabetical order, to show that the file and the load
    // keep the order given. The bytes must equal what the encoder writes by default.
    void listsKeepTheirOrderAndForm()
    {
        LocalStorage storage;
        const QList<TaskList> lists {makeList("B"), makeList("A"), makeList("C")};
        storage.saveTaskLists(lists);
        const QByteArray bytes = readFile(documentsPath("taskLists.json"));
        QCOMPARE(bytes, JSONEncoder().encode(lists));
        QVERIFY(!bytes.contains('\n'));
        // Ten seconds are more than the five the cache lasts, so this load decodes the file
        // instead of returning the list it was given.
        Clock::advance(10);
        QCOMPARE(storage.loadTaskLists(), lists);
    }

    // The cache answers while its age is below five seconds: 4.999 s still gives the saved list,
    // and 5.0 s already gives the file's.
    void cacheAnswersForFiveSeconds_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("fromCache");
        QTest::newRow("just saved") << 0.0 << true;
        QTest::newRow("4.999 s") << 4.999 << true;
        QTest::newRow("5.0 s") << 5.0 << false;
        QTest::newRow("a minute") << 60.0 << false;
    }

    // After the save the file is changed directly, so the name that comes back shows which source
    // answered.
    void cacheAnswersForFiveSeconds()
    {
        QFETCH(double, age);
        QFETCH(bool, fromCache);
        LocalStorage storage;
        storage.saveTaskLists({makeList("saved")});
        // Another program changes the file behind the cache's back.
        QVERIFY(writeFile(documentsPath("taskLists.json"),
            JSONEncoder().encode(QList<TaskList> {makeList("on disk")})));
        Clock::advance(age);
        QCOMPARE(names(storage.loadTaskLists()), QStringList {fromCache ? "saved" : "on disk"});
        // Every owner shares the one cache of the file.
        QCOMPARE(
            names(LocalStorage().loadTaskLists()), QStringList {fromCache ? "saved" : "on disk"});
    }

    void aFailedLoadLeavesTheCacheAlone()
    {
        LocalStorage storage;
        storage.saveTaskLists({makeList("saved")});
        // Six seconds put the load past the cache, so it meets the broken text.
        Clock::advance(6);
        QVERIFY(writeFile(documentsPath("taskLists.json"), "not json"));
        QVERIFY(storage.loadTaskLists().isEmpty());
        QCOMPARE(consoleLinesStartingWith("Failed to load task lists: ").size(), 1);
        // A load that can decode nothing returns an empty list and reports once, but it leaves the
        // file untouched. Moving it aside is left to the next save.
        QCOMPARE(readFile(documentsPath("taskLists.json")), QByteArray("not json"));
    }

    void aFailedSaveEmptiesTheCache()
    {
        LocalStorage storage;
        storage.saveTaskLists({makeList("good")});
        TaskList broken = makeList("broken");
        PropertyDefinition definition;
        // JSON has no form for NaN, so encoding this list fails and with it the save.
        definition.width = std::numeric_limits<double>::quiet_NaN();
        broken.propertyDefinitions << definition;
        storage.saveTaskLists({broken});
        QCOMPARE(consoleLinesStartingWith("Failed to save task lists: ").size(), 1);
        // The file keeps the last good array, and the next load goes to it at once.
        QVERIFY(writeFile(documentsPath("taskLists.json"),
            JSONEncoder().encode(QList<TaskList> {makeList("on disk")})));
        // The clock has not moved since the first save, so a cache that was still valid would
        // answer "good". Getting "on disk" proves that the failed save dropped it.
        QCOMPARE(names(storage.loadTaskLists()), QStringList {"on disk"});
    }

    void saveAndDeleteOneList()
    {
        LocalStorage storage;
        TaskList a = makeList("A");
        const TaskList b = makeList("B");
        // The same list is stored twice on purpose. Saving it again under its id changes the first
        // entry alone, so the third keeps the name "A".
        storage.saveTaskLists({a, b, a});
        a.name = "A renamed";
        storage.saveTaskList(a);
        QCOMPARE(names(storage.loadTaskLists()), QStringList({"A renamed", "B", "A"}));
        // A list whose id is not stored yet goes to the end.
        storage.saveTaskList(makeList("C"));
        QCOMPARE(names(storage.loadTaskLists()), QStringList({"A renamed", "B", "A", "C"}));

        // Deleting, unlike saving, acts on both entries with this id.
        storage.deleteTaskList(a.id);
        QCOMPARE(names(storage.loadTaskLists()), QStringList({"B", "C"}));
        const QByteArray before = readFile(documentsPath("taskLists.json"));
        // Deleting an id that is not stored leaves the bytes of the file as they were.
        storage.deleteTaskList(QUuid::createUuid());
        QCOMPARE(readFile(documentsPath("taskLists.json")), before);
        QCOMPARE(names(decodeLists(before)), QStringList({"B", "C"}));
    }

    // --- backups ---------------------------------------------------------------------------

    void backupAtMostEveryThreeHundredSeconds_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("backedUp");
        QTest::newRow("299 s") << 299.0 << false;
        QTest::newRow("exactly 300 s") << 300.0 << false;
        QTest::newRow("300.5 s") << 300.5 << true;
        QTest::newRow("an hour") << 3600.0 << true;
    }

    // The gap runs from the first save to the second. When it is long enough, the backup bears the
    // time of the second save but holds the bytes of the first, because the copy is made before
    // the file is replaced.
    void backupAtMostEveryThreeHundredSeconds()
    {
        QFETCH(double, gap);
        QFETCH(bool, backedUp);
        LocalStorage storage;
        // The first save finds no file, copies nothing, but starts the 300 seconds.
        storage.saveTaskLists({makeList("one")});
        const QByteArray first = readFile(documentsPath("taskLists.json"));
        Clock::advance(gap);
        storage.saveTaskLists({makeList("two")});
        if (!backedUp) {
            QVERIFY(entries(backupsPath()).isEmpty());
            return;
        }
        const QString expected = backupName("taskLists.json", Clock::now());
        QCOMPARE(entries(backupsPath()), QStringList {expected});
        QCOMPARE(readFile(backupsPath() + u'/' + expected), first);
    }

    // The times are 0 s, 301 s and 311 s. The second save makes the backup, and the third comes
    // ten seconds later from another object. If each object kept its own time, the third save
    // could make a second copy.
    void backupBookkeepingIsSharedByOwners()
    {
        LocalStorage a;
        LocalStorage b;
        a.saveTaskLists({makeList("one")});
        Clock::advance(301);
        a.saveTaskLists({makeList("two")});
        Clock::advance(10);
        b.saveTaskLists({makeList("three")});
        QCOMPARE(entries(backupsPath()).size(), 1);
    }

    void backupInTheSameSecondFails()
    {
        LocalStorage storage;
        QVERIFY(writeFile(documentsPath("taskLists.json"), "[]"));
        // Called directly, createBackup does not wait for the 300 seconds. The clock stands still,
        // so the second call arrives at the same name and throws instead of replacing the first
        // copy.
        storage.createBackup("taskLists.json");
        QVERIFY_THROWS_EXCEPTION(StorageError, storage.createBackup("taskLists.json"));
        QCOMPARE(entries(backupsPath()).size(), 1);
        // No file, no copy and no error.
        storage.createBackup("taskItems_none.json");
        QCOMPARE(entries(backupsPath()).size(), 1);
    }

    void pruningKeepsTheNewestTenByTheTimeInTheName()
    {
        // Ten dated backups whose file times run the other way round, an undated one, and
        // another file's backups, which are not this file's business.
        QDir().mkpath(backupsPath());
        QStringList dated;
        // With i = 0 the name says ten days ago and the file time says now; with i = 9 the name
        // says one day ago and the file time nine minutes ago. Pruning by file time would
        // therefore remove the wrong copies.
        for (int i = 0; i < 10; ++i) {
            // Older copies still carry the earlier name form; the time is read from both.
            const Date at = referenceNow().addingTimeInterval(-86400.0 * (10 - i));
            const QString name
                = i % 2 == 0 ? colonBackupName("taskLists.json", at) : backupName("taskLists.json", at);
            dated << name;
            QVERIFY(writeFile(backupsPath() + u'/' + name, "[]"));
            QFile file(backupsPath() + u'/' + name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The file is open for writing here because setFileTime works on an open file.
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * i),
                QFileDevice::FileModificationTime));
        }
        // A name with the right beginning and end but no time in it. It is absent from the
        // expected list: an undated copy is removed before any of the newest ten dated ones.
        const QString undated = "taskLists.json_copy.backup";
        QVERIFY(writeFile(backupsPath() + u'/' + undated, "[]"));
        const QString otherFile
            = backupName("taskItems_" + uuidText(QUuid::createUuid()) + ".json", referenceNow());
        QVERIFY(writeFile(backupsPath() + u'/' + otherFile, "[]"));
        QVERIFY(writeFile(backupsPath() + "/notes.txt", "keep"));

        QVERIFY(writeFile(documentsPath("taskLists.json"), "[]"));
        // The file exists and the store has no record of an earlier backup, so this save makes
        // one. That is the eleventh dated copy, and it sets off the pruning.
        LocalStorage().saveTaskLists({makeList("now")});

        // Of eleven dated copies the oldest goes, which leaves nine old ones and the new one. The
        // other file's backup and the notes are not counted towards the ten. Sorting brings the
        // list into the order in which entries returns the names.
        QStringList expected = dated.mid(1);
        expected << backupName("taskLists.json", referenceNow()) << otherFile << "notes.txt";
        expected.sort();
        QCOMPARE(entries(backupsPath()), expected);
    }

    // --- task files ------------------------------------------------------------------------

    void taskFilesAreNamedByTheUpperCaseListId()
    {
        // Saving a single task is enough to create the list's file. The upper-case id is part of
        // the name, and on a file system that tells case apart a lower-case name would be a
        // different file.
        const QUuid listId = QUuid::createUuid();
        LocalStorage storage;
        storage.saveTaskItem(makeTask(listId, "one"));
        const QString upper
            = "taskItems_" + listId.toString(QUuid::WithoutBraces).toUpper() + ".json";
        QCOMPARE(storeEntries(), QStringList {upper});
        QCOMPARE(LocalStorage::taskItemsFileName(listId), upper);
        QCOMPARE(titles(storage.loadTaskItems(listId)), QStringList {"one"});
    }

    void saveTaskItemReplacesTheFirstAndDeleteRemovesAll()
    {
        const QUuid listId = QUuid::createUuid();
        // Two tasks share this id. As with lists, saving replaces the first one and leaves "a
        // again", while deleting removes both.
        const QUuid twin = QUuid::createUuid();
        LocalStorage storage;
        storage.saveTaskItems(
            {makeTask(listId, "a", 0, referenceNow(), twin), makeTask(listId, "b", 1),
                makeTask(listId, "a again", 2, referenceNow(), twin)},
            listId);
        storage.saveTaskItem(makeTask(listId, "a changed", 0, referenceNow(), twin));
        QCOMPARE(titles(storage.loadTaskItems(listId)), QStringList({"a changed", "b", "a again"}));
        storage.saveTaskItem(makeTask(listId, "c", 3));
        QCOMPARE(
            titles(storage.loadTaskItems(listId)), QStringList({"a changed", "b", "a again", "c"}));

        storage.deleteTaskItem(twin, listId);
        QCOMPARE(titles(storage.loadTaskItems(listId)), QStringList({"b", "c"}));
        // What the file holds is what the list says, whatever the shared copy did.
        QCOMPARE(
            titles(decodeTasks(readFile(documentsPath(LocalStorage::taskItemsFileName(listId))))),
            QStringList({"b", "c"}));
    }

    // Deleting a task from a list that has no file still writes one, holding an empty array.
    void deleteTaskItemWithoutAFileLeavesAnEmptyArray()
    {
        const QUuid listId = QUuid::createUuid();
        LocalStorage().deleteTaskItem(QUuid::createUuid(), listId);
        QCOMPARE(
            readFile(documentsPath(LocalStorage::taskItemsFileName(listId))), QByteArray("[]"));
    }

    // Each row gives the positions as stored and the creation times in seconds after the reference
    // time. The task at index i is titled "t" followed by i, so the expected titles show the new
    // order.
    void positionRepair_data()
    {
        QTest::addColumn<QList<qint64>>("stored");
        QTest::addColumn<QList<double>>("created");
        QTest::addColumn<QStringList>("expectedTitles");
        QTest::addColumn<QList<qint64>>("expectedPositions");
        QTest::addColumn<bool>("rewritten");

        // The creation times 30, 10 and 20 put t1 first, then t2, then t0, and they are numbered
        // 0, 1, 2 in that order.
        QTest::newRow("all zero, renumbered in creation order")
            << QList<qint64> {0, 0, 0} << QList<double> {30, 10, 20}
            << QStringList {"t1", "t2", "t0"} << QList<qint64> {0, 1, 2} << true;
        // One repeated position is enough to renumber the whole list. t2 was created first, at 5,
        // and comes first although its position 7 was unique; t0 and t1 share the time 10 and keep
        // their order in the file.
        QTest::newRow("one duplicate, equal times keep file order")
            << QList<qint64> {4, 4, 7} << QList<double> {10, 10, 5}
            << QStringList {"t2", "t0", "t1"} << QList<qint64> {0, 1, 2} << true;
        // Gaps are no reason for a repair: 0, 5, 9 are distinct, so the positions stay and the
        // file is not written.
        QTest::newRow("distinct with gaps, as stored")
            << QList<qint64> {0, 5, 9} << QList<double> {30, 10, 20}
            << QStringList {"t0", "t1", "t2"} << QList<qint64> {0, 5, 9} << false;
        // Distinct positions are left alone even when they do not rise, and the load does not sort
        // by them either: the tasks come back in the order of the file.
        QTest::newRow("distinct out of order, as stored")
            << QList<qint64> {2, 0, 1} << QList<double> {1, 2, 3} << QStringList {"t0", "t1", "t2"}
            << QList<qint64> {2, 0, 1} << false;
    }

    void positionRepair()
    {
        QFETCH(QList<qint64>, stored);
        QFETCH(QList<double>, created);
        QFETCH(QStringList, expectedTitles);
        QFETCH(QList<qint64>, expectedPositions);
        QFETCH(bool, rewritten);

        const QUuid listId = QUuid::createUuid();
        QList<TaskItem> tasks;
        for (int i = 0; i < stored.size(); ++i) {
            tasks << makeTask(listId, QStringLiteral("t%1").arg(i), stored[i],
                referenceNow().addingTimeInterval(created[i]));
        }
        const QString path = documentsPath(LocalStorage::taskItemsFileName(listId));
        const QByteArray original = JSONEncoder().encode(tasks);
        QVERIFY(writeFile(path, original));

        LocalStorage storage;
        const QList<TaskItem> loaded = storage.loadTaskItems(listId);
        QCOMPARE(titles(loaded), expectedTitles);
        QCOMPARE(positions(loaded), expectedPositions);
        // Without a repair the load must not write at all, so the bytes are the same and not even
        // the backups folder appears.
        if (!rewritten) {
            QCOMPARE(readFile(path), original);
            QVERIFY(!QFileInfo::exists(backupsPath()));
            return;
        }
        // After a repair the file must already hold the renumbered list. Otherwise the new numbers
        // would exist in memory alone.
        QCOMPARE(decodeTasks(readFile(path)), loaded);
        // The repair is a write like any other: the file as it was went to the backups first.
        const QStringList backups = entries(backupsPath());
        QCOMPARE(backups.size(), 1);
        QCOMPARE(readFile(backupsPath() + u'/' + backups.first()), original);
        // A second load finds nothing to repair.
        QCOMPARE(storage.loadTaskItems(listId), loaded);
    }

    void failedTaskSaveIsReported()
    {
        const QUuid listId = QUuid::createUuid();
        LocalStorage storage;
        storage.saveTaskItem(makeTask(listId, "kept"));
        TaskItem bad = makeTask(listId, "bad");
        // The NaN makes encoding fail, so the save is reported and the file keeps the task saved
        // before.
        bad.properties.insert("Estimated Time", PropertyValue::number(std::nan("")));
        storage.saveTaskItem(bad);
        QCOMPARE(consoleLinesStartingWith(
                     "Failed to save task items for list " + uuidText(listId) + ": ")
                     .size(),
            1);
        QCOMPARE(titles(storage.loadTaskItems(listId)), QStringList {"kept"});
    }

    // Deleting an existing file says nothing, and loading the missing file afterwards says nothing
    // either: the next delete finds the console still empty. Only that second delete, which has no
    // file to remove, adds a line.
    void deleteTaskItemsRemovesTheFile()
    {
        const QUuid listId = QUuid::createUuid();
        LocalStorage storage;
        storage.saveTaskItem(makeTask(listId, "one"));
        storage.deleteTaskItems(listId);
        QVERIFY(storeEntries().isEmpty());
        QVERIFY(console.isEmpty());
        QVERIFY(storage.loadTaskItems(listId).isEmpty());

        storage.deleteTaskItems(listId);
        QCOMPARE(console.size(), 1);
        QVERIFY(console.first().startsWith(
            "Failed to delete task items file for list " + uuidText(listId) + ": "));
    }

    // The shared decoded copy must never hide what another program wrote.
    void loadSeesChangesMadeOutsideTheProcess()
    {
        const QUuid listId = QUuid::createUuid();
        const QString path = documentsPath(LocalStorage::taskItemsFileName(listId));
        LocalStorage storage;
        storage.saveTaskItem(makeTask(listId, "ours"));
        QCOMPARE(titles(storage.loadTaskItems(listId)), QStringList {"ours"});

        // Rewritten in place, same inode.
        QFile file(path);
        // Truncating keeps the same file and replaces its content, so a check of the file's
        // identity alone would not notice the change. The longer title changes the size as well.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(JSONEncoder().encode(QList<TaskItem> {makeTask(listId, "theirs, longer")}));
        file.close();
        // The clock has not moved since the save. Task files have no grace period as the list file
        // has, so the change must show at once.
        QCOMPARE(titles(storage.loadTaskItems(listId)), QStringList {"theirs, longer"});

        // This save has to start from what the file holds now. Building on the copy kept from the
        // earlier read would drop the other program's task.
        storage.saveTaskItem(makeTask(listId, "ours again"));
        QCOMPARE(
            titles(decodeTasks(readFile(path))), QStringList({"theirs, longer", "ours again"}));
        QFile::remove(path);
        QVERIFY(storage.loadTaskItems(listId).isEmpty());
    }

    // A save after a read reuses the stored bytes of the tasks it does not change; whatever the
    // stored text looks like, the file must then hold exactly the tasks the list has.
    void saveAfterReadWritesExactlyTheList_data()
    {
        QTest::addColumn<QStringList>("storedTitles");
        QTest::addColumn<bool>("pretty");
        QTest::newRow("plain") << QStringList {"one", "two", "three"} << false;
        // These titles contain brackets, escaped quotes, backslashes and the sequence that
        // separates two records. Finding the record boundaries by searching for such characters
        // without regard to strings would cut in the wrong place.
        QTest::newRow("brackets, quotes and escapes")
            << QStringList {"a \"quoted\" [x], {y}", "back\\slash\\\"]", "},{\"id\":\"x\"}", "\\"}
            << false;
        QTest::newRow("text with spaces written pretty") << QStringList {"x y", "[ z ]"} << true;
        QTest::newRow("empty list") << QStringList {} << false;
    }

    void saveAfterReadWritesExactlyTheList()
    {
        QFETCH(QStringList, storedTitles);
        QFETCH(bool, pretty);
        const QUuid listId = QUuid::createUuid();
        QList<TaskItem> tasks;
        for (int i = 0; i < storedTitles.size(); ++i) {
            // The position is the index, so all positions differ and the load does not rewrite the
            // file with its repair.
            TaskItem task = makeTask(listId, storedTitles[i], i);
            task.description = "line one\nline \"two\"";
            task.properties.insert("Note, [1]", PropertyValue::text("{\"nested\": [1, 2]}"));
            tasks << task;
        }
        JSONEncoder encoder;
        if (pretty)
            encoder.outputFormatting = OutputFormatting::prettyPrintedSortedKeys;
        const QString path = documentsPath(LocalStorage::taskItemsFileName(listId));
        QVERIFY(writeFile(path, encoder.encode(tasks)));

        LocalStorage storage;
        QCOMPARE(storage.loadTaskItems(listId), tasks);
        // With an empty list there is no task to change, so a new one is added, and the expected
        // list below follows the same two cases.
        TaskItem changed = tasks.isEmpty() ? makeTask(listId, "new") : tasks.last();
        changed.title = "changed, \"really\" ]";
        storage.saveTaskItem(changed);
        QList<TaskItem> expected = tasks;
        if (expected.isEmpty())
            expected << changed;
        else
            expected.last() = changed;
        const QByteArray written = readFile(path);
        QCOMPARE(decodeTasks(written), expected);
        // The result is compact even when the stored text was pretty-printed. The line break in
        // each description does not count, since JSON writes it as an escape.
        QVERIFY(!written.contains('\n'));

        // And again from the bytes that save wrote, in a process that has not seen them.
        StoreFile::forgetAll();
        TaskItem first = expected.first();
        first.isImportant = true;
        expected.first() = first;
        // Saves without a load before it, so the storage must read the file itself to keep the
        // tasks that do not change.
        LocalStorage().saveTaskItem(first);
        QCOMPARE(decodeTasks(readFile(path)), expected);
    }

    // A file written by another version or program: members this version does not know, and
    // property values in an order of their own. An edit of one task loses none of it, in the
    // edited task or the others, in a process that has read the file or one that has not.
    void anEditKeepsWhatTheFileHeld()
    {
        const QUuid listId = QUuid::createUuid();
        const QString list = uuidText(listId);
        // Writes a record as text by hand, because the test needs members and a property order
        // that the encoder would not give by itself. The members in "extra" go right after the
        // title.
        const auto task = [&list](const char *id, const char *title, const char *extra,
                              const char *zeta, int at) {
            return QByteArray("{\"id\":\"") + id + "\",\"listId\":\"" + list.toLatin1()
                + "\",\"title\":\"" + title + "\"," + extra
                + ",\"priority\":\"High\",\"status\":\"Pending\",\"isImportant\":false,"
                  "\"tags\":[],\"properties\":{\"Zeta\":"
                + zeta + ",\"Alpha\":{\"number\":{\"_0\":3}}},\"position\":"
                + QByteArray::number(at) + ",\"createdAt\":1,\"updatedAt\":2}";
        };
        const QByteArray first = task("0A0A0A0A-0000-4000-8000-000000000001", "kept",
            "\"futureField\":{\"x\":[1,\"two\",null,true]}", "{\"text\":{\"_0\":\"z\"}}", 0);
        // A property value with members of its own, beside and inside its one-key form.
        const QByteArray zeta = "\"Zeta\":{\"text\":{\"_0\":\"z\",\"since\":2},\"seen\":true}";
        // The + 7 skips the seven characters of "Zeta": with its quotes and colon, because the
        // lambda writes that name itself and expects the bare value.
        const QByteArray second = task("0A0A0A0A-0000-4000-8000-000000000002", "edited",
            "\"sharedWith\":[\"someone\"]", zeta.constData() + 7, 1);
        const QString path = documentsPath(LocalStorage::taskItemsFileName(listId));
        QVERIFY(writeFile(path, '[' + first + ',' + second + ']'));

        LocalStorage storage;
        QList<TaskItem> loaded = storage.loadTaskItems(listId);
        QCOMPARE(loaded.size(), 2);
        // The unknown members are kept as raw text, names included, without the commas around
        // them.
        QCOMPARE(loaded[0].unknownMembers, QByteArray("\"futureField\":{\"x\":[1,\"two\",null,true]}"));
        QCOMPARE(loaded[1].unknownMembers, QByteArray("\"sharedWith\":[\"someone\"]"));
        // The keys come in the order of the file, Zeta before Alpha, not sorted.
        QCOMPARE(loaded[1].properties.keys(), QStringList({"Zeta", "Alpha"}));
        TaskItem edited = loaded[1];
        edited.title = "edited again";
        storage.saveTaskItem(edited);
        QByteArray written = readFile(path);
        // The task that did not change keeps its very bytes; the edited one its members.
        QVERIFY(written.startsWith('[' + first + ','));
        QByteArray expectedSecond = second;
        expectedSecond.replace("\"edited\"", "\"edited again\"");
        QList<TaskItem> reread = decodeTasks(written);
        QCOMPARE(reread.size(), 2);
        QCOMPARE(reread[1].unknownMembers, loaded[1].unknownMembers);
        QCOMPARE(reread[1].properties.keys(), QStringList({"Zeta", "Alpha"}));
        QCOMPARE(reread[1].title, QStringLiteral("edited again"));
        // The edited task was encoded again, so this shows that a property value keeps its extra
        // members "since" and "seen" even in a record that changed.
        QVERIFY(written.contains(zeta));

        // And from a process that has not read the file.
        StoreFile::forgetAll();
        // Now the first task is edited and the second one stays as it is, so each of the two has
        // been in both roles.
        TaskItem other = LocalStorage().loadTaskItems(listId).first();
        other.isImportant = true;
        LocalStorage().saveTaskItem(other);
        reread = decodeTasks(readFile(path));
        QCOMPARE(reread[0].unknownMembers, loaded[0].unknownMembers);
        QCOMPARE(reread[0].isImportant, true);
        QCOMPARE(reread[1].unknownMembers, loaded[1].unknownMembers);
        QCOMPARE(reread[1].title, QStringLiteral("edited again"));
        QVERIFY(readFile(path).contains(zeta));
    }

    void aListsFileKeepsWhatItHeld()
    {
        const TaskList a = makeList("A");
        const TaskList b = makeList("B");
        boost::json::value stored = parseJson(JSONEncoder().encode(QList<TaskList> {a, b}));
        // The unknown member is put into list A while the edit goes to list B. It must survive
        // although A is never touched and the storage has not loaded the file before saving.
        stored.as_array()[0].as_object()["archivedView"] = boost::json::parse("{\"x\":[1]}");
        QVERIFY(writeFile(documentsPath("taskLists.json"),
            serializeJson(stored, OutputFormatting::compact)));
        TaskList renamed = b;
        renamed.name = "B2";
        LocalStorage().saveTaskList(renamed);
        const QList<TaskList> lists
            = JSONDecoder().decode<QList<TaskList>>(readFile(documentsPath("taskLists.json")));
        QCOMPARE(names(lists), QStringList({"A", "B2"}));
        QCOMPARE(lists[0].unknownMembers, QByteArray("\"archivedView\":{\"x\":[1]}"));
    }

    // --- unreadable files are kept aside -------------------------------------------------------

    void aBadRecordHidesNoOtherTask_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("saveTaskItem after a load") << "saveTaskItem";
        QTest::newRow("deleteTaskItem") << "deleteTaskItem";
        QTest::newRow("list deletion") << "deleteTaskItems";
    }

    void aBadRecordHidesNoOtherTask()
    {
        QFETCH(QString, operation);
        // The messages belong to the whole process and init does not clear them, so the exact
        // comparison below needs this reset.
        StorageStatus::shared().reset();
        const QUuid listId = QUuid::createUuid();
        const QString name = LocalStorage::taskItemsFileName(listId);
        const QByteArray original = taskFileWithOneBadRecord(listId);
        QVERIFY(original.contains("\"Done\""));
        QVERIFY(writeFile(documentsPath(name), original));

        // The record that decodes is kept; the whole original goes aside at once, and the user
        // is told how many records could not be read and where the original is.
        LocalStorage storage;
        // This load does all the rescue work: it returns the good task, copies the whole original
        // aside and rewrites the file with what could be decoded.
        QCOMPARE(titles(storage.loadTaskItems(listId)), QStringList {"first"});
        const QString aside = name + ".unreadable-20250301T093000Z";
        QCOMPARE(asideFiles(), QStringList {aside});
        QCOMPARE(readFile(documentsPath(aside)), original);
        QCOMPARE(titles(decodeTasks(readFile(documentsPath(name)))), QStringList {"first"});
        QCOMPARE(StorageStatus::shared().messages(),
            QStringList {"1 of the tasks in " + name + " could not be read. The original file is "
                         "kept as " + documentsPath(aside) + "."});
        // One line in the log for one rescue. It names the copy, so the original can be found from
        // the log as well.
        const QStringList logged = dataLogLines();
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().contains(aside));

        if (operation == "saveTaskItem")
            storage.saveTaskItem(makeTask(listId, "new"));
        else if (operation == "deleteTaskItem")
            storage.deleteTaskItem(QUuid::createUuid(), listId);
        else
            storage.deleteTaskItems(listId);
        // The operation that follows works on the rescued file. It makes no second copy, and even
        // deleting the list leaves the original in place.
        QCOMPARE(asideFiles(), QStringList {aside});
        QCOMPARE(readFile(documentsPath(aside)), original);
        if (operation == "deleteTaskItems") {
            QVERIFY(!QFileInfo::exists(documentsPath(name)));
        } else {
            const QStringList expected = operation == "deleteTaskItem"
                ? QStringList {"first"}
                : QStringList {"first", "new"};
            QCOMPARE(titles(decodeTasks(readFile(documentsPath(name)))), expected);
        }
        // Nothing unreadable went into the backups: the original is kept whole beside the file.
        for (const QString &backup : entries(backupsPath()))
            QVERIFY(readFile(backupsPath() + u'/' + backup) != original);
    }

    void damagedListFilesKeepEveryListThatDecodes_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<int>("unreadable");
        const QByteArray a = JSONEncoder().encode(makeList("A"));
        const QByteArray b = JSONEncoder().encode(makeList("B"));
        const QByteArray good = "[" + a + "," + b + "]";
        QByteArray badId = b;
        badId.replace(uuidText(decodeLists(good)[1].id).toUtf8(), "not-a-uuid");
        // A date beyond the range of a double.
        QByteArray huge = b;
        // The 12 is the length of "createdAt": with its quotes and colon, so the position is that
        // of the number. The number is then replaced up to the next comma.
        const qsizetype at = huge.indexOf("\"createdAt\":") + 12;
        huge.replace(at, huge.indexOf(',', at) - at, "1e400");
        QByteArray surrogate = b;
        // Half of a surrogate pair is not a valid character. The record is still kept, with U+FFFD
        // in its place, so the row expects two lists and no lost record, but the file counts as
        // damaged.
        surrogate.replace("\"name\":\"B\"", "\"name\":\"B\\ud800\"");
        // A byte-order mark is accepted as it is; this is the row that expects no copy and no
        // message.
        QTest::newRow("UTF-8 byte-order mark") << "\xEF\xBB\xBF" + good << QStringList {"A", "B"} << -1;
        // A 0 means that the file was damaged around the records but each record was read. The NUL
        // bytes follow the closing bracket.
        QTest::newRow("trailing NUL") << good + QByteArray(3, '\0') << QStringList {"A", "B"} << 0;
        QTest::newRow("lone surrogate") << "[" + a + "," + surrogate + "]"
                                        << QStringList {"A", "B\uFFFD"} << 0;
        QTest::newRow("id that is no UUID") << "[" + a + "," + badId + "]" << QStringList {"A"} << 1;
        QTest::newRow("1e400") << "[" + a + "," + huge + "]" << QStringList {"A"} << 1;
        // The wrong id, the number out of range and the record with a numeric id are lost, and A
        // is found between them. A bad record must not end the reading of those after it.
        QTest::newRow("three bad of four")
            << "[" + badId + "," + a + "," + huge + ",{\"id\":7}]" << QStringList {"A"} << 3;
    }

    // unreadable -1: the file reads as it is, nothing is kept aside or said.
    void damagedListFilesKeepEveryListThatDecodes()
    {
        QFETCH(QByteArray, damage);
        QFETCH(QStringList, kept);
        QFETCH(int, unreadable);
        StorageStatus::shared().reset();
        QVERIFY(writeFile(documentsPath("taskLists.json"), damage));

        QCOMPARE(names(LocalStorage().loadTaskLists()), kept);
        if (unreadable < 0) {
            QVERIFY(asideFiles().isEmpty());
            QVERIFY(StorageStatus::shared().messages().isEmpty());
            return;
        }
        const QString aside = "taskLists.json.unreadable-20250301T093000Z";
        QCOMPARE(asideFiles(), QStringList {aside});
        QCOMPARE(readFile(documentsPath(aside)), damage);
        // The load has already replaced the damaged file with the lists that could be read, which
        // is why the later load by a new process finds a clean file.
        QCOMPARE(names(decodeLists(readFile(documentsPath("taskLists.json")))), kept);
        const QString expected = unreadable == 0
            ? "taskLists.json was damaged; all task lists in it were read."
            : QString::number(unreadable) + " of the task lists in taskLists.json could not be read.";
        QCOMPARE(StorageStatus::shared().messages(),
            QStringList {expected + " The original file is kept as " + documentsPath(aside) + "."});
        // Read again from the file, by a new process.
        StoreFile::forgetAll();
        QCOMPARE(names(LocalStorage().loadTaskLists()), kept);
    }

    void anUnreadableListFileIsShownWithWhereItWent()
    {
        StorageStatus::shared().reset();
        // The text breaks off inside the first record, so nothing can be rescued. Here the file is
        // moved when the save comes, and the message says "moved to" where a partial rescue says
        // "kept as".
        QVERIFY(writeFile(documentsPath("taskLists.json"), "[{\"id\":"));
        LocalStorage storage;
        QVERIFY(storage.loadTaskLists().isEmpty());
        storage.saveTaskList(makeList("fresh"));
        const QStringList messages = StorageStatus::shared().messages();
        QCOMPARE(messages.size(), 1);
        // The text in brackets is the reason of the failure. Only the bracket is checked, so the
        // reason may be worded differently.
        QVERIFY2(messages.first().startsWith("taskLists.json could not be read ("),
            qPrintable(messages.first()));
        QVERIFY(messages.first().endsWith(
            "It was moved to " + documentsPath("taskLists.json.unreadable-20250301T093000Z") + "."));
    }

    void aLinkedStoreFileIsWrittenThroughToItsTarget()
    {
        const QString elsewhere = AppPaths::documentsDirectory() + "/synced";
        QVERIFY(QDir().mkpath(elsewhere));
        const QString target = elsewhere + "/lists.json";
        QVERIFY(writeFile(target, JSONEncoder().encode(QList<TaskList> {makeList("old")})));
        // The link is relative, so it is resolved from the folder it lies in, which is Documents.
        QVERIFY(QFile::link("synced/lists.json", documentsPath("taskLists.json")));

        LocalStorage storage;
        QCOMPARE(names(storage.loadTaskLists()), QStringList {"old"});
        storage.saveTaskLists({makeList("new")});
        // Renaming a new file over the link itself would have turned it into a plain file and left
        // the target with the old lists. The link must still be a link, and the target must hold
        // the new list.
        QVERIFY(QFileInfo(documentsPath("taskLists.json")).isSymLink());
        QCOMPARE(names(decodeLists(readFile(target))), QStringList {"new"});
        // Its temporary file lived beside the target, and nothing is left of it.
        QCOMPARE(entries(elsewhere), QStringList {"lists.json"});
    }

    void aFifoInPlaceOfAStoreFileDoesNotBlock()
    {
        const QUuid listId = QUuid::createUuid();
        const QString tasks = documentsPath(LocalStorage::taskItemsFileName(listId));
        // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody
        // does here, so a load that opened it in the usual way would hang the test instead of
        // failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(documentsPath("taskLists.json")).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(tasks).constData(), 0600), 0);
        LocalStorage storage;
        QVERIFY(storage.loadTaskLists().isEmpty());
        QVERIFY(storage.loadTaskItems(listId).isEmpty());
        // The next save keeps the odd file aside, as any file that cannot be read.
        storage.saveTaskLists({makeList("saved")});
        storage.saveTaskItems({makeTask(listId, "saved")}, listId);
        QCOMPARE(names(decodeLists(readFile(documentsPath("taskLists.json")))), QStringList {"saved"});
        QCOMPARE(titles(decodeTasks(readFile(tasks))), QStringList {"saved"});
        QDir documents(AppPaths::documentsDirectory());
        // QDir does not count a FIFO as a regular file and lists it only when QDir::System is
        // asked for.
        const QStringList kept = documents.entryList(
            {"*.unreadable-*"}, QDir::Files | QDir::System | QDir::Hidden);
        QCOMPARE(kept.size(), 2);
        for (const QString &name : kept)
            QVERIFY(documents.remove(name));
    }

    void storeFilesAndBackupsAreTheUsersAlone()
    {
        const QUuid listId = QUuid::createUuid();
        LocalStorage storage;
        storage.saveTaskLists({makeList("one")});
        storage.saveTaskItems({makeTask(listId, "one")}, listId);
        // Lets more than 300 seconds pass, so that the second save also makes a backup whose mode
        // can be checked.
        Clock::advance(301);
        storage.saveTaskLists({makeList("two")});
        QCOMPARE(modeOf(documentsPath("taskLists.json")), mode_t(0600));
        QCOMPARE(modeOf(documentsPath(LocalStorage::taskItemsFileName(listId))), mode_t(0600));
        const QStringList backups = entries(backupsPath());
        QCOMPARE(backups, QStringList {backupName("taskLists.json", Clock::now())});
        QVERIFY(!backups.first().contains(u':'));
        QCOMPARE(modeOf(backupsPath() + u'/' + backups.first()), mode_t(0600));
        // A file the user opened up on purpose keeps its mode.
        QVERIFY(QFile::setPermissions(documentsPath("taskLists.json"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        storage.saveTaskLists({makeList("three")});
        // Owner read and write plus group read make 0640. The file is replaced at each save, so
        // its mode has to be carried over to the new one.
        QCOMPARE(modeOf(documentsPath("taskLists.json")), mode_t(0640));
        // Its backup is still for the user alone.
        const QByteArray third = readFile(documentsPath("taskLists.json"));
        Clock::advance(301);
        storage.saveTaskLists({makeList("four")});
        const QString opened = backupsPath() + u'/' + backupName("taskLists.json", Clock::now());
        QCOMPARE(readFile(opened), third);
        // The backup does not take over the 0640 of the file it was made from.
        QCOMPARE(modeOf(opened), mode_t(0600));
    }

    // A backup keeps the bytes the file had when it was taken, whatever is written after it,
    // and the file and its backup never share their bytes once the file is rewritten.
    void aBackupKeepsTheVersionItWasTakenOf()
    {
        const QUuid listId = QUuid::createUuid();
        const QString path = documentsPath(LocalStorage::taskItemsFileName(listId));
        LocalStorage storage;
        storage.saveTaskItems({makeTask(listId, "one")}, listId);
        const QByteArray first = readFile(path);
        // At 301 s the save of "two" makes a backup that holds only "one". The save of "three"
        // comes at the same instant, makes no further backup and must not reach into the first.
        Clock::advance(301);
        storage.saveTaskItem(makeTask(listId, "two", 1));
        const QString backup = backupsPath() + u'/'
            + backupName(LocalStorage::taskItemsFileName(listId), Clock::now());
        QCOMPARE(readFile(backup), first);
        const QByteArray second = readFile(path);
        QVERIFY(second != first);
        storage.saveTaskItem(makeTask(listId, "three", 2));
        QCOMPARE(readFile(backup), first);
        QCOMPARE(titles(decodeTasks(readFile(path))), QStringList({"one", "two", "three"}));
        // If the backup had been made as a hard link and the two still shared their data, both
        // counts would be 2, and writing the file in place would change the backup too.
        QCOMPARE(linkCount(path), nlink_t(1));
        QCOMPARE(linkCount(backup), nlink_t(1));
        QCOMPARE(modeOf(backup), mode_t(0600));
    }

    void unreadableListFileIsMovedAside()
    {
        QVERIFY(writeFile(documentsPath("taskLists.json"), "[{\"id\":"));
        LocalStorage storage;
        QVERIFY(storage.loadTaskLists().isEmpty());
        storage.saveTaskList(makeList("fresh"));
        QCOMPARE(asideFiles(), QStringList {"taskLists.json.unreadable-20250301T093000Z"});
        QCOMPARE(readFile(documentsPath("taskLists.json.unreadable-20250301T093000Z")),
            QByteArray("[{\"id\":"));

        // Another unreadable file in the same second does not replace the one kept before.
        QVERIFY(writeFile(documentsPath("taskLists.json"), "garbage"));
        // After this the store knows nothing of the file, as in a new process, so it has to
        // examine the "garbage" before the save replaces it.
        StoreFile::forgetAll();
        LocalStorage().saveTaskLists({makeList("fresher")});
        QCOMPARE(asideFiles().size(), 2);
        QCOMPARE(readFile(documentsPath("taskLists.json.unreadable-20250301T093000Z")),
            QByteArray("[{\"id\":"));
        // The clock has not moved, so the plain name is taken by the first copy. The second gets
        // "-1" at the end, and neither is lost.
        QCOMPARE(readFile(documentsPath("taskLists.json.unreadable-20250301T093000Z-1")),
            QByteArray("garbage"));
        Clock::advance(10);
        QCOMPARE(names(storage.loadTaskLists()), QStringList {"fresher"});
    }

    void copiesLeftByKilledWritersAreClearedAway()
    {
        // Gives a process number that belonged to a real process which has ended. It is read
        // before waitForFinished, because QProcess reports 0 once the process is no longer
        // running.
        QProcess finished;
        finished.start("sleep", {"0"});
        QVERIFY(finished.waitForStarted());
        const qint64 deadPid = finished.processId();
        QVERIFY(finished.waitForFinished());

        const QString ofDeadWriter = QStringLiteral(".taskLists.json.tmp-%1-7").arg(deadPid);
        // pid 1 runs as long as the system does: its writer may still be about to rename.
        const QString ofLiveWriter = ".taskLists.json.tmp-1-3";
        const QString ofOtherFile = QStringLiteral(".taskItems_x.json.tmp-%1-1").arg(deadPid);
        for (const QString &name : {ofDeadWriter, ofLiveWriter, ofOtherFile})
            QVERIFY(writeFile(documentsPath(name), "[]"));

        LocalStorage().saveTaskLists({makeList("one")});
        // Of the three temporary files only the one that belongs to this store file and to a dead
        // process is removed. The one for another file stays although its writer is dead too, as
        // this save concerns the list file alone.
        QCOMPARE(storeEntries(), QStringList({ofOtherFile, ofLiveWriter, "taskLists.json"}));
    }

    // --- several owners ----------------------------------------------------------------------

    void twoOwnersAlternatingLoseNothing()
    {
        // The two objects take turns for twelve rounds, each adding a list, a task to a common
        // list and a task to a list of its own. If either wrote from a copy that missed the
        // other's last change, a name would be missing from the expected order.
        LocalStorage a;
        LocalStorage b;
        const QUuid sharedList = QUuid::createUuid();
        const QUuid listOfA = QUuid::createUuid();
        const QUuid listOfB = QUuid::createUuid();
        // Both owners have read the lists before any change, as their view models do.
        QVERIFY(a.loadTaskLists().isEmpty());
        QVERIFY(b.loadTaskLists().isEmpty());

        QStringList expectedLists;
        QStringList expectedShared;
        QStringList expectedA;
        QStringList expectedB;
        for (int i = 0; i < 12; ++i) {
            LocalStorage &owner = i % 2 == 0 ? a : b;
            // Even rounds belong to a and odd ones to b, which gives the tags a0, b1, a2 and so
            // on.
            const QString tag = QStringLiteral("%1%2").arg(i % 2 == 0 ? "a" : "b").arg(i);
            owner.saveTaskList(makeList("list " + tag));
            expectedLists << "list " + tag;
            owner.saveTaskItem(makeTask(sharedList, "shared " + tag, i));
            expectedShared << "shared " + tag;
            owner.saveTaskItem(makeTask(i % 2 == 0 ? listOfA : listOfB, "own " + tag, i));
            (i % 2 == 0 ? expectedA : expectedB) << "own " + tag;
            // With 1.5 s for each round the previous save is always less than five seconds old, so
            // the list cache stays valid while the owner changes.
            Clock::advance(1.5);
        }
        QCOMPARE(names(a.loadTaskLists()), expectedLists);
        QCOMPARE(names(b.loadTaskLists()), expectedLists);
        QCOMPARE(titles(b.loadTaskItems(sharedList)), expectedShared);

        // And the files say the same to a process that starts afresh.
        StoreFile::forgetAll();
        QCOMPARE(names(decodeLists(readFile(documentsPath("taskLists.json")))), expectedLists);
        LocalStorage fresh;
        QCOMPARE(titles(fresh.loadTaskItems(sharedList)), expectedShared);
        QCOMPARE(titles(fresh.loadTaskItems(listOfA)), expectedA);
        QCOMPARE(titles(fresh.loadTaskItems(listOfB)), expectedB);
    }

    // --- file names ---------------------------------------------------------------------------

    void fileOperationsRefuseNamesOutsideDocuments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../outside.json";
        // This name stays inside Documents but leads into a subfolder, and it is refused too: a
        // name must stand for a file directly in the folder.
        QTest::newRow("subfolder") << "backups/x.backup";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("empty") << "";
    }

    void fileOperationsRefuseNamesOutsideDocuments()
    {
        QFETCH(QString, name);
        const QString outside
            = QFileInfo(AppPaths::documentsDirectory() + "/../outside.json").absoluteFilePath();
        // The file outside must exist. deleteFile also throws for a missing file, so without it
        // the parent row would not show that the name itself was refused.
        QVERIFY(writeFile(outside, "[]"));
        LocalStorage storage;
        QVERIFY_THROWS_EXCEPTION(StorageError, storage.deleteFile(name));
        // A missing file alone makes createBackup return quietly, so an exception here can be put
        // down to the name.
        QVERIFY_THROWS_EXCEPTION(StorageError, storage.createBackup(name));
        QVERIFY(QFileInfo::exists(outside));
        QVERIFY(!QFileInfo::exists(backupsPath()));
        // It lies outside the folder that init empties, so the test removes it itself.
        QFile::remove(outside);
    }

    void deleteFileReportsAMissingFile()
    {
        LocalStorage storage;
        // deleteFile throws when there is nothing to delete, while deleteTaskItems turns the same
        // case into a console line.
        QVERIFY_THROWS_EXCEPTION(StorageError, storage.deleteFile("taskLists.json"));
        QVERIFY(writeFile(documentsPath("taskLists.json"), "[]"));
        storage.deleteFile("taskLists.json");
        QVERIFY(!QFileInfo::exists(documentsPath("taskLists.json")));
    }

    // --- ideal blocks --------------------------------------------------------------------------

    void idealBlocksLiveInTheSettings()
    {
        LocalStorage storage;
        IdealBlock deep;
        deep.id = QUuid::createUuid();
        deep.title = "Deep work";
        deep.startTime = referenceNow();
        deep.endTime = referenceNow().addingTimeInterval(3600);
        deep.colorHex = "#FF0000";
        // Copied from the first block and given an id of its own. Without the new id, saving it
        // would replace the first block instead of adding a second.
        IdealBlock admin = deep;
        admin.id = QUuid::createUuid();
        admin.title = "Admin";

        storage.saveIdealBlock(deep);
        storage.saveIdealBlock(admin);
        deep.title = "Deeper work";
        // Saving the changed block keeps its place in front of the other one, as the next
        // comparison shows.
        storage.saveIdealBlock(deep);
        QCOMPARE(storage.load<QList<IdealBlock>>("idealBlocks"), QList<IdealBlock>({deep, admin}));
        // The value under the key is the encoded JSON array itself, stored as bytes.
        QCOMPARE(QSettings().value("idealBlocks").toByteArray(),
            JSONEncoder().encode(QList<IdealBlock> {deep, admin}));

        storage.deleteIdealBlock(deep.id);
        QCOMPARE(storage.load<QList<IdealBlock>>("idealBlocks"), QList<IdealBlock> {admin});

        QSettings().setValue("idealBlocks", QByteArray("{broken"));
        // Data that cannot be decoded and a key that does not exist both give nullopt, so a caller
        // cannot tell the two apart from the result.
        QCOMPARE(storage.load<QList<IdealBlock>>("idealBlocks"), std::nullopt);
        QCOMPARE(storage.load<QList<IdealBlock>>("nothing here"), std::nullopt);
        // Broken data under the key reads as no blocks; the next save starts from none.
        storage.saveIdealBlock(admin);
        QCOMPARE(storage.load<QList<IdealBlock>>("idealBlocks"), QList<IdealBlock> {admin});
    }
};

// The Q_OBJECT class above is declared in a .cpp file, so its moc output is included here, after
// the class is complete.
TOVRELA_TEST_MAIN(tst_LocalStorage)
#include "tst_LocalStorage.moc"
