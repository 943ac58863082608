// TOVRELA_TEST_NEEDS_SESSION_BUS: runs against a real gnome-keyring in a private D-Bus session.
#include "tests/support/TestEnvironment.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QSignalSpy>

class tst_KeyringSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionIsPrivate()
    {
        // Without its own bus address the keyring test below could not reach its service; this
        // gives that cause a clear message.
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        QVERIFY2(!address.isEmpty(), "no private session bus");
    }

    void storesAndReadsBackASecret()
    {
        const QString service = QStringLiteral("com.Halvern.Tovrela.tests");
        {
            QKeychain::WritePasswordJob write(service);
            // The job lives on the stack, so it must not delete itself when it finishes.
            write.setAutoDelete(false);
            write.setKey(QStringLiteral("probe"));
            // The accented letter shows whether text outside ASCII survives storing and reading.
            write.setTextData(QStringLiteral("s3cr\u00E9t"));
            // The spy is connected before the start, so the finished signal cannot be missed.
            QSignalSpy done(&write, &QKeychain::Job::finished);
            write.start();
            QVERIFY(done.wait(20000));
            QCOMPARE(write.error(), QKeychain::NoError);
        }
        {
            // A separate job with the same service and key reads the text back, so nothing can
            // come from the writer's memory.
            QKeychain::ReadPasswordJob read(service);
            read.setAutoDelete(false);
            read.setKey(QStringLiteral("probe"));
            QSignalSpy done(&read, &QKeychain::Job::finished);
            read.start();
            QVERIFY(done.wait(20000));
            QCOMPARE(read.error(), QKeychain::NoError);
            QCOMPARE(read.textData(), QStringLiteral("s3cr\u00E9t"));
        }
    }
};

TOVRELA_TEST_MAIN(tst_KeyringSession)
#include "tst_KeyringSession.moc"
