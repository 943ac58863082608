// A full disk and a read-only folder, for real: small file systems mounted over Documents in a
// mount namespace of this test's own, so nothing outside the test sees them. Both while the
// program runs and at its start.

#include "Platform/DataFolderLock.h"
#include "Platform/SingleInstanceGuard.h"
#include "Services/LocalCalendarStorage.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StorageStatus.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/StorageFixtures.h"
#include "tests/support/TaskStoreFixture.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace StorageFixtures;

namespace {

// Handed to the main macro at the end of the file. While it is false, mountSmallFolder() returns
// before it mounts anything.
bool privateMounts = false;

using TaskStoreFixture::names;
using TaskStoreFixture::titles;

// Fills the file system under folder until no byte is left.
bool fill(const QString &folder)
{
    // The tests make room again by removing a file of exactly this name, so the name here and
    // there must match. The result tells only whether the filler could be opened; running out of
    // space is how both loops are meant to end.
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    // flush() is part of the condition because QFile buffers: write() can take a block into memory
    // and report success although the disk has no room for it.
    while (filler.write(block) == block.size() && filler.flush()) { }
    // Whatever the last block left over, byte by byte.
    while (filler.write("x", 1) == 1 && filler.flush()) { }
    return true;
}

} // namespace

// Most tests follow one path: mount a small folder, save something while it works, break the
// folder with fill() or remount(), save again and look at StorageStatus, then cure the folder.
// StoreFile::forgetAll() before the last reads makes them come from the files, where otherwise the
// changes held in memory would answer and prove nothing.
class tst_StorageFaults : public QObject
{
    Q_OBJECT

private:
    QString m_documents;
    // Set only after mount() has worked, so cleanup() unmounts nothing that this test did not
    // mount.
    bool m_mounted = false;

    // The new file system starts empty and hides whatever the folder held, so a test calls this
    // before its first save; files saved earlier would lie out of reach beneath it.
    void mountSmallFolder()
    {
        if (!privateMounts)
            QSKIP("no private mount namespace here (needs CAP_SYS_ADMIN)");
        // 256k is 64 blocks of 4096 bytes, so fill() is done after a few dozen writes. The first
        // argument is only a label, as tmpfs has no device behind it.
        QVERIFY2(::mount("tovrela-test", QFile::encodeName(m_documents).constData(), "tmpfs", 0,
                     "size=256k,mode=0700")
                == 0,
            std::strerror(errno));
        m_mounted = true;
    }

    // Changes the mount in place and keeps its files. The flags replace the earlier ones, so
    // MS_RDONLY locks the folder and 0 makes it writable again. Linux refuses the change to
    // read-only with EBUSY while a file there is open for writing.
    void remount(unsigned long flags)
    {
        QVERIFY2(::mount(nullptr, QFile::encodeName(m_documents).constData(), nullptr,
                     MS_REMOUNT | flags, "size=256k")
                == 0,
            std::strerror(errno));
    }

private Q_SLOTS:
    void init()
    {
        m_documents = AppPaths::documentsDirectory();
        // Stores and their unsaved changes are shared by the whole process and outlast a test,
        // while the files vanish with the unmount. Without this, a test could read lists left by
        // the one before.
        StoreFile::forgetAll();
        StorageStatus::shared().reset();
        // With a manual clock, time moves only where a test advances it, so no retry comes due by
        // itself in the middle of a check.
        Clock::setManual(referenceNow());
        Console::setSink([](const QString &) { });
    }

    // Qt Test runs this after a failed test as well, so a mount is not left for the next one to
    // stack upon.
    void cleanup()
    {
        // MNT_DETACH takes the mount out of the tree at once, even if something still holds a file
        // in it open; a plain unmount would fail as busy.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_documents).constData(), MNT_DETACH);
        m_mounted = false;
        StorageStatus::shared().reset();
        Console::setSink({});
        Clock::reset();
    }

    void aFullDiskIsShownAndNothingIsLostOnceThereIsSpace()
    {
        mountSmallFolder();
        const QUuid listId = QUuid::createUuid();
        LocalStorage storage;
        storage.saveTaskLists({makeList("A")});
        storage.saveTaskItems({makeTask(listId, "first")}, listId);
        // The first versions have to be on disk before the space runs out; otherwise the messages
        // below could stem from these saves.
        QVERIFY(!StorageStatus::shared().hasUnsavedChanges());
        QVERIFY(fill(m_documents));

        storage.saveTaskList(makeList("B"));
        storage.saveTaskItems({makeTask(listId, "first"), makeTask(listId, "second", 1)}, listId);
        QVERIFY(StorageStatus::shared().hasUnsavedChanges());
        const QStringList messages = StorageStatus::shared().messages();
        // Two files failed, so there are two messages, each naming its own file and the system's
        // reason.
        QCOMPARE(messages,
            QStringList({"Could not save task lists: taskLists.json: No space left on device. "
                         "Your changes are kept and will be saved again.",
                "Could not save tasks: " + LocalStorage::taskItemsFileName(listId)
                    + ": No space left on device. Your changes are kept and will be saved "
                      "again."}));

        // Meanwhile every owner reads the changes, however old the cache.
        Clock::advance(60);
        // Each LocalStorage() here is a new object, so the unsaved list and task must come from
        // state that all instances share, not from the storage that failed to save them.
        QCOMPARE(names(LocalStorage().loadTaskLists()), QStringList({"A", "B"}));
        QCOMPARE(titles(LocalStorage().loadTaskItems(listId)), QStringList({"first", "second"}));
        // Still full: the retry fails and the message stays.
        Clock::advance(StorageStatus::retryInterval);
        QVERIFY(StorageStatus::shared().hasUnsavedChanges());

        QVERIFY(QFile::remove(m_documents + QStringLiteral("/filler")));
        // Nothing is saved and retryNow() is not called: once there is space, moving the clock on
        // by the retry interval is enough to get both files written.
        Clock::advance(StorageStatus::retryInterval);
        QVERIFY(!StorageStatus::shared().hasUnsavedChanges());
        QVERIFY(StorageStatus::shared().messages().isEmpty());

        // What a new start reads from the files.
        StoreFile::forgetAll();
        QCOMPARE(names(LocalStorage().loadTaskLists()), QStringList({"A", "B"}));
        QCOMPARE(titles(LocalStorage().loadTaskItems(listId)), QStringList({"first", "second"}));
    }

    void aReadOnlyFolderIsShownAndNothingIsLostOnceItIsWritable()
    {
        mountSmallFolder();
        LocalStorage storage;
        storage.saveTaskLists({makeList("A")});
        remount(MS_RDONLY);

        storage.saveTaskList(makeList("B"));
        storage.saveTaskList(makeList("C"));
        // Both failed saves concern taskLists.json, so they share one message; the message belongs
        // to the file, not to the attempt.
        QCOMPARE(StorageStatus::shared().messages(),
            QStringList {"Could not save task lists: taskLists.json: Read-only file system. "
                         "Your changes are kept and will be saved again."});
        // The result tells whether everything got written. A retry that fails drops nothing: "B"
        // and "C" are both still read back in the next line.
        QVERIFY(!StorageStatus::shared().retryNow());
        QCOMPARE(names(storage.loadTaskLists()), QStringList({"A", "B", "C"}));

        remount(0);
        // Asked for at once (the banner's "Try Again", or quitting).
        QVERIFY(StorageStatus::shared().retryNow());
        QVERIFY(StorageStatus::shared().messages().isEmpty());
        StoreFile::forgetAll();
        QCOMPARE(names(LocalStorage().loadTaskLists()), QStringList({"A", "B", "C"}));
    }

    // The offline calendar keeps nothing to retry ("The change was not made"); its notice
    // goes once space or rights are back, which the next working save in the folder shows.
    void aNoticeOfAnUnsavedCalendarChangeGoesOnceSavesWorkAgain_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("full") << true;
        QTest::newRow("read-only") << false;
    }

    void aNoticeOfAnUnsavedCalendarChangeGoesOnceSavesWorkAgain()
    {
        QFETCH(bool, full);
        mountSmallFolder();
        LocalStorage storage;
        // Shows that saving works before the fault, and leaves a task list file for the later save
        // to extend.
        storage.saveTaskLists({makeList("A")});
        LocalCalendarStorage calendar(m_documents);
        CalendarEvent event;
        event.title = QStringLiteral("Dentist");
        event.startTime = referenceNow();
        event.endTime = referenceNow().addingTimeInterval(3600);
        if (full)
            QVERIFY(fill(m_documents));
        else
            remount(MS_RDONLY);
        // The caller learns of the failure from the result, since no later retry will make up for
        // it.
        QVERIFY(!calendar.saveLocalEvents({event}));
        // Matched by its opening words only, so one check serves both rows.
        QCOMPARE(StorageStatus::shared()
                     .messages()
                     .filter(u"Could not save the offline calendar: "_qs)
                     .size(),
            1);

        if (full)
            QVERIFY(QFile::remove(m_documents + QStringLiteral("/filler")));
        else
            remount(0);
        // This writes the task lists, not the calendar, and still ends the calendar's notice,
        // because both lie in the same folder.
        storage.saveTaskList(makeList("B"));
        QVERIFY2(StorageStatus::shared().messages().isEmpty(),
            qPrintable(StorageStatus::shared().messages().join(u'\n')));
    }

    // Needs no mount: it checks the lock in the ordinary documents folder of the test.
    void theLockFileIsTheUsersAlone()
    {
        DataFolderLock lock({m_documents});
        QVERIFY(lock.tryLock());
        QVERIFY(lock.problems().isEmpty());
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(m_documents + u'/' + DataFolderLock::lockFileName())
                             .constData(),
                     &status),
            0);
        // st_mode also holds the file type, so the mask leaves just the permission bits; 0600 is
        // read and write for the owner and nothing for group and others.
        QCOMPARE(status.st_mode & 0777, 0600u);
    }

    // At start, a full or read-only folder is no other program's: Tovrela says what is wrong,
    // at once, and starts so the data can be read.
    void aBrokenFolderAtStartSaysWhatIsWrong_data()
    {
        QTest::addColumn<bool>("full");
        // The part of the message that follows the folder's path, with its leading space.
        QTest::addColumn<QString>("says");
        QTest::newRow("full") << true << " is full.";
        QTest::newRow("read-only") << false << " cannot be written.";
    }

    void aBrokenFolderAtStartSaysWhatIsWrong()
    {
        QFETCH(bool, full);
        QFETCH(QString, says);
        mountSmallFolder();
        // Saved before the fault, so that there is something on disk which a start in the broken
        // folder can read.
        LocalStorage().saveTaskLists({makeList("Kept")});
        if (full)
            QVERIFY(fill(m_documents));
        else
            remount(MS_RDONLY);

        SingleInstanceGuard instance({m_documents});
        QElapsedTimer started;
        started.start();
        QCOMPARE(instance.claim(10000), SingleInstanceGuard::Claim::primary);
        // The bound of 2000 ms lies well below the 10000 given to claim(), so a claim that waited
        // out its limit would fail here. QElapsedTimer measures real time, which the manual clock
        // does not affect.
        QVERIFY2(started.elapsed() < 2000, qPrintable(QString::number(started.elapsed())));
        QCOMPARE(instance.folderProblems().size(), 1);
        const QString message = instance.folderProblems().constFirst().message();
        QVERIFY2(message.startsWith(u"The data folder "_qs + m_documents + says),
            qPrintable(message));
        StoreFile::forgetAll();
        QCOMPARE(names(LocalStorage().loadTaskLists()), QStringList {"Kept"});

        // A second launch meanwhile still finds the folder taken.
        DataFolderLock second({m_documents});
        QString inUse;
        // The guard above is still in scope and holds the folder although it cannot be written;
        // the refused lock names that folder in inUse.
        QVERIFY(!second.tryLock(&inUse));
        QCOMPARE(inUse, m_documents);

        // The window's notice goes once the cause is gone and a save works again.
        StorageStatus::shared().reportWriteProblem(m_documents, message);
        LocalStorage storage;
        storage.saveTaskList(makeList("Later"));
        // The save of "Later" has just failed, so the notice must stand; only a save that works
        // may take it away.
        QVERIFY(StorageStatus::shared().messages().contains(message));
        if (full)
            QVERIFY(QFile::remove(m_documents + QStringLiteral("/filler")));
        else
            remount(0);
        // One working save writes the kept "Later" together with "Again", and clears the failed
        // save's message as well as the folder's notice.
        storage.saveTaskList(makeList("Again"));
        QVERIFY2(StorageStatus::shared().messages().isEmpty(),
            qPrintable(StorageStatus::shared().messages().join(u'\n')));
        StoreFile::forgetAll();
        QCOMPARE(names(LocalStorage().loadTaskLists()), (QStringList {"Kept", "Later", "Again"}));
    }

    // Recovers with neither a clock step nor retryNow(): "C" is added to the list that still holds
    // the unsaved "B", and the file is written with both.
    void theNextSaveOfTheFileEndsTheFailureToo()
    {
        mountSmallFolder();
        LocalStorage storage;
        storage.saveTaskLists({makeList("A")});
        remount(MS_RDONLY);
        storage.saveTaskList(makeList("B"));
        QVERIFY(StorageStatus::shared().hasUnsavedChanges());
        remount(0);
        storage.saveTaskList(makeList("C"));
        QVERIFY(!StorageStatus::shared().hasUnsavedChanges());
        StoreFile::forgetAll();
        QCOMPARE(names(LocalStorage().loadTaskLists()), QStringList({"A", "B", "C"}));
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled along with it.
TOVRELA_TEST_MAIN_WITH_PRIVATE_MOUNTS(tst_StorageFaults, privateMounts)

#include "tst_StorageFaults.moc"
