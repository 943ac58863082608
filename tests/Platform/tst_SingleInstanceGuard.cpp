#include "Platform/SingleInstanceGuard.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

class tst_SingleInstanceGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultSocketIsInTheUsersRuntimeFolder()
    {
        QVERIFY(SingleInstanceGuard::defaultServerName().startsWith(
            QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"))));
    }

    void secondLaunchActivatesTheFirst()
    {
        SingleInstanceGuard first;
        QVERIFY(first.claim());
        QVERIFY(first.isPrimary());
        QSignalSpy activations(&first, &SingleInstanceGuard::activationRequested);

        SingleInstanceGuard second;
        QVERIFY(!second.claim());
        QVERIFY(!second.isPrimary());
        QVERIFY(activations.wait(5000));
        QCOMPARE(activations.count(), 1);
    }

    void staleSocketFromACrashIsTakenOver()
    {
        const QString name = QDir::homePath() + QStringLiteral("/stale.instance");
        QFile stale(name);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstanceGuard guard(name);
        QVERIFY(guard.claim());
        QVERIFY(guard.isPrimary());
    }
};

TOVRELA_TEST_MAIN(tst_SingleInstanceGuard)
#include "tst_SingleInstanceGuard.moc"
