// TOVRELA_TEST_NEEDS_SESSION_BUS: the account screen's sign-out wipes a real gnome-keyring.
#include "tests/support/TestEnvironment.h"

#include "Features/Account/AccountViewModel.h"
#include "Platform/GoogleSignInClient.h"
#include "tests/fakes/GoogleTestSession.h"

#include <QSignalSpy>

class tst_AccountViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { GoogleTestSession::clearKeychain(); }
    void cleanup() { GoogleTestSession::clearKeychain(); }

    void signInShowsTheProfile()
    {
        GoogleTestSession session;
        AccountViewModel account;
        account.setAuthManager(session.manager.get());
        QVERIFY(!account.signedIn());
        QCOMPARE(account.authStateDescription(), QStringLiteral("Ready"));

        account.signIn(nullptr); // no window: nothing happens
        QCOMPARE(account.authState(), GoogleAuthManager::AuthState::idle);
        QVERIFY(session.openedURLs.isEmpty());

        account.signIn(this);
        QTRY_VERIFY(account.signedIn());
        QCOMPARE(account.displayName(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(account.email(), QStringLiteral("ada@example.com"));
        QVERIFY(account.hasGmailScope());
        QCOMPARE(account.authStateDescription(), QStringLiteral("Successfully signed in"));
    }

    void statusTintFollowsTheSessionState_data()
    {
        using AuthState = GoogleAuthManager::AuthState;
        QTest::addColumn<AuthState>("state");
        QTest::addColumn<QString>("hex");
        QTest::newRow("idle") << AuthState::idle << "#C9C5B8";
        QTest::newRow("restoring") << AuthState::restoringSession << "#F9A825";
        QTest::newRow("restored") << AuthState::sessionRestored << "#8CD97B";
        QTest::newRow("no session") << AuthState::noSessionFound << "#C9C5B8";
        QTest::newRow("signing in") << AuthState::signingIn << "#F9A825";
        QTest::newRow("awaiting the user") << AuthState::awaitingUserInput << "#F9A825";
        QTest::newRow("processing") << AuthState::processingResponse << "#F9A825";
        QTest::newRow("signed in") << AuthState::signedIn << "#8CD97B";
        QTest::newRow("failed") << AuthState::signInFailed << "#C7513A";
        QTest::newRow("signing out") << AuthState::signingOut << "#C9C5B8";
        QTest::newRow("signed out") << AuthState::signedOut << "#C9C5B8";
    }

    void statusTintFollowsTheSessionState()
    {
        QFETCH(GoogleAuthManager::AuthState, state);
        QFETCH(QString, hex);
        QCOMPARE(AccountViewModel::statusColor(state).name(QColor::HexRgb).toUpper(), hex);
    }

    void userWithoutProfileIsShownAsUser()
    {
        GoogleTestSession session;
        session.server.userInfoAvailable = false;
        AccountViewModel account;
        account.setAuthManager(session.manager.get());
        QVERIFY(session.signIn());
        QCOMPARE(account.displayName(), QStringLiteral("User"));
        QCOMPARE(account.email(), QString());
    }

    void confirmedSignOutWipesTwice()
    {
        GoogleTestSession session;
        AccountViewModel account;
        account.setAuthManager(session.manager.get());
        QVERIFY(session.signIn());
        QSignalSpy finished(&account, &AccountViewModel::signOutFinished);
        account.confirmSignOut();
        QVERIFY(finished.wait(10000));
        QVERIFY(!account.signedIn());
        QCOMPARE(account.authStateDescription(), QStringLiteral("Signed out"));
        // The session's own wipe removed everything; the screen's finds nothing left.
        QVERIFY(session.consoleLines.filter("✅ Cleared keychain data for").isEmpty());
        QCOMPARE(
            session.consoleLines.last(), QStringLiteral("✅ Keychain data cleared for Tovrela"));
        for (const QString &service : GoogleSignInClient::keychainServices())
            QVERIFY(GoogleTestSession::readKeychain(service, "default").isEmpty());
    }
};

TOVRELA_TEST_MAIN(tst_AccountViewModel)
#include "tst_AccountViewModel.moc"
