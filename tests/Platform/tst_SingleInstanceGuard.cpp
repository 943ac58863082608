/*
 * Checks that several launches over the same data folders leave one owner. Most tests start the
 * launcher program as a real child process, follow its standard output with waitForLine() to know
 * what state it has reached, and let it leave through end(). What the children stored is then
 * loaded in this process by storedListNames(). The data folders are shared by all tests, so init()
 * has to clear them first, and a test that starts a new owner ends the last one before it goes on.
 */
#include "Platform/DataFolderLock.h"
#include "Platform/SingleInstanceGuard.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StoreFile.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace {

// Returns at once; the caller waits for the start or for a line. The pointer owns the child, and
// ~QProcess kills one that still runs, so a test that returns early on a failed check leaves no
// launcher behind holding the folders.
std::unique_ptr<QProcess> launch(const QStringList &arguments = {},
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(QStringLiteral(TOVRELA_INSTANCE_LAUNCHER), arguments);
    return process;
}

// Reads lines until one starts with prefix; false at the deadline or when the process ends.
bool waitForLine(QProcess &process, const QByteArray &prefix, QByteArray *line = nullptr)
{
    // One deadline for the whole wait: lines with another prefix do not extend it. They are read
    // and dropped, so a caller must wait for lines in the order they are printed.
    QDeadlineTimer deadline(15000);
    for (;;) {
        // Buffered lines are used up before the state is looked at, so a last line printed just
        // before the process ended is still found.
        while (process.canReadLine()) {
            const QByteArray read = process.readLine().trimmed();
            if (read.startsWith(prefix)) {
                if (line)
                    *line = read;
                return true;
            }
        }
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
    }
}

// Closing the child's standard input is the request to leave. One that has not gone after 10
// seconds is killed, so that the next launch does not meet its lock.
void end(QProcess &process)
{
    process.closeWriteChannel();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

QString runtimeFolder(int round)
{
    const QString folder = qEnvironmentVariable("TOVRELA_TEST_ROOT")
        + QStringLiteral("/runtime-%1").arg(round);
    QDir().mkpath(folder);
    // mkpath() follows the umask, so the folder is narrowed to its owner afterwards, as a runtime
    // folder is expected to be.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner);
    return folder;
}

QStringList storedListNames()
{
    // The lists were written by other processes, so what this one holds of the store files is
    // dropped before the load.
    StoreFile::forgetAll();
    QStringList names;
    for (const TaskList &list : LocalStorage().loadTaskLists())
        names.push_back(list.name);
    return names;
}

} // namespace

class tst_SingleInstanceGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. The stored task lists go too, because the tests
    // count them: 50 after fifty rounds, 2 after a takeover.
    void init()
    {
        for (const QString &folder : SingleInstanceGuard::standardDataFolders()) {
            QFile::remove(QDir(folder).filePath(DataFolderLock::lockFileName()));
            QFile::remove(QDir(folder).filePath(SingleInstanceGuard::addressFileName()));
        }
        QFile::remove(QDir(SingleInstanceGuard::standardDataFolders().constFirst())
                          .filePath(LocalStorage::taskListsFileName()));
    }

    void theLockIsInEveryDataFolderAndTheSocketIsPrivate()
    {
        SingleInstanceGuard guard;
        QCOMPARE(guard.claim(0), SingleInstanceGuard::Claim::primary);
        for (const QString &folder : SingleInstanceGuard::standardDataFolders()) {
            QVERIFY(QFileInfo::exists(QDir(folder).filePath(DataFolderLock::lockFileName())));
            QFile address(QDir(folder).filePath(SingleInstanceGuard::addressFileName()));
            QVERIFY(address.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(address.readAll()), guard.serverName());
            // Qt keeps permissions as hex digits for owner, user, group and other, so 0x0077 picks
            // out the group and other bits, and none of them may be set.
            QCOMPARE(address.permissions() & 0x0077, QFileDevice::Permissions());
        }
        QVERIFY(guard.serverName().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/'));

        // Within one process too, a second owner is refused while the first holds the folders.
        DataFolderLock second(SingleInstanceGuard::standardDataFolders());
        QString inUse;
        QVERIFY(!second.tryLock(&inUse));
        QVERIFY(SingleInstanceGuard::standardDataFolders().contains(inUse));
    }

    void withoutARuntimeFolderTheSocketIsInAFreshPrivateFolder_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::newRow("unset") << QString();
        // A folder others can write to is no place for a name someone could take first.
        QTest::newRow("shared") << QDir::tempPath();
    }

    void withoutARuntimeFolderTheSocketIsInAFreshPrivateFolder()
    {
        QFETCH(QString, runtime);
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // Opens the temporary folder to group and others, which is what the "shared" row relies
        // on.
        QFile::setPermissions(QDir::tempPath(), QFileDevice::Permissions(0x7777));
        QString made;
        {
            SingleInstanceGuard first;
            const auto claimed = first.claim(0);
            // Put back before the first check, since a failed check returns from the function and
            // would leave the changed variable to the tests that follow.
            qputenv("XDG_RUNTIME_DIR", saved);
            QCOMPARE(claimed, SingleInstanceGuard::Claim::primary);
            const QFileInfo folder(QFileInfo(first.serverName()).absolutePath());
            // The six X are the part of the pattern that is filled in when the folder is made, so
            // finding them in the name means no fresh folder was made.
            QVERIFY2(folder.fileName().startsWith(QStringLiteral("tovrela-"))
                    && folder.fileName() != QStringLiteral("tovrela-XXXXXX"),
                qPrintable(first.serverName()));
            struct stat status
            {
            };
            made = folder.absoluteFilePath();
            QCOMPARE(::stat(QFile::encodeName(made).constData(), &status), 0);
            QCOMPARE(status.st_mode & 077, 0u);
        }
        // The folder was made for that instance and went with it.
        QVERIFY(!QFileInfo::exists(made));
    }

    void fiftySimultaneousLaunchPairsLeaveOneRunningAndLoseNothing()
    {
        QStringList primaries;
        for (int round = 0; round < 50; ++round) {
            // Every other round the two launches come from different sessions (one from ssh,
            // say): another runtime folder, the same data.
            QProcessEnvironment other = QProcessEnvironment::systemEnvironment();
            if (round % 2 == 1)
                other.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder(round));
            std::unique_ptr<QProcess> a = launch();
            std::unique_ptr<QProcess> b = launch({}, other);
            QVERIFY(a->waitForStarted() && b->waitForStarted());

            // Exactly one ends, having handed over; the other owns the folders and is asked
            // once to show its window.
            QDeadlineTimer deadline(20000);
            // Stops as soon as one of the two has ended. The short waits take turns, so either
            // ending is noticed within some 40 ms.
            while (a->state() != QProcess::NotRunning && b->state() != QProcess::NotRunning
                && !deadline.hasExpired()) {
                a->waitForFinished(20);
                b->waitForFinished(20);
            }
            // If neither ended, this picks b and the next check fails; if both ended, it picks a,
            // and b fails the check that it still runs.
            QProcess *ended = a->state() == QProcess::NotRunning ? a.get() : b.get();
            QProcess *running = ended == a.get() ? b.get() : a.get();
            QVERIFY2(ended->state() == QProcess::NotRunning, "neither launch ended");
            QCOMPARE(ended->exitStatus(), QProcess::NormalExit);
            QVERIFY2(ended->exitCode() == 0, ended->readAllStandardError().constData());
            QVERIFY2(running->state() == QProcess::Running, "both launches ended");
            QByteArray line;
            QVERIFY(waitForLine(*running, "primary", &line));
            QVERIFY(waitForLine(*running, "activated"));
            QVERIFY(running->state() == QProcess::Running);
            // "primary" and the blank after it are 8 characters; the rest of the line is the name
            // of the list this launch stored.
            primaries.push_back(QString::fromLatin1(line.mid(8)));
            // The owner must be gone before the next round, or both new launches would hand over
            // to it.
            end(*running);
            QCOMPARE(running->exitCode(), 0);
        }
        // Each round's owner saved its list; no launch wrote one over another's.
        const QStringList stored = storedListNames();
        // The count shows a lost or doubled list, the sets show that the names are those the
        // owners printed.
        QCOMPARE(stored.size(), 50);
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()),
            QSet<QString>(primaries.begin(), primaries.end()));
    }

    void anOwnerThatDoesNotAnswerStopsTheLaunchWithoutWriting()
    {
        std::unique_ptr<QProcess> holder = launch({QStringLiteral("--hold-lock")});
        // The second launch starts only once the lock is held, so it meets an owner instead of
        // racing with it.
        QVERIFY(waitForLine(*holder, "locked"));

        std::unique_ptr<QProcess> second = launch();
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 1);
        const QString message = QString::fromUtf8(second->readAllStandardError());
        QVERIFY2(message.contains(QStringLiteral("Another Tovrela uses this folder: ")),
            qPrintable(message));
        QVERIFY(!QFileInfo::exists(QDir(SingleInstanceGuard::standardDataFolders().constFirst())
                                       .filePath(LocalStorage::taskListsFileName())));
        end(*holder);
    }

    void theLockOfAKilledOwnerIsTakenOver()
    {
        std::unique_ptr<QProcess> killed = launch();
        // SIGKILL gives the owner no chance to tidy up, so its lock files stay on the disk. The
        // next launch must become the owner all the same: the file alone does not mean that
        // someone holds the lock.
        QVERIFY(waitForLine(*killed, "primary"));
        ::kill(pid_t(killed->processId()), SIGKILL);
        QVERIFY(killed->waitForFinished());
        for (const QString &folder : SingleInstanceGuard::standardDataFolders())
            QVERIFY(QFileInfo::exists(QDir(folder).filePath(DataFolderLock::lockFileName())));

        std::unique_ptr<QProcess> next = launch();
        QVERIFY(waitForLine(*next, "primary"));
        end(*next);
        // The killed owner's list and the new one: the takeover added to the stored lists and did
        // not start them afresh.
        QCOMPARE(storedListNames().size(), 2);
    }
};

TOVRELA_TEST_MAIN(tst_SingleInstanceGuard)
#include "tst_SingleInstanceGuard.moc"
