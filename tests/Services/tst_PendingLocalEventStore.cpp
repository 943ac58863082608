// The file of unsynced local events: owners (the windows' view models) merge by event id and
// never write each other's entries away, a damaged file is moved aside with what still reads
// kept, and a save the disk refuses is shown, kept and written later (for real: a read-only
// file system mounted over the folder in a mount namespace of this test's own).

#include "Models/JSONCoding.h"
#include "Services/PendingLocalEventStore.h"
#include "Services/Persistence/StorageStatus.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/StorageFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

using namespace StorageFixtures;
using Entry = PendingLocalEventStore::Entry;

namespace {

// Handed to the main macro at the end of the file. While it is false, the test that mounts a file
// system is skipped.
bool privateMounts = false;

// A one-hour local event. Each call makes a new id unless one is given, and since merging goes by
// id, two entries with the same title are still different events.
Entry entry(const QString &title, QUuid id = QUuid::createUuid())
{
    Entry made;
    made.event.id = id;
    made.event.title = title;
    made.event.calendarId = QStringLiteral("local");
    made.event.startTime = referenceNow();
    made.event.endTime = referenceNow().addingTimeInterval(3600);
    return made;
}

// "title" for each entry, with "*" after the title of one written to the system store.
QStringList labels(const QList<Entry> &entries)
{
    QStringList result;
    for (const Entry &each : entries)
        result.append(each.event.title + (each.writtenToSystemCalendar ? u"*"_qs : QString()));
    return result;
}

// One owner's steps on its list, as "add x", "rename x y", "remove x" or "mark x" (written
// to the system store), separated by commas.
QList<Entry> applied(QList<Entry> entries, const QString &steps)
{
    // Skipping empty parts makes "" mean no steps at all, which is how a row says that an owner
    // saves its list unchanged.
    for (const QString &step : steps.split(u',', Qt::SkipEmptyParts)) {
        const QStringList words = step.trimmed().split(u' ');
        // Looked up again for every step, so an earlier append or erase cannot leave an outdated
        // iterator. Steps find their event by its current title, the first match winning; after
        // "rename e e2" a later step must say "e2". A title that is not found changes nothing.
        const auto named = std::find_if(entries.begin(), entries.end(),
            [&words](const Entry &each) { return each.event.title == words.value(1); });
        if (words.first() == u"add")
            entries.append(entry(words.value(1)));
        else if (words.first() == u"rename" && named != entries.end())
            named->event.title = words.value(2);
        else if (words.first() == u"remove" && named != entries.end())
            entries.erase(named);
        else if (words.first() == u"mark" && named != entries.end())
            named->writtenToSystemCalendar = true;
    }
    return entries;
}

} // namespace

// Every test gets its own folder, but StoreFile, StorageStatus, Clock and Console are shared by
// the whole process, so init and cleanup put them back around each test.
class tst_PendingLocalEventStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_lines;
    // Set as soon as the mount succeeds, so that cleanup unmounts even when a later check ends the
    // test early.
    bool m_mounted = false;

    // A folder inside the temporary one, so that a file system can be mounted over it while its
    // parent stays writable.
    QString folder() const { return m_dir->filePath(QStringLiteral("data")); }
    QString filePath() const { return folder() + u'/' + PendingLocalEventStore::fileName(); }
    // Names of the copies set aside from damaged files, matched by the ".unreadable-" suffix.
    QStringList asideFiles() const
    {
        return QDir(folder()).entryList(
            {PendingLocalEventStore::fileName() + u".unreadable-*"_qs}, QDir::Files);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(folder()));
        StoreFile::forgetAll();
        StorageStatus::shared().reset();
        Clock::setManual(referenceNow());
        m_lines.clear();
        Console::setSink([this](const QString &line) { m_lines.append(line); });
    }

    void cleanup()
    {
        // Must come before m_dir is reset, since a folder that is still a mount point cannot be
        // removed. MNT_DETACH takes the mount away even while something in it is in use.
        if (m_mounted)
            ::umount2(QFile::encodeName(folder()).constData(), MNT_DETACH);
        m_mounted = false;
        StorageStatus::shared().reset();
        // The sink holds a pointer to this object, so it is replaced before the object can go
        // away.
        Console::setSink({});
        Clock::reset();
        m_dir.reset();
    }

    // "stored" is what both owners load; "first" and "second" are their steps, and "expected" is
    // the merged list with its order.
    void ownersMergeByEventId_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("expected");
        // Both owners read the file; the first saves its steps, then the second saves its own
        // without having read the first one's.
        QTest::newRow("both add") << "" << "add a" << "add b" << QStringList {"a", "b"};
        // The second owner still holds the old title "e". It did not change that event itself, so
        // its save must not bring the old title back over "e2".
        QTest::newRow("a change there stays when this one adds")
            << "add e" << "rename e e2" << "add b" << QStringList {"e2", "b"};
        QTest::newRow("each removes its own")
            << "add e, add f" << "remove e" << "remove f" << QStringList {};
        QTest::newRow("a removal and a change of another event")
            << "add e, add f" << "remove e" << "rename f f2" << QStringList {"f2"};
        // Uploaded (or deleted) in one window while the other changed it: it is not sent again.
        QTest::newRow("changed here after it was removed there")
            << "add e" << "remove e" << "rename e e2" << QStringList {};
        // The mark counts as a change like a title does: the second owner's copy is unmarked, yet
        // saving it keeps "e*".
        QTest::newRow("a mark there stays when this one adds")
            << "add e" << "mark e" << "add b" << QStringList {"e*", "b"};
        QTest::newRow("nothing changed here writes nothing back")
            << "add e, add f" << "rename e e2, remove f" << "" << QStringList {"e2"};
    }

    void ownersMergeByEventId()
    {
        QFETCH(QString, stored);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, expected);
        {
            // A separate owner writes the starting list, so neither of the two under test has seen
            // anything before its own load.
            PendingLocalEventStore setup(folder());
            setup.load();
            setup.save(applied({}, stored));
        }
        PendingLocalEventStore window(folder());
        PendingLocalEventStore sidebar(folder());
        // Both load before either saves. This gives each the same starting list to measure its
        // changes against, and makes the second owner's list out of date once the first has saved.
        const QList<Entry> windowList = window.load();
        const QList<Entry> sidebarList = sidebar.load();

        window.save(applied(windowList, first));
        QVERIFY(sidebar.hasChangedSinceSeen());
        // save() returns the merged list, not the list passed in, so the caller has to go on with
        // the result.
        const QList<Entry> merged = sidebar.save(applied(sidebarList, second));
        QCOMPARE(labels(merged), expected);
        // Saving also counts as having seen the other owner's change.
        QVERIFY(!sidebar.hasChangedSinceSeen());

        // What a new start reads.
        StoreFile::forgetAll();
        QCOMPARE(labels(PendingLocalEventStore(folder()).load()), expected);
    }

    // Sets the optional fields and a start time with a fraction of a second, which would show any
    // rounding in the JSON. The second, plain entry checks that a list of more than one comes back
    // whole.
    void entriesRoundTripExactly()
    {
        Entry full = entry(QStringLiteral("Full"));
        full.event.description = QStringLiteral("Notes \"quoted\"");
        full.event.startTime = Date::fromTimeIntervalSinceReferenceDate(796000000.123456);
        full.event.metadata = QHash<QString, QString> {{QStringLiteral("isTaskBlock"), u"true"_qs}};
        full.event.color = QStringLiteral("#5FBF4E");
        full.writtenToSystemCalendar = true;
        PendingLocalEventStore store(folder());
        store.load();
        store.save({full, entry(QStringLiteral("Plain"))});
        StoreFile::forgetAll();
        const QList<Entry> read = PendingLocalEventStore(folder()).load();
        QCOMPARE(read.size(), 2);
        QVERIFY(read.first() == full);
        // The file holds private calendar data, so neither the group nor others may read it.
        QCOMPARE(QFileInfo(filePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
            QFile::Permissions());
    }

    void anUnreadableFileIsMovedAsideAndWhatReadsIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("kept");
        const QByteArray good = JSONEncoder().encode(entry(QStringLiteral("Kept")));
        QTest::newRow("not JSON") << QByteArray("{\"event\": [trunc") << QStringList {};
        QTest::newRow("not an array") << QByteArray("{\"event\": {}}") << QStringList {};
        // Entries are decoded one by one: the second has a number for its title and is dropped,
        // while the good one before it is kept.
        QTest::newRow("one entry does not decode")
            << QByteArray("[" + good + ",{\"event\":{\"title\":3}}]") << QStringList {"Kept"};
        // The array is complete, but the 16 zero bytes after it make the file as a whole invalid
        // JSON. The entry inside must still be recovered.
        QTest::newRow("trailing zero bytes after good entries")
            << QByteArray("[" + good + "]" + QByteArray(16, '\0')) << QStringList {"Kept"};
    }

    void anUnreadableFileIsMovedAsideAndWhatReadsIsKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, kept);
        QVERIFY(writeFile(filePath(), bytes));

        PendingLocalEventStore store(folder());
        const QList<Entry> read = store.load();
        QCOMPARE(labels(read), kept);
        // The original is kept aside untouched, and the user is told where it went.
        QCOMPARE(asideFiles().size(), 1);
        QCOMPARE(readFile(folder() + u'/' + asideFiles().first()), bytes);
        // One damaged file gives exactly one message, which names both the store file and the copy
        // set aside.
        QCOMPARE(StorageStatus::shared().messages().size(), 1);
        const QString notice = StorageStatus::shared().messages().first();
        QVERIFY2(notice.contains(PendingLocalEventStore::fileName()), qPrintable(notice));
        QVERIFY2(notice.contains(asideFiles().first()), qPrintable(notice));

        // The next save goes on from what was read, and leaves the original where it is.
        const QList<Entry> saved = store.save(applied(read, QStringLiteral("add New")));
        QCOMPARE(labels(saved), kept + QStringList {"New"});
        // Still one copy: the save writes a new store file and does not set anything aside a
        // second time.
        QCOMPARE(asideFiles().size(), 1);
        QCOMPARE(readFile(folder() + u'/' + asideFiles().first()), bytes);
        StoreFile::forgetAll();
        QCOMPARE(labels(PendingLocalEventStore(folder()).load()), kept + QStringList {"New"});
    }

    // A claim lasts as long as the returned pointer lives. It belongs to the event id within one
    // folder, so two windows cannot send the same event at once.
    void uploadsAreClaimedOnceAcrossOwners()
    {
        PendingLocalEventStore window(folder());
        PendingLocalEventStore sidebar(folder());
        PendingLocalEventStore elsewhere(m_dir->filePath(QStringLiteral("other")));
        const QUuid id = QUuid::createUuid();
        std::shared_ptr<void> sending = window.claimUpload(id);
        QVERIFY(sending);
        QVERIFY(!sidebar.claimUpload(id));
        // The owner that holds the claim is refused as well, so a second upload from the same
        // window does not start either.
        QVERIFY(!window.claimUpload(id));
        // The same id in another folder is a separate claim. This pointer is a temporary, so the
        // claim ends with the statement.
        QVERIFY(elsewhere.claimUpload(id));
        QVERIFY(sidebar.claimUpload(QUuid::createUuid()));
        // Dropping the last pointer gives the claim back, and the other owner can then take it.
        sending.reset();
        QVERIFY(sidebar.claimUpload(id));
    }

    void aRefusedSaveIsShownKeptAndWrittenLater()
    {
        if (!privateMounts)
            QSKIP("no private mount namespace here (needs CAP_SYS_ADMIN)");
        // A small tmpfs hides the folder made by init, so the switch to read-only touches nothing
        // outside this mount.
        QVERIFY2(::mount("tovrela-test", QFile::encodeName(folder()).constData(), "tmpfs", 0,
                     "size=256k,mode=0700")
                == 0,
            std::strerror(errno));
        m_mounted = true;
        PendingLocalEventStore window(folder());
        PendingLocalEventStore sidebar(folder());
        window.save(applied(window.load(), QStringLiteral("add a")));
        // Loaded while the file holds only "a", so the change that could not be written must show
        // up as new to this owner later.
        sidebar.load();
        // Remounting read-only makes writes fail with EROFS even for a privileged user, whom
        // removed file permissions would not stop.
        QVERIFY(::mount(nullptr, QFile::encodeName(folder()).constData(), nullptr,
                    MS_REMOUNT | MS_RDONLY, "size=256k")
            == 0);

        // The refused save still returns the merged list, so the window goes on showing "b"
        // although the file holds only "a".
        const QList<Entry> after = window.save(applied(window.load(), QStringLiteral("add b")));
        QCOMPARE(labels(after), (QStringList {"a", "b"}));
        QVERIFY(StorageStatus::shared().hasUnsavedChanges());
        QCOMPARE(StorageStatus::shared().messages(),
            QStringList {"Could not save unsynced events: pendingLocalEvents.json: Read-only file "
                         "system. Your changes are kept and will be saved again."});
        // Meanwhile the other owner works on the kept change, not on the file's older copy.
        QVERIFY(sidebar.hasChangedSinceSeen());
        const QList<Entry> sidebarList = sidebar.load();
        QCOMPARE(labels(sidebarList), (QStringList {"a", "b"}));
        // This save is refused too, but its result replaces the kept "a, b", leaving "b" as the
        // change to be written.
        QCOMPARE(labels(sidebar.save(applied(sidebarList, QStringLiteral("remove a")))),
            QStringList {"b"});
        // The folder is still read-only, so the retry reports failure and the change stays kept.
        QVERIFY(!StorageStatus::shared().retryNow());

        QVERIFY(::mount(nullptr, QFile::encodeName(folder()).constData(), nullptr, MS_REMOUNT,
                    "size=256k")
            == 0);
        // Once writing works again, a retry succeeds without another save() from either owner, and
        // the message goes away.
        QVERIFY(StorageStatus::shared().retryNow());
        QVERIFY(StorageStatus::shared().messages().isEmpty());
        StoreFile::forgetAll();
        // The file holds "b", the outcome of both refused saves together, and not the "a, b" of
        // the first one.
        QCOMPARE(labels(PendingLocalEventStore(folder()).load()), QStringList {"b"});
    }
};

// Passes privateMounts by name, so it has to be declared above at file level.
TOVRELA_TEST_MAIN_WITH_PRIVATE_MOUNTS(tst_PendingLocalEventStore, privateMounts)

#include "tst_PendingLocalEventStore.moc"
