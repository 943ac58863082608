// A data folder that is full or read-only at start, for real: a small file system mounted over
// Documents in a mount namespace of this test's own, so nothing outside the test sees it.

#include "Platform/DataFolderLock.h"
#include "Platform/SingleInstanceGuard.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StorageStatus.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/AppPaths.h"
#include "tests/support/StorageFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace StorageFixtures;

namespace {

bool privateMounts = false;

// Fills the file system under folder until no byte is left.
bool fill(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) { }
    while (filler.write("x", 1) == 1 && filler.flush()) { }
    return true;
}

QStringList storedListNames()
{
    StoreFile::forgetAll();
    QStringList names;
    for (const TaskList &list : LocalStorage().loadTaskLists())
        names.push_back(list.name);
    return names;
}

} // namespace

class tst_DataFolderFaults : public QObject
{
    Q_OBJECT

private:
    QString m_documents;
    bool m_mounted = false;

    void mountSmallFolder()
    {
        if (!privateMounts)
            QSKIP("no private mount namespace here (needs CAP_SYS_ADMIN)");
        QVERIFY2(::mount("tovrela-test", QFile::encodeName(m_documents).constData(), "tmpfs", 0,
                     "size=256k,mode=0700")
                == 0,
            std::strerror(errno));
        m_mounted = true;
    }

    void remount(unsigned long flags)
    {
        QVERIFY2(::mount(nullptr, QFile::encodeName(m_documents).constData(), nullptr,
                     MS_REMOUNT | flags, "size=256k")
                == 0,
            std::strerror(errno));
    }

    // Breaks the folder the way the row names, and mends it again.
    void breakFolder(const QString &fault)
    {
        if (fault == u"full")
            QVERIFY(fill(m_documents));
        else
            remount(MS_RDONLY);
    }

    void mendFolder(const QString &fault)
    {
        if (fault == u"full")
            QVERIFY(QFile::remove(m_documents + QStringLiteral("/filler")));
        else
            remount(0);
    }

private Q_SLOTS:
    void init()
    {
        m_documents = AppPaths::documentsDirectory();
        StoreFile::forgetAll();
        StorageStatus::shared().reset();
    }

    void cleanup()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_documents).constData(), MNT_DETACH);
        m_mounted = false;
        StorageStatus::shared().reset();
    }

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
        QCOMPARE(status.st_mode & 0777, 0600u);
    }

    void aBrokenFolderSaysWhatIsWrongAndStillStarts_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("says");
        QTest::newRow("full") << "full" << " is full.";
        QTest::newRow("read-only") << "read-only" << " cannot be written.";
    }

    void aBrokenFolderSaysWhatIsWrongAndStillStarts()
    {
        QFETCH(QString, fault);
        QFETCH(QString, says);
        mountSmallFolder();
        LocalStorage().saveTaskLists({makeList("Kept")});
        breakFolder(fault);

        // No waiting for an owner that does not exist, and no word of one.
        SingleInstanceGuard instance({m_documents});
        QElapsedTimer started;
        started.start();
        QCOMPARE(instance.claim(10000), SingleInstanceGuard::Claim::primary);
        QVERIFY2(started.elapsed() < 2000, qPrintable(QString::number(started.elapsed())));
        QCOMPARE(instance.folderProblems().size(), 1);
        const QString message = instance.folderProblems().constFirst().message();
        QVERIFY2(message.startsWith(u"The data folder "_qs + m_documents + says),
            qPrintable(message));
        QVERIFY(!message.contains(u"Another Tovrela"_qs));

        // The user's data is there to read.
        QCOMPARE(storedListNames(), QStringList {"Kept"});

        // A second launch meanwhile still finds the folder taken.
        DataFolderLock second({m_documents});
        QString inUse;
        QVERIFY(!second.tryLock(&inUse));
        QCOMPARE(inUse, m_documents);

        // The window's notice goes once the cause is gone and a save works again.
        StorageStatus::shared().reportWriteProblem(m_documents, message);
        LocalStorage storage;
        storage.saveTaskList(makeList("Later"));
        QVERIFY(StorageStatus::shared().messages().contains(message));
        mendFolder(fault);
        storage.saveTaskList(makeList("Again"));
        QVERIFY2(StorageStatus::shared().messages().isEmpty(),
            qPrintable(StorageStatus::shared().messages().join(u'\n')));
        QCOMPARE(storedListNames(), (QStringList {"Kept", "Later", "Again"}));
    }
};

int main(int argc, char *argv[])
{
    TestEnvironment::ensureIsolated();
    // Before any thread starts: the mounts below stay inside this process.
    privateMounts = ::unshare(CLONE_NEWNS) == 0
        && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QGuiApplication app(argc, argv);
    TestEnvironment::prepareApplication();
    tst_DataFolderFaults tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_DataFolderFaults.moc"
