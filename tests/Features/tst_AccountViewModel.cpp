// TOVRELA_TEST_NEEDS_SESSION_BUS: the account screen's sign-out wipes a real gnome-keyring.
#include "tests/support/TestEnvironment.h"

#include "Features/Account/AccountViewModel.h"
#include "Platform/GoogleSignInClient.h"
#include "tests/fakes/GoogleTestSession.h"

#include <QSignalSpy>

// Each test builds a fresh session, hands its manager to the view model and then signs in, either
// through the screen's own call or directly on the session. The session is declared before the
// view model in every test, so it is destroyed after it and the raw manager pointer stays valid
// for the view model's whole life.
class tst_AccountViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keychain entries outlast a test function. Wiping before each run, data rows included, keeps
    // leftovers from an aborted run from changing the starting state, and the matching wipe
    // afterwards leaves nothing for the next one.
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

        // Any non-null object gets past the check that stopped the call above. The result arrives
        // through the event loop, hence the polling check that follows.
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
        // Eleven states share four tints: one for nothing in progress, one for work under way, one
        // for an established session and one for failure. Signing out takes the first of these,
        // not the in-progress tint.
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
        // QColor::name gives lower-case digits, such as "#c9c5b8", so the text is raised to upper
        // case before it meets the table.
        QCOMPARE(AccountViewModel::statusColor(state).name(QColor::HexRgb).toUpper(), hex);
    }

    // Each way a sign-in can fail shows its own reason on the screen, never a bare
    // "Sign-in failed".
    void signInFailuresSayWhy_data()
    {
        // The failure text is a switch that the test body turns into session settings, so a new
        // row also needs a matching condition there.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no client id configured")
            << "unconfigured" << "Google Sign-In is not configured. Missing client ID.";
        QTest::newRow("no browser could be opened")
            << "no browser" << "Could not open the web browser for Google sign-in.";
        QTest::newRow("cancelled in the browser")
            << "denied" << "The user canceled the sign-in flow.";
        QTest::newRow("cancelled on the screen") << "cancelled" << "The sign-in was cancelled.";
        QTest::newRow("token exchange refused")
            << "wrong secret"
            << "Google refused this program's sign-in client (invalid_client): Unauthorized";
    }

    void signInFailuresSayWhy()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        // The missing client ID has to be chosen at construction. The settings below each differ
        // from the normal case for one row only, so a row has a single cause of failure.
        GoogleTestSession session(failure != u"unconfigured");
        session.browserAvailable = failure != u"no browser";
        session.server.denyConsent = failure == u"denied";
        session.followRedirects = failure != u"cancelled";
        if (failure == u"wrong secret")
            session.server.clientSecret = QStringLiteral("GOCSPX-rotated");
        AccountViewModel account;
        account.setAuthManager(session.manager.get());
        // Without a client ID the manager may already hold a reason before any attempt, so that
        // row is exempt from the clean start.
        QVERIFY(account.failureReason().isEmpty() || failure == u"unconfigured");

        account.signIn(this);
        if (failure == u"cancelled") {
            // With redirects not followed, the sign-in stays open. Waiting for the browser request
            // and the pending flag makes sure the cancel hits an attempt that is really under way.
            QTRY_VERIFY(!session.openedURLs.isEmpty());
            QTRY_VERIFY(account.signInPending());
            account.cancelSignIn();
        }
        QTRY_COMPARE(account.authState(), GoogleAuthManager::AuthState::signInFailed);
        QCOMPARE(account.failureReason(), reason);
        QVERIFY(!account.signedIn());
        QVERIFY(!account.signInPending());
        // The state text stays generic for every cause; the specific explanation is carried by
        // failureReason alone.
        QCOMPARE(account.authStateDescription(), QStringLiteral("Sign-in failed"));
    }

    void userWithoutProfileIsShownAsUser()
    {
        GoogleTestSession session;
        session.server.userInfoAvailable = false;
        AccountViewModel account;
        account.setAuthManager(session.manager.get());
        // The sign-in bypasses the view model, which must still pick up the manager's new state.
        // It succeeds although the profile request fails, leaving the fallback name and an empty
        // address.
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
        // QSignalSpy::wait only counts signals that arrive while it is waiting, so this also
        // requires the sign-out to finish after confirmSignOut has returned.
        QVERIFY(finished.wait(10000));
        QVERIFY(!account.signedIn());
        QCOMPARE(account.authStateDescription(), QStringLiteral("Signed out"));
        // The session's own wipe removed everything; the screen's finds nothing left.
        QVERIFY(session.consoleLines.filter("✅ Cleared keychain data for").isEmpty());
        QCOMPARE(
            session.consoleLines.last(), QStringLiteral("✅ Keychain data cleared for Tovrela"));
        // Console text alone would not prove the removal, so each service is read back from the
        // keychain itself.
        for (const QString &service : GoogleSignInClient::keychainServices())
            QVERIFY(GoogleTestSession::readKeychain(service, "default").isEmpty());
    }
};

// A Q_OBJECT class defined in a source file needs its generated moc code included after the class
// definition.
TOVRELA_TEST_MAIN(tst_AccountViewModel)
#include "tst_AccountViewModel.moc"
