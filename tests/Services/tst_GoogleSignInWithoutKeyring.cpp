#include "Platform/Keychain.h"
#include "tests/fakes/GoogleTestSession.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/TestEnvironment.h"

#include <QtTest>

// A desktop where no keyring runs (this test has no session bus): the sign-in goes on, and the
// console says why it will not be remembered, in words rather than a status number.
class tst_GoogleSignInWithoutKeyring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWriteSaysNoKeyringAnswered()
    {
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        const int status = awaitTask(Keychain::write(
            QStringLiteral("com.Halvern.Tovrela.tests"), QStringLiteral("probe"), QStringLiteral("x")));
        QCOMPARE(status, Keychain::statusNoKeyring);
        QCOMPARE(Keychain::describe(status), QStringLiteral("no keyring answered"));
        QCOMPARE(Keychain::describe(-25306), QStringLiteral("status -25306"));
    }

    void theSignInSaysWhyItIsNotKept()
    {
        GoogleTestSession session;
        QVERIFY(session.signIn());
        const QStringList lines = session.consoleLines.filter(QStringLiteral("keychain"));
        QVERIFY2(lines.filter(QStringLiteral("no keyring answered")).size() == 1,
            qPrintable(session.consoleLines.join(u'\n')));
        QVERIFY(lines.filter(QStringLiteral("(status")).isEmpty());
    }
};

TOVRELA_TEST_MAIN(tst_GoogleSignInWithoutKeyring)
#include "tst_GoogleSignInWithoutKeyring.moc"
