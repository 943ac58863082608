// TOVRELA_TEST_NEEDS_SESSION_BUS: a real sign-in (keyring included) gives the Gmail client its
// token.
#include "tests/support/TestEnvironment.h"

#include "Features/Email/EmailViewModel.h"
#include "Services/GmailError.h"
#include "Services/GmailService.h"
#include "Services/SyncService.h"
#include "Utilities/Clock.h"
#include "tests/fakes/GoogleTestSession.h"
#include "tests/support/QuickRetryPolicy.h"
#include "tests/support/RecordBuilders.h"

#include <QSignalSpy>

#include <memory>

namespace {

using Thread = FakeGoogleServer::Thread;

// Builds a thread from headers set on the thread itself, with no message list. The date is stored
// as decimal text in milliseconds. A snippet of nullopt differs from an empty one: it stands for a
// thread without any preview.
Thread makeThread(const QString &id, qint64 millis, QList<QPair<QString, QString>> headers,
    std::optional<QString> snippet = QStringLiteral("preview"))
{
    Thread t;
    t.id = id;
    t.snippet = snippet;
    t.internalDate = QString::number(millis);
    t.headers = headers;
    return t;
}


} // namespace

// Runs the mail code against a fake Google server. Each test fills m_session->server with threads
// or failures, lets a GmailService, EmailViewModel or SyncService work on it, then checks the
// results, the recorded requests and the console lines. init() signs in anew before each test
// function and data row, so a test that needs a signed-out user has to sign out itself.
class tst_GmailService : public QObject
{
    Q_OBJECT

    std::unique_ptr<GoogleTestSession> m_session;

    // Each call gives a fresh service, so nothing carries over from one fetch to the next except
    // what the session's manager and server hold. The service gets a raw pointer to the manager,
    // which m_session owns, so it must be gone before cleanup() resets the session.
    std::unique_ptr<GmailService> gmail()
    {
        auto service = std::make_unique<GmailService>(
            m_session->manager.get(), m_session->server.gmailBaseURL());
        service->setRetryPolicy(quickRetryPolicy());
        return service;
    }

    // For tests that expect success: a GmailError is not caught here. The service is a local that
    // lives until waitFor() returns, so the coroutine never runs on a destroyed object. The limit
    // of 50 is what queryItems() expects to see as maxResults=50.
    QList<EmailThread> fetch(std::optional<QString> query = std::nullopt)
    {
        const auto service = gmail();
        return QCoro::waitFor(service->fetchMessages(query, 50));
    }

    // QCoro::waitFor never returns for a task that throws before its first suspension, so
    // failures are caught inside a coroutine of our own.
    static QCoro::Task<std::optional<GmailError>> tryFetch(GmailService *service)
    {
        const std::optional<QString> noQuery;
        try {
            co_await service->fetchMessages(noQuery, 50);
        } catch (const GmailError &error) {
            // The error is a reference to the exception being handled; co_return copies it into
            // the optional, so the caller can still read it after the handler has ended.
            co_return error;
        }
        // An empty result means that the fetch succeeded, so tests check the optional before they
        // read the error's kind.
        co_return std::nullopt;
    }

    // Turns a GmailError into false in the same way as tryFetch(). Exceptions of other types pass
    // through.
    static QCoro::Task<bool> tryAuthenticate(GmailService *service)
    {
        try {
            co_await service->authenticate();
        } catch (const GmailError &) {
            co_return false;
        }
        co_return true;
    }

    // Returns the error of one fetch, or nullopt if it succeeded. Pass a service to test one with
    // a different base URL, as unreachableServerIsANetworkError() does; without one, a fresh
    // service on the fake server is used, kept alive in a local until the wait is over.
    std::optional<GmailError> fetchError(GmailService *service = nullptr)
    {
        const auto own = gmail();
        return QCoro::waitFor(tryFetch(service ? service : own.get()));
    }

private Q_SLOTS:
    // The keychain is cleared before the session is built, so that no sign-in left by an earlier
    // test is picked up. The server's threads and requests are cleared last, after the sign-in, so
    // that each test starts with an empty mailbox and counts only its own requests.
    void init()
    {
        GoogleTestSession::clearKeychain();
        m_session = std::make_unique<GoogleTestSession>();
        QVERIFY(m_session->signIn());
        m_session->server.threads.clear();
        m_session->server.clearRequests();
    }

    // Qt Test calls this after a failed check too, which is why the clock is reset here and not at
    // the end of the tests that set it by hand. The session goes first, while the keychain entries
    // it may use still exist.
    void cleanup()
    {
        m_session.reset();
        Clock::reset();
        GoogleTestSession::clearKeychain();
    }

    void signedOutMakesNoRequest()
    {
        QCoro::waitFor(m_session->manager->signOut());
        // Cleared after signing out, so that the check for Gmail requests below covers only the
        // fetch and the authentication attempt.
        m_session->server.clearRequests();
        QVERIFY(fetchError()->kind() == GmailError::Kind::notAuthenticated);
        const auto service = gmail();
        QVERIFY(!QCoro::waitFor(tryAuthenticate(service.get())));
        QVERIFY(m_session->server.requestsTo("/gmail").isEmpty());
        QVERIFY(m_session->consoleLines.contains("❌ Gmail Sync: No access token available"));
    }

    // An absent query leaves out the q item, while an empty one is still sent as "q=". In the text
    // row the colons become %3A and the blanks %20.
    void queryItems_data()
    {
        QTest::addColumn<std::optional<QString>>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << std::optional<QString>() << "maxResults=50";
        QTest::newRow("empty") << std::optional<QString>("") << "maxResults=50&q=";
        QTest::newRow("text") << std::optional<QString>("from:ada is:unread")
                              << "maxResults=50&q=from%3Aada%20is%3Aunread";
    }

    void queryItems()
    {
        QFETCH(std::optional<QString>, query);
        QFETCH(QString, expected);
        // init() emptied the mailbox, so the fetch makes the list request and no request for a
        // single thread; that is why exactly one request is expected below.
        QCOMPARE(fetch(query).size(), 0);
        const auto requests = m_session->server.requestsTo("/gmail/v1/users/me/threads");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().query.toString(QUrl::FullyEncoded), expected);
        QCOMPARE(
            requests.first().bearerToken(), m_session->server.lastIssuedAccessToken().toUtf8());
    }

    // The server lists t10, t12, t11, t11b. t12 is two hours after t10 and the other two are one
    // hour after it, so the expected order is t12, t11, t11b, t10. The two with equal dates keep
    // the order in which the server listed them.
    void threadsAreMappedAndSortedNewestFirst()
    {
        const qint64 ten = 1'700'000'000'000;
        m_session->server.threads = {
            makeThread("t10", ten,
                {{"FROM", "Ada <ada@example.com>"}, {"To", "me@x.org"}, {"To", "second@x.org"},
                    {"Subject", "Ten"}}),
            makeThread("t12", ten + 7'200'000, {{"from", "b@x.org"}, {"Reply-To", "r@x.org"}},
                QStringLiteral("snip")),
            makeThread("t11", ten + 3'600'000, {}, std::nullopt),
            makeThread("t11b", ten + 3'600'000, {{"Subject", ""}}, QStringLiteral("body text")),
        };
        const QList<EmailThread> threads = fetch();
        QCOMPARE(RecordBuilders::threadIds(threads), (QStringList {"t12", "t11", "t11b", "t10"}));

        const EmailThread &t10 = threads[3];
        QCOMPARE(t10.participants, (QStringList {"Ada <ada@example.com>", "me@x.org"}));
        QCOMPARE(t10.subject, QStringLiteral("Ten"));
        QCOMPARE(t10.messages.first().body, QStringLiteral("preview"));
        QCOMPARE(t10.messages.first().id, QStringLiteral("t10-m1"));
        QCOMPARE(t10.lastUpdated.timeIntervalSince1970(), 1'700'000'000.0);

        // There is no To header here, so the placeholder address takes the recipient's place.
        // Reply-To counts neither as sender nor as recipient.
        const EmailThread &t12 = threads[0];
        QCOMPARE(t12.participants,
            (QStringList {
                "b@x.org", QString::fromLatin1(GmailService::placeholderRecipientAddress)}));
        // Without a Subject the thread says so; the preview stays its text.
        QCOMPARE(t12.subject, QStringLiteral("(no subject)"));
        QCOMPARE(t12.messages.first().body, QStringLiteral("snip"));

        // t11 has neither headers nor a preview: the sender becomes "unknown", and the body falls
        // back to the same text as the missing subject.
        QCOMPARE(threads[1].subject, QStringLiteral("(no subject)"));
        QCOMPARE(threads[1].messages.first().body, QStringLiteral("(no subject)"));
        QCOMPARE(threads[1].participants.first(), QStringLiteral("unknown"));
        // t11b has a Subject header with an empty value. That is kept as an empty subject; only a
        // missing header gives "(no subject)".
        QCOMPARE(threads[2].subject, QString());
        QCOMPARE(threads[2].messages.first().body, QStringLiteral("body text"));
    }

    // A conversation with replies, as Gmail gives it: oldest message first, labels per message,
    // previews HTML-escaped, a draft reply not sent yet.
    void aThreadWithRepliesShowsItsNewestMessage()
    {
        using Message = FakeGoogleServer::Message;
        const qint64 day = 1'767'225'600'000; // 2026-01-01
        Thread conversation;
        conversation.id = QStringLiteral("conv");
        conversation.snippet = QStringLiteral("Fine by me & see you at 3 <sharp>");
        conversation.messages = {
            Message {QStringLiteral("m1"), QString::number(day),
                {{"From", "Ada <ada@example.com>"}, {"To", "me@x.org"}, {"Subject", "Lunch?"},
                    {"Date", "Thu, 1 Jan 2026 10:00:00 +0000"}},
                {"INBOX"}, QStringLiteral("Shall we have lunch on Friday?")},
            Message {QStringLiteral("m2"), QString::number(day + 3'600'000),
                {{"From", "me@x.org"}, {"To", "Ada <ada@example.com>"}, {"Subject", "Re: Lunch?"}},
                {"SENT"}, QStringLiteral("Friday works. Where's good?")},
            Message {QStringLiteral("m3"), QString::number(day + 7'200'000),
                {{"From", "Bo <bo@example.com>"}, {"To", "me@x.org"}, {"Subject", "Re: Lunch?"}},
                {"INBOX", "UNREAD", "CATEGORY_PERSONAL"},
                QStringLiteral("Fine by me & see you at 3 <sharp>")},
            Message {QStringLiteral("m4"), QString::number(day + 9'000'000),
                {{"From", "me@x.org"}, {"To", "Bo <bo@example.com>"}, {"Subject", "Re: Lunch?"}},
                {"DRAFT"}, QStringLiteral("Half-written")},
        };
        Thread older = makeThread("older", day - 86'400'000, {{"Subject", "Tom's \"notes\""}},
            QStringLiteral("Tom's \"notes\""));
        // This thread and the draft below are newer than the whole conversation, so they would
        // sort to the top if they were not dropped.
        Thread sentOnly;
        sentOnly.id = QStringLiteral("sent");
        sentOnly.messages = {Message {QStringLiteral("s1"), QString::number(day + 10'000'000),
            {{"From", "me@x.org"}, {"To", "x@example.com"}, {"Subject", "Invoice"}}, {"SENT"},
            QStringLiteral("Attached")}};
        Thread draftOnly;
        draftOnly.id = QStringLiteral("draft");
        draftOnly.messages = {Message {QStringLiteral("d1"), QString::number(day + 11'000'000),
            {{"From", "me@x.org"}, {"Subject", "Idea"}}, {"DRAFT"}, QStringLiteral("Maybe")}};
        // The older thread is listed first, so the expected order can only come from sorting.
        m_session->server.threads = {older, conversation, sentOnly, draftOnly};

        const QList<EmailThread> threads = fetch();

        // Sorted by the newest message; the user's own sent mail and drafts are no received mail.
        QCOMPARE(RecordBuilders::threadIds(threads), (QStringList {"conv", "older"}));
        // The newest message that counts is m3, two hours into the day. The draft m4 comes later,
        // at two and a half hours, but gives neither the date nor a message, which leaves three of
        // the four.
        const EmailThread &thread = threads[0];
        QCOMPARE(thread.subject, QStringLiteral("Re: Lunch?"));
        QCOMPARE(thread.lastUpdated.timeIntervalSince1970(), (day + 7'200'000) / 1000.0);
        QCOMPARE(thread.participants,
            (QStringList {"Bo <bo@example.com>", "me@x.org", "Ada <ada@example.com>"}));
        // One message with the UNREAD label makes the whole thread unread. Read state is also kept
        // per message: m3 is unread, while m1, without that label, is read.
        QVERIFY(!thread.isRead);
        QCOMPARE(thread.messages.size(), 3);
        // Messages stay in order from oldest to newest, so the last one is m3.
        const EmailMessage &newest = thread.messages.last();
        QCOMPARE(newest.id, QStringLiteral("m3"));
        QCOMPARE(newest.sender, QStringLiteral("Bo <bo@example.com>"));
        QCOMPARE(newest.body, QStringLiteral("Fine by me & see you at 3 <sharp>"));
        QVERIFY(!newest.isRead);
        QVERIFY(thread.messages.first().isRead);
        QCOMPARE(thread.messages[1].body, QStringLiteral("Friday works. Where's good?"));
        QCOMPARE(threads[1].subject, QStringLiteral("Tom's \"notes\""));
        QCOMPARE(threads[1].messages.first().body, QStringLiteral("Tom's \"notes\""));
        QVERIFY(threads[1].isRead);
        // Only the shown headers were asked for: the Date header never came.
        const auto detail = m_session->server.requestsTo("/gmail/v1/users/me/threads/conv");
        QCOMPARE(detail.first().query.allQueryItemValues("metadataHeaders"),
            (QStringList {"From", "To", "Subject"}));
    }

    // A rejected token leads to one refresh and another try within the same fetch, so the caller
    // sees the thread and no error. The user stays signed in.
    void aTokenGoogleTurnsDownIsRefreshedOnce()
    {
        m_session->server.threads = {makeThread("one", 1000, {{"Subject", "Hi"}})};
        const QString old = m_session->server.lastIssuedAccessToken();
        // Google stops accepting the token before its time (revoked on another device).
        m_session->server.rejectAccessToken(old);
        // Taken before the fetch because the check is on the difference: exactly one more refresh,
        // whatever the sign-in needed.
        const int grants = m_session->server.refreshGrantCount();
        QCOMPARE(RecordBuilders::threadIds(fetch()), QStringList {"one"});
        QCOMPARE(m_session->server.refreshGrantCount(), grants + 1);
        QVERIFY(m_session->manager->accessToken() != old);
        QVERIFY(m_session->manager->user());
    }

    // The text has to be a plain number as a whole. "1700000000123" gives 1'700'000'000.123
    // seconds, while a word or a leading blank gives 0.
    void internalDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::newRow("milliseconds") << "1700000000123" << 1'700'000'000.123;
        QTest::newRow("not a number") << "soon" << 0.0;
        QTest::newRow("leading blank") << " 1700000000000" << 0.0;
    }

    void internalDates()
    {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        // The date of 0 given here is replaced by the row's text on the next line. A thread whose
        // date cannot be read is still returned, dated 1970, and not dropped.
        Thread t = makeThread("d", 0, {});
        t.internalDate = text;
        m_session->server.threads = {t};
        QCOMPARE(fetch().first().lastUpdated.timeIntervalSince1970(), seconds);
    }

    // Unencoded, the slash would split the id into two path segments, the question mark would
    // start the query and the hash would start a fragment. The id must also come back unchanged in
    // the result.
    void idsArePercentEncodedInThePath()
    {
        m_session->server.threads = {makeThread("a/b#c?d", 1000, {})};
        QCOMPARE(RecordBuilders::threadIds(fetch()), QStringList {"a/b#c?d"});
        const auto details = m_session->server.requestsTo("/gmail/v1/users/me/threads/");
        QCOMPARE(details.size(), 1);
        QCOMPARE(details.first().encodedPath,
            QStringLiteral("/gmail/v1/users/me/threads/a%2Fb%23c%3Fd"));
        // The request for one thread asks for metadata with three headers, and "fields" narrows
        // the answer to the values that are mapped. Decoded, it reads
        // id,messages(id,internalDate,labelIds,snippet,payload/headers). A newly mapped value has
        // to be added there as well, or Gmail will not send it.
        QCOMPARE(details.first().query.toString(QUrl::FullyEncoded),
            QStringLiteral("format=metadata&metadataHeaders=From&metadataHeaders=To"
                           "&metadataHeaders=Subject"
                           "&fields=id%2Cmessages(id%2CinternalDate%2ClabelIds%2Csnippet%2Cpayload%2Fheaders)"));
    }

    // A problem with a single thread costs only that thread: one that answers 404 and one with an
    // empty message list are left out, and the fetch still succeeds with the third.
    void threadWithOtherStatusOrNoMessagesIsSkipped()
    {
        Thread missing = makeThread("two", 2000, {});
        missing.detailStatus = 404;
        Thread empty = makeThread("three", 3000, {});
        empty.detailJson = R"({"id":"three","messages":[]})";
        m_session->server.threads = {makeThread("one", 1000, {}), missing, empty};
        QCOMPARE(RecordBuilders::threadIds(fetch()), QStringList {"one"});
    }

    // These failures concern the list request, and unlike a bad single thread they fail the whole
    // fetch. The 401 row keeps answering 401 whatever token is sent, so a refresh cannot help and
    // the result is notAuthenticated. A list entry without an id makes the answer invalid even
    // with status 200.
    void failuresAreErrors_data()
    {
        QTest::addColumn<int>("listStatus");
        QTest::addColumn<QByteArray>("listBody");
        QTest::addColumn<QByteArray>("detailBody");
        QTest::addColumn<int>("kind");
        QTest::newRow("500") << 500 << QByteArray() << QByteArray()
                             << int(GmailError::Kind::networkError);
        QTest::newRow("401") << 401 << QByteArray() << QByteArray()
                             << int(GmailError::Kind::notAuthenticated);
        QTest::newRow("entry without id") << 200 << QByteArray(R"({"threads":[{"snippet":"x"}]})")
                                          << QByteArray() << int(GmailError::Kind::invalidResponse);
    }

    void failuresAreErrors()
    {
        QFETCH(int, listStatus);
        QFETCH(QByteArray, listBody);
        QFETCH(QByteArray, detailBody);
        QFETCH(int, kind);
        Thread one = makeThread("one", 1000, {});
        one.detailJson = detailBody;
        m_session->server.threads = {one};
        m_session->server.threadListStatus = listStatus;
        m_session->server.threadListBody = listBody;
        const auto error = fetchError();
        QVERIFY(error);
        // Compared as int because the data column holds the kind as an int.
        QCOMPARE(int(error->kind()), kind);
        // One fetch logs its failure once, however many attempts it made.
        QVERIFY(m_session->consoleLines.filter("❌ Gmail Sync Failed: ").size() == 1);
        QVERIFY(m_session->consoleLines.filter("sample").isEmpty());
    }

    // Nothing normally listens on port 1 of the local machine, so the connection fails before any
    // HTTP status exists. That must give the same kind of error as a status of 500.
    void unreachableServerIsANetworkError()
    {
        GmailService service(
            m_session->manager.get(), QStringLiteral("http://127.0.0.1:1/gmail/v1"));
        const auto error = fetchError(&service);
        QVERIFY(error);
        QCOMPARE(error->kind(), GmailError::Kind::networkError);
        QCOMPARE(error->domain(), QStringLiteral("Network"));
    }

    // Follows one model through a first sync, a failing poll and a recovery. With the clock set by
    // hand, polls come only when the test advances it, and 30 seconds is the interval.
    void viewModelPollsAndKeepsThreadsOnFailure()
    {
        Clock::setManual(Date::fromTimeIntervalSince1970(1'750'000'000));
        m_session->server.threads = {makeThread("real1", 2000, {{"Subject", "Hello"}})};
        EmailViewModel model(m_session->manager.get(), m_session->server.gmailBaseURL());
        // Retries after a server error a few milliseconds apart.
        model.emailService()->setRetryPolicy({2, 0.005, 0.01});
        // Attached before loadEmails() so that the first sync's signal cannot be missed.
        QSignalSpy synced(&model, &EmailViewModel::syncFinished);
        model.loadEmails();
        QCOMPARE(model.threadCount(), 2); // the samples, before the first sync
        QCOMPARE(model.emailThreads().first().id, QStringLiteral("1"));
        QVERIFY(model.isAutoSyncRunning());
        QVERIFY(synced.wait(5000));
        QCOMPARE(model.syncStatus(), QStringLiteral("Sync completed - 1 emails"));
        QCOMPARE(RecordBuilders::threadIds(model.emailThreads()), QStringList {"real1"});
        QVERIFY(!model.isLoading());
        // The log names a new thread by its id; the next check makes sure that the subject stays
        // out of the console.
        QVERIFY(m_session->consoleLines.contains("📥 New email thread detected: real1"));
        QVERIFY(!m_session->consoleLines.join(u'\n').contains(u"Hello"_qs));

        // The server fails: the last real threads stay and the error is shown.
        m_session->server.threadListStatus = 503;
        Clock::advance(30);
        // syncFinished comes after a failed sync too, so the same spy serves all three phases.
        QVERIFY(synced.wait(5000));
        QCOMPARE(model.syncStatus(), QStringLiteral("Sync failed: Gmail answered with HTTP 503."));
        QCOMPARE(model.errorMessage(), std::optional<QString>("Gmail answered with HTTP 503."));
        QCOMPARE(RecordBuilders::threadIds(model.emailThreads()), QStringList {"real1"});

        // Recovered: the same thread is not logged as new again, the error clears.
        m_session->consoleLines.clear();
        m_session->server.threadListStatus = 200;
        // At 29 seconds no poll may happen yet, which the short real wait confirms; one more
        // second completes the interval.
        Clock::advance(29);
        QVERIFY(!synced.wait(100));
        Clock::advance(1);
        QVERIFY(synced.wait(5000));
        QVERIFY(!model.errorMessage());
        QVERIFY(m_session->consoleLines.filter("New email thread").isEmpty());
        // The known ids outlast the failed poll. That is what keeps real1 from being logged as new
        // again.
        QCOMPARE(model.knownThreadIDs(), QSet<QString> {"real1"});
    }

    void viewModelStatusWithoutGmail_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("status");
        QTest::newRow("signed out") << false << "Please sign in to Google first";
        QTest::newRow("calendar only")
            << true << "Gmail access not granted - please re-authenticate";
    }

    // In both cases the sync ends without a request to Gmail, gives its reason in the status,
    // still emits syncFinished and leaves the two sample threads in place.
    void viewModelStatusWithoutGmail()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, status);
        if (signedIn) {
            // The session from init() has to go first, since the narrower scopes take effect only
            // with a new sign-in. The user is then signed in but without access to Gmail.
            QCoro::waitFor(m_session->manager->signOut());
            m_session->server.grantedScopes
                = QStringList {"https://www.googleapis.com/auth/calendar"};
            QVERIFY(m_session->signIn());
        } else {
            QCoro::waitFor(m_session->manager->signOut());
        }
        m_session->server.clearRequests();
        EmailViewModel model(m_session->manager.get(), m_session->server.gmailBaseURL());
        QSignalSpy synced(&model, &EmailViewModel::syncFinished);
        model.loadEmails();
        QVERIFY(synced.wait(5000));
        QCOMPARE(model.syncStatus(), status);
        QCOMPARE(model.threadCount(), 2);
        QVERIFY(m_session->server.requestsTo("/gmail").isEmpty());
    }

    // While nobody is signed in the poll fetches nothing and prints nothing; it fetches again
    // once someone signs in.
    void pollIsQuietWhileSignedOut()
    {
        Clock::setManual(Date::fromTimeIntervalSince1970(1'750'000'000));
        QCoro::waitFor(m_session->manager->signOut());
        m_session->server.clearRequests();
        m_session->consoleLines.clear();
        EmailViewModel model(m_session->manager.get(), m_session->server.gmailBaseURL());
        QSignalSpy synced(&model, &EmailViewModel::syncFinished);
        model.loadEmails();
        QVERIFY(synced.wait(5000));
        // Goes through three poll intervals. No signal is awaited, as a quiet poll need not send
        // one; handling pending events gives each poll its chance to run.
        for (int i = 0; i < 3; ++i) {
            Clock::advance(30);
            QCoreApplication::processEvents();
        }
        QVERIFY(m_session->server.requestsTo("/gmail").isEmpty());
        QVERIFY2(m_session->consoleLines.filter("EmailViewModel").isEmpty(),
            qPrintable(m_session->consoleLines.join(u'\n')));

        m_session->server.threads = {makeThread("after", 2000, {{"Subject", "Hi"}})};
        QVERIFY(m_session->signIn());
        // Cleared after the sign-in, so that only signals from the next poll are recorded.
        synced.clear();
        Clock::advance(30);
        QVERIFY(synced.wait(5000));
        QCOMPARE(RecordBuilders::threadIds(model.emailThreads()), QStringList {"after"});
    }

    // Nothing here waits for the first sync, so the model still shows its two samples.
    void selectThreadMarksTheStoredCopyRead()
    {
        EmailViewModel model(m_session->manager.get(), m_session->server.gmailBaseURL());
        model.loadEmails();
        // A copy, not a reference, because selectThread() changes the entry in the model's list.
        const EmailThread unread = model.emailThreads().first();
        QVERIFY(!unread.isRead);
        model.selectThread(unread);
        QVERIFY(model.emailThreads().first().isRead);
        // The selection holds the thread as it was passed in, so it stays unread while the stored
        // entry becomes read.
        QVERIFY(!model.selectedThread()->isRead);
        // A thread that is not in the list can be selected as well; it becomes the selection but
        // is not added to the list.
        EmailThread stranger = unread;
        stranger.id = "elsewhere";
        model.selectThread(stranger);
        QCOMPARE(model.selectedThread()->id, QStringLiteral("elsewhere"));
        QCOMPARE(model.threadCount(), 2);
    }

    // Three runs on one service: without a calendar, with one, and signed out. In the first the
    // mail part still completes and logs its zero threads, although the run as a whole ends as
    // failed.
    void syncServiceRun()
    {
        SyncService sync(m_session->manager.get(), m_session->server.gmailBaseURL());
        QCOMPARE(sync.getLastSyncStatus(), QStringLiteral("Ready to sync"));
        QCoro::waitFor(sync.startFullSync()); // no system calendar service here
        QCOMPARE(sync.syncStatus(), SyncService::SyncStatus::failed);
        QCOMPARE(sync.failure()->kind(), SyncError::Kind::calendarAccessDenied);
        QVERIFY(m_session->consoleLines.contains("Synced 0 email threads"));

        // Stands in for the calendar and reports three events, which is enough for the same
        // service to go from failed to completed.
        sync.setCalendarEventsFetcher([](Date, Date) -> QCoro::Task<qsizetype> { co_return 3; });
        QCoro::waitFor(sync.startFullSync());
        QCOMPARE(sync.syncStatus(), SyncService::SyncStatus::completed);
        QVERIFY(!sync.isSyncing());
        QVERIFY(sync.getLastSyncStatus().startsWith("Last synced "));
        QVERIFY(m_session->consoleLines.contains("Synced 3 calendar events"));

        QCoro::waitFor(m_session->manager->signOut());
        m_session->server.clearRequests();
        // The fetcher is still set, so the missing sign-in alone fails this run, before Gmail is
        // asked for anything.
        QCoro::waitFor(sync.startFullSync());
        QCOMPARE(sync.failure()->kind(), SyncError::Kind::notAuthenticated);
        QVERIFY(m_session->server.requestsTo("/gmail").isEmpty());
    }

    // Offsets are in seconds relative to now: negative ones lie in the past and give "ago",
    // positive ones give "in". The largest fitting unit is used, so -7200 reads "2 hours ago", and
    // a count of one takes the singular.
    void relativeDescriptions_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << -5.0 << "5 seconds ago";
        QTest::newRow("one minute") << -60.0 << "1 minute ago";
        QTest::newRow("hours") << -7200.0 << "2 hours ago";
        QTest::newRow("future") << 86400.0 * 3 << "in 3 days";
    }

    void relativeDescriptions()
    {
        QFETCH(double, offset);
        QFETCH(QString, text);
        // Both the date and the reference time are passed in, so the result does not depend on the
        // clock.
        const Date now = Date::fromTimeIntervalSince1970(1'750'000'000);
        QCOMPARE(SyncService::relativeDescription(now.addingTimeInterval(offset), now), text);
    }
};

TOVRELA_TEST_MAIN(tst_GmailService)
#include "tst_GmailService.moc"
