// TOVRELA_TEST_NEEDS_SESSION_BUS: the session keeps its refresh token in a real gnome-keyring.
#include "tests/support/TestEnvironment.h"

#include "Platform/GoogleSignInClient.h"
#include "Services/GoogleAuthManager.h"
#include "Utilities/Clock.h"
#include "tests/fakes/GoogleTestSession.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

using AuthState = GoogleAuthManager::AuthState;

namespace {

// Lies outside keychainServices(). Tests plant an item under this name to show that clearing the
// sign-in deletes by service and leaves other programs' entries alone.
const QString foreignService = QStringLiteral("org.example.OtherProgram");

// Reads the item under the third entry of keychainServices(), so reordering that list breaks this
// helper. The tests take an empty result to mean that no refresh token is stored.
QString refreshTokenInKeychain()
{
    return GoogleTestSession::readKeychain(
        GoogleSignInClient::keychainServices()[2], GoogleSignInClient::keychainKey());
}

} // namespace

// Each test builds its own GoogleTestSession, which pairs a manager with a fake Google server and
// records opened addresses and console lines. Tests drive the manager, then compare its state with
// the server's request counters. Time is manual, so timers are stepped with Clock::advance, while
// replies still need the real event loop; hence the mix of advance, QTRY_ macros and short qWait
// calls. The keychain outlives a session and is shared by all tests, so it is cleared around each
// one.
class tst_GoogleAuthManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The clock must be manual before a session exists, because the timers the tests step
        // through are armed during sign-in.
        Clock::setManual(Date::fromTimeIntervalSince1970(1'750'000'000));
        // Cleared here as well as in cleanup(): items left by a run that was killed would
        // otherwise be found by restore() and break the tests that expect no session.
        GoogleTestSession::clearKeychain();
    }

    void cleanup()
    {
        Clock::reset();
        GoogleTestSession::clearKeychain();
    }

    void withoutClientIDNothingStarts()
    {
        // The false argument leaves the client ID out, and the manager reports that from
        // construction on, before any call is made.
        GoogleTestSession session(false);
        GoogleAuthManager &auth = *session.manager;
        QCOMPARE(auth.authState(), AuthState::signInFailed);
        QCOMPARE(
            auth.lastError(), std::optional<QString>("No Google client ID found in configuration"));
        QVERIFY(!auth.hasCheckTimer());

        // signIn() replaces the construction message with its own, so the two texts tell which
        // step failed.
        auth.signIn(this);
        QCOMPARE(auth.authState(), AuthState::signInFailed);
        QCOMPARE(auth.lastError(),
            std::optional<QString>("Google Sign-In is not configured. Missing client ID."));
        // A sign-in that did start would move on to its waiting step after 0.1 seconds. Advancing
        // a full second shows that no such step was scheduled.
        Clock::advance(1);
        QCOMPARE(auth.authState(), AuthState::signInFailed);
        QVERIFY(session.openedURLs.isEmpty());

        // A missing client ID does not block restore(): it ends in noSessionFound and drops the
        // old error. The state is compared without waiting, so this must happen before restore()
        // returns.
        auth.restore();
        QCOMPARE(auth.authState(), AuthState::noSessionFound);
        QVERIFY(!auth.lastError());
    }

    void signInRestartAndRestore()
    {
        GoogleTestSession session;
        QVERIFY(!session.manager->accessToken());
        QVERIFY(session.signIn());
        // Held as a pointer because restart() returns the manager to use from then on, and the
        // variable is pointed at that one.
        GoogleAuthManager *auth = session.manager.get();
        QCOMPARE(auth->authState(), AuthState::signedIn);
        QCOMPARE(
            auth->accessToken(), std::optional<QString>(session.server.lastIssuedAccessToken()));
        QCOMPARE(auth->user()->profile->email, QStringLiteral("ada@example.com"));
        QVERIFY(auth->hasGmailScope());
        QVERIFY(!refreshTokenInKeychain().isEmpty());

        // value(0) gives an empty address when nothing was opened, so the checks below fail
        // instead of reading past the end of the list.
        const QUrlQuery consent(session.openedURLs.value(0));
        QCOMPARE(consent.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
        // Nothing changes mail: the read-only mail scope is the only one asked for.
        const QString scopes = consent.queryItemValue("scope", QUrl::FullyDecoded);
        QVERIFY(scopes.contains("https://www.googleapis.com/auth/gmail.readonly"));
        QVERIFY(!scopes.contains("https://www.googleapis.com/auth/gmail.modify"));

        // A new start finds the stored sign-in and gets a fresh token for it.
        auth = session.restart();
        // Building the manager does not load the stored sign-in; the user stays unset until
        // restore() has run.
        QVERIFY(!auth->user());
        auth->restore();
        // restoringSession must be set before restore() returns, hence the plain compare. The
        // result needs the event loop, hence QTRY_COMPARE after it.
        QCOMPARE(auth->authState(), AuthState::restoringSession);
        QTRY_COMPARE(auth->authState(), AuthState::sessionRestored);
        QCOMPARE(auth->user()->profile->name, QStringLiteral("Ada Lovelace"));
        QVERIFY(auth->hasGmailScope());
        QVERIFY(
            session.consoleLines.contains("✅ Successfully restored session for: ada@example.com"));
    }

    // An empty keychain is a normal first start, not a failure: the state says so and lastError()
    // stays unset.
    void restoreWithNothingStored()
    {
        GoogleTestSession session;
        session.manager->restore();
        QTRY_COMPARE(session.manager->authState(), AuthState::noSessionFound);
        QVERIFY(!session.manager->user());
        QVERIFY(!session.manager->lastError());
    }

    void gmailScopeFollowsGrantedScopes_data()
    {
        // Either mail scope is enough for hasGmailScope(), while the calendar scope alone or an
        // empty grant is not.
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("gmail");
        QTest::newRow("calendar only") << QStringList {GoogleAuthManager::calendarScope()} << false;
        QTest::newRow("read-only") << QStringList {GoogleAuthManager::gmailReadOnlyScope()} << true;
        QTest::newRow("modify") << QStringList {GoogleAuthManager::gmailModifyScope()} << true;
        QTest::newRow("none") << QStringList() << false;
    }

    void gmailScopeFollowsGrantedScopes()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, gmail);
        GoogleTestSession session;
        // Must be set before signIn(), since the granted scopes come with the sign-in. The
        // requested scopes are the same in each row, so the result has to follow what the user
        // granted.
        session.server.grantedScopes = granted;
        QVERIFY(session.signIn());
        QCOMPARE(session.manager->hasGmailScope(), gmail);
    }

    void cancelledConsentFails()
    {
        GoogleTestSession session;
        session.server.denyConsent = true;
        QVERIFY(!session.signIn());
        QCOMPARE(session.manager->authState(), AuthState::signInFailed);
        QCOMPARE(session.manager->lastError(),
            std::optional<QString>("The user canceled the sign-in flow."));
        QVERIFY(!session.manager->user());
    }

    // Takes a sign-in to the point where it waits for the browser, then offers it two wrong
    // redirects and finally the right one. The wrong ones must be refused without ending the wait.
    void redirectNeedsThePendingState()
    {
        GoogleTestSession session;
        // Otherwise the session would follow the consent page's redirect itself and finish the
        // sign-in before the altered addresses could be tried.
        session.followRedirects = false;
        GoogleAuthManager &auth = *session.manager;
        auth.signIn(this);
        QCOMPARE(auth.authState(), AuthState::signingIn);
        QTRY_VERIFY(!session.openedURLs.isEmpty());
        // The steps run signingIn, then processingResponse once the address is opened, then
        // awaitingUserInput after 0.1 seconds on the manual clock. That last step cannot happen
        // until the clock is advanced.
        QCOMPARE(auth.authState(), AuthState::processingResponse);
        Clock::advance(0.1);
        QCOMPARE(auth.authState(), AuthState::awaitingUserInput);

        // Ask the fake consent page for its redirect without following it.
        QNetworkAccessManager network;
        QNetworkRequest consent(session.openedURLs.first());
        // With the default policy the request would go on to the redirect address and complete the
        // sign-in. The manual policy stops at the reply, so its Location header can be read.
        consent.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(network.get(consent));
        QTRY_VERIFY(reply->isFinished());
        const QUrl redirect = reply->header(QNetworkRequest::LocationHeader).toUrl();
        QVERIFY(redirect.isValid());

        QUrl forged = redirect;
        QUrlQuery query(forged);
        // addQueryItem() appends and does not replace, so without this removal the address would
        // still carry the real state as well.
        query.removeAllQueryItems("state");
        query.addQueryItem("state", "forged");
        forged.setQuery(query);
        // The forged address is tried both ways in: over HTTP, where the listener answers 400, and
        // directly through handleOpenURL().
        std::unique_ptr<QNetworkReply> rejected(network.get(QNetworkRequest(forged)));
        QTRY_VERIFY(rejected->isFinished());
        QCOMPARE(rejected->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        QVERIFY(!auth.handleOpenURL(forged));
        // Here the state is the right one and just the port differs, which shows that the address
        // itself is compared too.
        QUrl otherPort = redirect;
        otherPort.setPort(redirect.port() + 1);
        QVERIFY(!auth.handleOpenURL(otherPort));
        // Gives a wrongly accepted redirect real time to show up as a state change before the
        // state is checked.
        QTest::qWait(50);
        QCOMPARE(auth.authState(), AuthState::awaitingUserInput);

        QVERIFY(auth.handleOpenURL(redirect));
        QTRY_COMPARE(auth.authState(), AuthState::signedIn);
        // The first delivery used up the pending sign-in, so the same redirect is refused the
        // second time.
        QVERIFY(!auth.handleOpenURL(redirect));
    }

    // The fake server answers before the manual clock has moved, so sign-in ends while the 0.1
    // second step to awaitingUserInput is still ahead. Advancing 0.2 seconds passes that moment,
    // and signedIn must survive it.
    void quickAnswerIsNotOverwrittenByTheWaitingStep()
    {
        GoogleTestSession session;
        QVERIFY(session.signIn());
        QCOMPARE(session.manager->authState(), AuthState::signedIn);
        Clock::advance(0.2);
        QCOMPARE(session.manager->authState(), AuthState::signedIn);
    }

    void checkTickRefreshesInsideTheThreshold()
    {
        GoogleTestSession session;
        QVERIFY(session.signIn());
        GoogleAuthManager &auth = *session.manager;
        // A token of 3600 seconds less the 300-second lead time gives 3300. The tolerance of one
        // second allows for rounding in the stored expiry.
        QVERIFY(qAbs(auth.refreshTimerRemaining() - 3300.0) < 1.0);
        const QString firstToken = *auth.accessToken();

        // At 3000 seconds the refresh timer still has 300 to run, so a refresh before 3300 can
        // come only from the periodic check. That check acts below 600 seconds left, and exactly
        // 600 does not count.
        Clock::advance(3000); // 600 seconds left: not yet
        QTest::qWait(20);
        QCOMPARE(session.server.refreshGrantCount(), 0);
        Clock::advance(60); // 540 seconds left
        QTRY_COMPARE(session.server.refreshGrantCount(), 1);
        QTRY_VERIFY(auth.accessToken() != firstToken);
        QCOMPARE(auth.authState(), AuthState::signedIn);
        // The new token starts a new count, so the timer is back at 3300 instead of running on
        // from the old expiry.
        QVERIFY(qAbs(auth.refreshTimerRemaining() - 3300.0) < 1.0);
        QVERIFY(session.consoleLines.contains("✅ Token refreshed successfully"));
    }

    void expiringTokenRefreshesAtOnceAndIsRateLimited()
    {
        GoogleTestSession session;
        session.server.tokenLifetime = 200; // inside the 300-second lead time
        QVERIFY(session.signIn());
        GoogleAuthManager &auth = *session.manager;
        // No call or clock step is needed: a lifetime shorter than the lead time makes sign-in
        // itself lead to a refresh.
        QTRY_COMPARE(session.server.refreshGrantCount(), 1);
        // The refreshed token also lasts 200 seconds. The timer stays unarmed, shown as -1,
        // because arming it for a moment already past would refresh in a loop.
        QCOMPARE(auth.refreshTimerRemaining(), -1.0);

        Clock::advance(10);
        // The token is still inside the lead time, so expiry alone would call for another refresh;
        // the attempt ten seconds ago is what holds it back.
        QCoro::waitFor(auth.refreshTokenIfNeeded());
        QVERIFY(session.consoleLines.contains(
            "⏳ Skipping token refresh (rate limited, last attempt 10s ago)"));
        QTest::qWait(20);
        QCOMPARE(session.server.refreshGrantCount(), 1);
    }

    void farExpiryOnlyRearmsTheTimer()
    {
        GoogleTestSession session;
        QVERIFY(session.signIn());
        QCoro::waitFor(session.manager->refreshTokenIfNeeded());
        // A call that finds plenty of time left must not count as an attempt, or the rate limit
        // could hold back a refresh that is needed soon after.
        QVERIFY(!session.manager->lastTokenRefreshAttempt());
        QCOMPARE(session.server.refreshGrantCount(), 0);
    }

    void transientFailureKeepsTheSessionAndRetries()
    {
        GoogleTestSession session;
        // 500 seconds lies between the 300-second lead time and the 600-second threshold: sign-in
        // does not refresh by itself, but refreshTokenIfNeeded() does send a request.
        session.server.tokenLifetime = 500;
        QVERIFY(session.signIn());
        GoogleAuthManager &auth = *session.manager;
        // Set after signIn(), whose own code exchange is a token request and would otherwise use
        // up one of the two failures.
        session.server.failTokenRequests(2, 503);
        QCoro::waitFor(auth.refreshTokenIfNeeded());
        // The count covers the code exchange at sign-in and the first refused refresh.
        QTRY_COMPARE(session.server.tokenRequestCount(), 2);
        QTRY_VERIFY(session.consoleLines.filter("keeping the session").size() == 1);
        QVERIFY(auth.user());
        QCOMPARE(auth.authState(), AuthState::signedIn);
        QVERIFY(!refreshTokenInKeychain().isEmpty());

        Clock::advance(59); // the first retry waits a minute
        QTest::qWait(20);
        QCOMPARE(session.server.tokenRequestCount(), 2);
        // 59 and 1 make the full minute. The third request meets the second 503, and the wait
        // doubles from 60 to 120 seconds.
        Clock::advance(1);
        QTRY_COMPARE(session.server.tokenRequestCount(), 3);
        QTRY_VERIFY(session.consoleLines.filter("retrying in 120s").size() == 1);
        // Both planned failures are used up by now, so this retry succeeds with the session still
        // in place.
        Clock::advance(120);
        QTRY_VERIFY(session.consoleLines.contains("✅ Token refreshed successfully"));
        QVERIFY(auth.user());
    }

    void rejectedGrantSignsOutAndRemovesOnlyOurItems()
    {
        // The foreign item has the same key, "default", as the program's own, so just the service
        // name keeps it apart. writeKeychain() returns 0 on success.
        QCOMPARE(GoogleTestSession::writeKeychain(foreignService, "default", "theirs"), 0);
        GoogleTestSession session;
        session.server.tokenLifetime = 500;
        QVERIFY(session.signIn());
        GoogleAuthManager &auth = *session.manager;
        // Revoked after sign-in, so the manager holds a token that the server refuses at the next
        // refresh. Unlike a 503, this refusal is final and ends the session.
        session.server.revokeRefreshTokens();
        QSignalSpy cleared(&auth, &GoogleAuthManager::keychainCleared);
        QCoro::waitFor(auth.refreshTokenIfNeeded());
        QVERIFY(cleared.wait(10000));
        QVERIFY(!auth.user());
        QCOMPARE(auth.authState(), AuthState::signInFailed);
        QCOMPARE(
            auth.lastError(), std::optional<QString>("Session expired. Please sign in again."));
        for (const QString &service : GoogleSignInClient::keychainServices())
            QVERIFY(GoogleTestSession::readKeychain(service, "default").isEmpty());
        QCOMPARE(
            GoogleTestSession::readKeychain(foreignService, "default"), QStringLiteral("theirs"));

        // Signed out: the check ticks do nothing.
        Clock::advance(600);
        QTest::qWait(20);
        // The one counted grant is the refused refresh itself; none was added in the 600 seconds
        // after it.
        QCOMPARE(session.server.refreshGrantCount(), 1);
    }

    // The program's own client is refused (its secret rotated, the client deleted): asking
    // again cannot help, so the session ends with Google's reason, once, and the user's grant
    // stays stored for when the configuration is fixed.
    void aRefusedClientIsNotRetried()
    {
        GoogleTestSession session;
        session.server.tokenLifetime = 500;
        QVERIFY(session.signIn());
        GoogleAuthManager &auth = *session.manager;
        // The manager signed in with the old secret and keeps sending it, so the next refresh is
        // refused because of the client and not because of the user's grant.
        session.server.clientSecret = QStringLiteral("GOCSPX-rotated");
        const int before = session.server.tokenRequestCount();
        QCoro::waitFor(auth.refreshTokenIfNeeded());
        QTRY_COMPARE(auth.authState(), AuthState::signInFailed);
        QVERIFY(!auth.user());
        QCOMPARE(auth.lastError(),
            std::optional<QString>(
                "Google refused this program's sign-in client (invalid_client): Unauthorized"));
        // This is the difference from a rejected grant, which empties the program's keychain
        // items.
        QVERIFY(!refreshTokenInKeychain().isEmpty());
        // An hour goes well past the 60 and 120 second retry delays and the periodic checks, so a
        // retry still scheduled would raise the count above before + 1.
        Clock::advance(3600);
        QTest::qWait(20);
        QCOMPARE(session.server.tokenRequestCount(), before + 1);
    }

    // The consent page is handed to xdg-open ourselves: a missing or failing opener is a
    // failure to report, and neither its output nor Qt's messages show the address.
    void theSystemBrowserOpensWithoutShowingTheAddress_data()
    {
        QTest::addColumn<QString>("script"); // empty: no xdg-open at all
        QTest::addColumn<bool>("opened");
        QTest::newRow("no xdg-open") << QString() << false;
        QTest::newRow("no browser found")
            << "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3" << false;
        // $0 is the script's own path, so the address is recorded beside it as xdg-open.opened for
        // the test to read. The second echo puts the address on standard output, which must not
        // reach the messages.
        QTest::newRow("opened") << "echo \"$1\" > \"$0.opened\"; echo \"$1\"; exit 0" << true;
    }

    void theSystemBrowserOpensWithoutShowingTheAddress()
    {
        QFETCH(QString, script);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        if (!script.isEmpty()) {
            QFile opener(bin.filePath("xdg-open"));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            opener.write("#!/bin/sh\n" + script.toUtf8() + "\n");
            opener.close();
            // A file made by QFile is not executable, and without this flag the row would behave
            // like the one with no xdg-open.
            opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        // PATH is replaced, not extended, so an xdg-open installed on the machine cannot be found.
        // The script still runs, as /bin/sh is given in full and echo and exit are shell
        // built-ins.
        qputenv("PATH", bin.path().toUtf8());
        // A failed check returns from the function at once, so PATH and the message handler are
        // put back by guards and not by statements at the end.
        const auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });
        // A Qt message handler is a plain function pointer, so its lambda cannot capture and needs
        // a static list. The list lives on between rows and is cleared first.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { messages.append(text); });
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        // Both query values start with "secret-", so one filter on that text finds either of them
        // in a message.
        const QUrl url(QStringLiteral(
            "http://127.0.0.1:1/o/oauth2/v2/auth?client_id=secret-client&state=secret-state"));

        QCOMPARE(QCoro::waitFor(GoogleSignInClient::openSystemBrowser(url)), opened);

        QVERIFY(messages.filter("secret-").isEmpty());
        if (opened) {
            QFile record(bin.filePath("xdg-open.opened"));
            QVERIFY(record.open(QIODevice::ReadOnly));
            // The script's echo adds a newline, which trimmed() removes. Comparing the encoded
            // form shows that the address arrives as one argument with its & intact.
            QCOMPARE(record.readAll().trimmed(), url.toEncoded());
        }
    }

    void signOutClearsTheStoredSession()
    {
        QCOMPARE(GoogleTestSession::writeKeychain(foreignService, "default", "theirs"), 0);
        GoogleTestSession session;
        QVERIFY(session.signIn());
        GoogleAuthManager &auth = *session.manager;
        QSignalSpy states(&auth, &GoogleAuthManager::authStateChanged);
        QCoro::waitFor(auth.signOut());
        QCOMPARE(auth.authState(), AuthState::signedOut);
        QVERIFY(!auth.user());
        QVERIFY(!auth.accessToken());
        QCOMPARE(auth.refreshTimerRemaining(), -1.0);
        // One console line is expected for each service, which shows that sign-out goes through
        // the whole list and does not stop at the first item.
        for (const QString &service : GoogleSignInClient::keychainServices())
            QVERIFY(session.consoleLines.contains("🔐 Cleared keychain data for " + service));
        QVERIFY(session.consoleLines.contains("✅ Successfully signed out and cleared keychain"));
        QCOMPARE(
            GoogleTestSession::readKeychain(foreignService, "default"), QStringLiteral("theirs"));

        // Again while signed out: every step runs, nothing is left to delete.
        session.consoleLines.clear();
        QCoro::waitFor(auth.signOut());
        QCOMPARE(auth.authState(), AuthState::signedOut);
        // The "Cleared keychain" line stands for an item really deleted, so a second sign-out must
        // not print it.
        QVERIFY(session.consoleLines.filter("Cleared keychain").isEmpty());

        // Goes through restore() as a new start would, so a leftover refresh token would show up
        // as a restored session.
        auth.restore();
        QTRY_COMPARE(auth.authState(), AuthState::noSessionFound);
    }

    // Neither our console lines nor Qt's own messages carry a token, code, state, secret, the
    // sign-in address or the full client id, through successes and failures alike.
    void noSecretReachesTheConsole()
    {
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { messages.append(text); });
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
        GoogleTestSession session;
        session.server.denyConsent = true;
        session.manager->signIn(this);
        QTRY_COMPARE(session.manager->authState(), AuthState::signInFailed);
        session.server.denyConsent = false;
        session.browserAvailable = false;
        session.manager->signIn(this);
        // Waits for the message because the cancelled attempt before it also ended in
        // signInFailed; the text shows that this failure is the new one.
        QTRY_COMPARE(session.manager->lastError(),
            std::optional<QString>("Could not open the web browser for Google sign-in."));
        session.browserAvailable = true;
        // Inside the 600-second threshold, so the call below really sends a refresh and its
        // console lines are searched too.
        session.server.tokenLifetime = 500;
        QVERIFY(session.signIn());
        QCoro::waitFor(session.manager->refreshTokenIfNeeded());
        QTRY_COMPARE(session.server.refreshGrantCount(), 1);
        QTRY_VERIFY(session.consoleLines.contains("✅ Token refreshed successfully"));
        // Joined once all the steps are done, so each search below covers the cancelled, the
        // browserless and the successful sign-in as well as the refresh.
        const QString all = (session.consoleLines + messages).join('\n');
        QVERIFY(!all.contains("fake-access-"));
        QVERIFY(!all.contains("fake-refresh-"));
        QVERIFY(!all.contains("fake-code-"));
        QVERIFY(!all.contains(session.server.clientID));
        QVERIFY(!all.contains(session.server.clientSecret));
        QVERIFY(!all.contains(session.server.authorizationEndpoint().toString()));
        QVERIFY(!all.contains("code_challenge"));
        // The state values are known just from the opened addresses, so they are read back from
        // there. An address without a state fails the test instead of passing unchecked.
        for (const QUrl &opened : session.openedURLs) {
            const QString state = QUrlQuery(opened).queryItemValue("state");
            QVERIFY(!state.isEmpty() && !all.contains(state));
        }
    }
};

TOVRELA_TEST_MAIN(tst_GoogleAuthManager)
#include "tst_GoogleAuthManager.moc"
