// The end of a session: a logout sends SIGTERM, which must leave through the quit path. The
// full disk is real: a small file system mounted over Documents in a mount namespace of this
// test's own, which the program it starts shares.
#include "Models/TaskList.h"
#include "Services/LocalStorage.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/AppPaths.h"
#include "tests/support/PrivateMounts.h"

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>

namespace {

bool privateMounts = false;

} // namespace

class tst_QuitSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A save failed for want of space and is kept in memory; by the logout there is space
    // again, and the change is there at the next start.
    void aLogoutWritesWhatASaveCouldNot()
    {
        if (!privateMounts)
            QSKIP("no private mount namespace here (needs CAP_SYS_ADMIN)");
        const QByteArray documents = QFile::encodeName(AppPaths::documentsDirectory());
        QVERIFY2(::mount("tovrela-test", documents.constData(), "tmpfs", 0, "size=64k,mode=0700")
                == 0,
            std::strerror(errno));
        const QString filler = AppPaths::documentsDirectory() + QStringLiteral("/filler");
        {
            QFile file(filler);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (file.write(block) == block.size() && file.flush()) { }
            while (file.write("x", 1) == 1 && file.flush()) { }
        }

        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(TOVRELA_SESSION_END_WRITER), {QStringLiteral("Groceries")});
        QVERIFY(writer.waitForStarted(10000));
        // The console says why the save failed first.
        QByteArray said;
        while (!said.endsWith("kept\n") && writer.waitForReadyRead(20000))
            said += writer.readAllStandardOutput();
        QVERIFY2(said.endsWith("kept\n"), said.constData());
        QVERIFY(QFile::remove(filler));

        ::kill(pid_t(writer.processId()), SIGTERM);
        QVERIFY(writer.waitForFinished(20000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        StoreFile::forgetAll();
        const QList<TaskList> lists = LocalStorage().loadTaskLists();
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first().name, QStringLiteral("Groceries"));
        ::umount2(documents.constData(), MNT_DETACH);
    }
};

TOVRELA_TEST_MAIN_WITH_PRIVATE_MOUNTS(tst_QuitSignals, privateMounts)

#include "tst_QuitSignals.moc"
