// TOVRELA_TEST_NEEDS_SESSION_BUS: the mail and sign-in rows sign in for real, keyring included.
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include "Models/CalendarEvent.h"
#include "Services/CalendarError.h"
#include "Services/GmailError.h"
#include "Services/GmailService.h"
#include "Services/GoogleCalendarModels.h"
#include "Services/GoogleCalendarService.h"
#include "Utilities/GoogleHTTPClient.h"
#include "Utilities/TransportError.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/GoogleTestSession.h"
#include "tests/support/QuickRetryPolicy.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/AwaitTask.h"
#include "Utilities/Clock.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSettings>
#include <QTimeZone>
#include <QUrlQuery>

#include <ctime>
#include <functional>
#include <memory>

// What a real network and a busy Google do to the Google clients, row by row, through the real
// HTTP stack: the clients against the fake Google server on 127.0.0.1, with a second loopback
// server standing for "another host".

namespace {

using Fault = FakeGoogleServer::Fault;
using Thread = FakeGoogleServer::Thread;

// The one calendar that each Rig puts on the fake server. It is also the text the console row
// searches for, so it must stay distinctive enough not to turn up in a log line by chance.
const QString calendarId = QStringLiteral("ada@example.com");
// Carries the id of calendarId written out a second time; change both together. Faults match by
// prefix, so this path also catches PATCH and DELETE requests, whose path goes on with an event
// id.
const QString eventsPath = QStringLiteral("/calendar/v3/calendars/ada@example.com/events");

// Builds a fault for requests of one method under a path prefix. With the default count of 1 the
// first matching request fails and the next is answered normally; -1 makes every matching request
// fail. Rows that set `silent` pass status 0, as no answer is sent.
Fault fault(const QByteArray &method, const QString &pathPrefix, int status, int count = 1)
{
    Fault f;
    f.method = method;
    f.pathPrefix = pathPrefix;
    f.status = status;
    f.count = count;
    return f;
}

// An event in the JSON form of the Calendar API, from 10:00 to 11:00 UTC on 5 January 2026. It
// must stay inside January 2026, the window that fetchingEvents() asks for, or the counts in the
// rows no longer hold.
QJsonObject timedEvent(const QString &summary)
{
    return QJsonObject {{QStringLiteral("summary"), summary},
        {QStringLiteral("start"), QJsonObject {{QStringLiteral("dateTime"), "2026-01-05T10:00:00Z"}}},
        {QStringLiteral("end"), QJsonObject {{QStringLiteral("dateTime"), "2026-01-05T11:00:00Z"}}}};
}

Date at(const char *text)
{
    return TestDates::iso(QString::fromLatin1(text));
}

// A new event of an hour on 5 January 2026.
CalendarEvent launch()
{
    CalendarEvent event;
    event.title = QStringLiteral("Launch");
    event.startTime = at("2026-01-05T09:00:00Z");
    event.endTime = at("2026-01-05T10:00:00Z");
    return event;
}

// The date goes in as a decimal string, the way the Gmail API sends it. Mail comes back newest
// first, so rows order their threads with 1000 and 2000: t2 at 2000 is listed before t1 at 1000.
// The snippet is checked as well, as the body "preview of t1".
Thread mailThread(const QString &id, qint64 millis, const QString &subject)
{
    Thread t;
    t.id = id;
    t.snippet = QStringLiteral("preview of ") + id;
    t.internalDate = QString::number(millis);
    // With an empty subject no header is set here at all, From included; a row that wants a sender
    // without a subject fills in `headers` itself.
    if (!subject.isEmpty())
        t.headers = {{QStringLiteral("From"), QStringLiteral("bo@example.com")},
            {QStringLiteral("Subject"), subject}};
    return t;
}


// Everything one row needs; made fresh for every row.
struct Rig
{
    // The token callback reads calendar.accessToken at each call through `this`, so a change to
    // the token is seen by the next request, and a Rig must stay where it was built: a copy would
    // keep pointing at the first one.
    Rig()
        : calendar(session.server),
          calendarService([this] { return std::optional<QString>(calendar.accessToken); },
              calendar.baseURL())
    {
        // Retry-After is still waited for as Google asks.
        calendarService.setRetryPolicy(quickRetryPolicy());
        // Exactly one calendar, which is why a successful fetchCalendars() is checked against a
        // size of 1.
        calendar.calendars = {QJsonObject {{QStringLiteral("id"), calendarId},
            {QStringLiteral("summary"), QStringLiteral("Ada")},
            {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")},
            {QStringLiteral("accessRole"), QStringLiteral("owner")}}};
        // The one stored event is the base of every event count: events() gives 1, a refused
        // create leaves 1, and a successful one makes 2.
        calendar.addEvent(calendarId, timedEvent(QStringLiteral("Standup")));
    }

    // The events of January 2026.
    QCoro::Task<QList<CalendarEvent>> fetchingEvents()
    {
        // Hands back the task without waiting, so that a row can drive it on the program's clock;
        // events() waits for the same task in real time.
        return calendarService.fetchEvents(calendarId, at("2026-01-01T00:00:00Z"), at("2026-02-01T00:00:00Z"));
    }
    // Waits at most ten seconds for the answer. What the fetch throws comes out of this call,
    // which is what failureOf() relies on.
    QList<CalendarEvent> events() { return awaitTask(fetchingEvents(), 10000); }

    // Signs in for real and makes the mail client of that session.
    GmailService &gmail()
    {
        // The sign-in happens on the first call only; later calls return the same client with the
        // copies of threads it holds. Many rows call this before adding a fault or counting
        // requests, so that the sign-in is already over and does not mix with what they measure.
        if (!m_gmail) {
            // A reference cannot report a failure, and QVERIFY would only leave this function, so
            // a failed sign-in ends the whole test program.
            if (!session.signIn())
                qFatal("the sign-in against the fake server failed");
            // The client gets a plain pointer to the session's manager, so the session has to
            // outlive it; the order of the members sees to that.
            m_gmail = std::make_unique<GmailService>(
                session.manager.get(), session.server.gmailBaseURL());
            m_gmail->setRetryPolicy(quickRetryPolicy());
        }
        return *m_gmail;
    }
    // Lists up to 50 threads without a query and fetches each one. The first call in a row also
    // signs in, unless gmail() was called before.
    QList<EmailThread> mail() { return awaitTask(gmail().fetchMessages(std::nullopt, 50), 10000); }

    // The browser's view of the consent page: the loopback page it ends on.
    QString consentPage()
    {
        // Needs at least one opened URL, since first() on an empty list is not allowed; callers
        // wait for openedURLs to fill before they come here. An answer that takes over ten seconds
        // gives an empty string, which fails the callers' check for the expected words.
        QNetworkAccessManager browser;
        std::unique_ptr<QNetworkReply> reply(browser.get(QNetworkRequest(session.openedURLs.first())));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
            return QString();
        return QString::fromUtf8(reply->readAll());
    }

    // Requests the other origin received, and whether any carried a credential.
    bool secondOriginSawACredential() const
    {
        // Looks for the bearer token in the headers and for client secrets and refresh tokens in
        // the body. It is also false when the other origin received nothing, which is the normal
        // outcome when a redirect is not followed.
        for (const FakeGoogleServer::Request &request : elsewhere.requests()) {
            if (request.headers.contains("authorization") || request.body.contains("secret")
                || request.body.contains("refresh_token"))
                return true;
        }
        return false;
    }

    // Answers a request with a redirect to the second server. Rows choose 307 where the method and
    // body matter: a client that follows a 307 sends the same POST again, body included, so a
    // leaked secret would show up there. A 302 usually turns a POST into a GET without a body.
    Fault redirectElsewhere(const QByteArray &method, const QString &path, int status = 302)
    {
        Fault f = fault(method, path, status);
        f.redirectTo = elsewhere.url(QStringLiteral("/landing"));
        return f;
    }

    // The order of these members matters, as C++ builds them from top to bottom. The calendar is
    // built on session.server, and calendarService asks the calendar for its base URL, so each has
    // to come after the one it uses.
    GoogleTestSession session;
    FakeGoogleCalendar calendar;
    FakeGoogleServer elsewhere;
    GoogleCalendarService calendarService;

private:
    // Empty until gmail() first runs. Being last, it is destroyed first, while the manager it
    // points to still exists.
    std::unique_ptr<GmailService> m_gmail;
};

using Scenario = std::function<void(Rig &)>;

// Runs the call and returns a copy of the error if it is of exactly the asked kind or derived from
// it; empty means that nothing was thrown. Any other exception passes through and is reported by
// errorsAndRecovery(), so a row also checks the type of the error, not just that there was one.
template<typename Error, typename Call>
std::optional<Error> failureOf(Call call)
{
    try {
        call();
    } catch (const Error &error) {
        return error;
    }
    return std::nullopt;
}

// A call started on the program's clock, stopped at the present moment.
template<typename T>
std::shared_ptr<AwaitTaskDetail::Outcome<T>> startedOnProgramClock(QCoro::Task<T> task)
{
    // A clock that is already stopped is left alone. Rows that stop it themselves measure from
    // their own start, and a second call started beside a first must not shift the time the first
    // one is waiting for.
    if (!Clock::isManual())
        Clock::setManual(Date::fromDateTime(QDateTime::currentDateTimeUtc()));
    // Only the plain pointer goes to the running call, which writes its result there later. The
    // caller therefore keeps the returned pointer until the call is done.
    auto outcome = std::make_shared<AwaitTaskDetail::Outcome<T>>();
    AwaitTaskDetail::drive(std::move(task), outcome.get());
    return outcome;
}

// Moves the program's clock on in steps of ten seconds while the call is not done, for at most
// `seconds`; the call's result, or what it threw.
template<typename T>
T finishedOnProgramClock(AwaitTaskDetail::Outcome<T> &outcome, double seconds = 900)
{
    // Each round gives the event loop up to 20 ms of real time to deliver network answers, then
    // moves the clock by ten seconds. A wait of 120 s thus takes about twelve rounds, a quarter of
    // a second in reality. As time moves in steps, a row can check that at least the asked time
    // passed, not the exact amount.
    for (double moved = 0; !QTest::qWaitFor([&] { return outcome.done; }, 20); moved += 10) {
        if (moved >= seconds)
            qFatal("a call did not finish on the program's clock");
        Clock::advance(10);
    }
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    // A task of type void has no value to return, so this branch is left out for it. The value is
    // moved out, so an outcome can be read this way only once.
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// Writes the date form that HTTP headers use. The C locale keeps the names of days and months
// English on every machine, and the time is turned into UTC first because the text says GMT.
// Fractions of a second are dropped, so the date can lie up to a second earlier than `when`.
QByteArray httpDate(const Date &when)
{
    return QLocale::c()
        .toString(when.toDateTime().toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

} // namespace

// Lets a std::function travel through a column of test data, for addColumn and QFETCH. The macro
// has to stand outside every namespace.
Q_DECLARE_METATYPE(Scenario)

class tst_GoogleNetworkFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every row, ahead of the Rig, so the clients are built with the
    // short time limit already in the settings.
    void init()
    {
        // Waits that Google asked for are remembered per host beyond the life of one client.
        // Without this, a row with a Retry-After of 3600 would make the following rows fail before
        // they send anything, as they use the same loopback host.
        GoogleHTTPClient::forgetHostWaits();
        GoogleTestSession::clearKeychain();
        // An answer that never comes ends after half a second here, not after a minute.
        QSettings().setValue(QStringLiteral("GoogleRequestTimeoutSeconds"), 0.5);
    }

    // Runs after every row, also when a check in it failed and left early. Rows can therefore stop
    // the clock or write the two time limits without tidying up themselves.
    void cleanup()
    {
        Clock::reset();
        QSettings().remove(QStringLiteral("GoogleRequestTimeoutSeconds"));
        QSettings().remove(QStringLiteral("GoogleSignInBrowserTimeLimitSeconds"));
        GoogleTestSession::clearKeychain();
    }

    // Each row carries its own test as a function; nothing runs while the table is filled. A
    // failed QVERIFY or QCOMPARE only returns from that function, which is enough because
    // errorsAndRecovery() does nothing more after calling it.
    void errorsAndRecovery_data()
    {
        QTest::addColumn<Scenario>("scenario");

        // --- transient server errors ------------------------------------------------------
        QTest::newRow("calendar list 500 once is asked again") << Scenario([](Rig &r) {
            // Two GET requests are counted: the one answered with 500 and its repeat. Requests
            // that met a fault are included in requestCount().
            r.session.server.addFault(fault("GET", "/calendar/v3/users/me/calendarList", 500));
            QCOMPARE(awaitTask(r.calendarService.fetchCalendars(), 10000).size(), 1);
            QCOMPARE(r.calendar.requestCount("GET"), 2);
        });
        QTest::newRow("events 502 once are asked again") << Scenario([](Rig &r) {
            r.session.server.addFault(fault("GET", eventsPath, 502));
            QCOMPARE(r.events().size(), 1);
        });
        QTest::newRow("events 504 for good: bounded, then the failure") << Scenario([](Rig &r) {
            // The count of -1 never lets a request through, so the number of faulted requests
            // shows where the client gives up: after five, the first and four repeats. The error
            // still carries the last HTTP status, 504.
            r.session.server.addFault(fault("GET", eventsPath, 504, -1));
            const auto error = failureOf<CalendarError>([&] { r.events(); });
            QVERIFY(error);
            QCOMPARE(error->underlyingError()->code, 504);
            QCOMPARE(r.session.server.faultedCount(), 5);
        });
        QTest::newRow("delete 503 once is sent again") << Scenario([](Rig &r) {
            // The event is fetched first because the delete needs the id the server gave it. The
            // fault is answered in place of the real delete, so the event is still there for the
            // repeat to remove.
            const CalendarEvent stored = r.events().first();
            r.session.server.addFault(fault("DELETE", eventsPath, 503));
            QVERIFY(awaitTask(r.calendarService.deleteEvent(stored, calendarId), 10000));
            QCOMPARE(r.calendar.requestCount("DELETE"), 2);
            QVERIFY(r.calendar.eventsOf(calendarId).isEmpty());
        });
        QTest::newRow("a change guarded by its etag, 500 once, is sent again") << Scenario([](Rig &r) {
            // The event comes from a fetch, so it brings the etag that guards the change. The
            // check on the server's copy shows that the repeat carried the new title and not just
            // that it succeeded.
            CalendarEvent edited = r.events().first();
            edited.title = QStringLiteral("Standup (moved)");
            r.session.server.addFault(fault("PATCH", eventsPath, 500));
            QVERIFY(awaitTask(r.calendarService.updateEvent(edited, calendarId), 10000));
            QCOMPARE(r.calendar.requestCount("PATCH"), 2);
            QCOMPARE(r.calendar.eventsOf(calendarId).first().value(u"summary").toString(),
                QStringLiteral("Standup (moved)"));
        });
        QTest::newRow("mail list 503 once is asked again") << Scenario([](Rig &r) {
            r.session.server.threads = {mailThread("t1", 1000, "Hello")};
            // The prefix matches the list and the single threads alike. With a count of 1 it is
            // the list, the first request sent, that fails.
            r.session.server.addFault(fault("GET", "/gmail/v1/users/me/threads", 503));
            QCOMPARE(RecordBuilders::threadIds(r.mail()), QStringList {"t1"});
        });

        // --- Retry-After ----------------------------------------------------------------------
        QTest::newRow("Retry-After within the bound is waited for") << Scenario([](Rig &r) {
            // This row runs on the real clock. The one second is checked as 950 ms to leave room
            // for timers that fire slightly early.
            Fault limited = fault("GET", eventsPath, 429);
            limited.retryAfter = "1";
            r.session.server.addFault(limited);
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(r.events().size(), 1);
            QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
        });
        QTest::newRow("Retry-After beyond the bound fails at once, saying when") << Scenario([](Rig &r) {
            // An hour is more than the 300 s a request may wait, so the first answer ends the
            // call: one faulted request and under two seconds spent. The 3600 s are told to the
            // user as 60 minutes.
            Fault limited = fault("GET", eventsPath, 429, -1);
            limited.retryAfter = "3600";
            r.session.server.addFault(limited);
            QElapsedTimer clock;
            clock.start();
            const auto error = failureOf<CalendarError>([&] { r.events(); });
            QVERIFY(error);
            QVERIFY2(error->errorDescription().contains(u"Google asks to wait until"),
                qPrintable(error->errorDescription()));
            QVERIFY(error->errorDescription().contains(u"about 60 minutes"));
            QCOMPARE(r.session.server.faultedCount(), 1);
            QVERIFY(clock.elapsed() < 2000);
        });
        QTest::newRow("mail: Retry-After beyond the bound says when") << Scenario([](Rig &r) {
            // The same rule through the mail client: 900 s is beyond the bound and reads as 15
            // minutes. The failure comes from the list, so it ends the whole fetch instead of
            // leaving out single threads.
            Fault busy = fault("GET", "/gmail/v1/users/me/threads", 503, -1);
            busy.retryAfter = "900";
            r.gmail();
            r.session.server.addFault(busy);
            const auto error = failureOf<GmailError>([&] { r.mail(); });
            QVERIFY(error);
            QVERIFY2(error->localizedDescription().contains(u"about 15 minutes"),
                qPrintable(error->localizedDescription()));
            QCOMPARE(r.session.server.faultedCount(), 1);
        });

        QTest::newRow("Retry-After 120 is waited for on the program's clock") << Scenario([](Rig &r) {
            Fault limited = fault("GET", eventsPath, 429);
            limited.retryAfter = "120";
            r.session.server.addFault(limited);
            // The clock is stopped here, before the call starts, so that `start` is exactly the
            // time the call sees first and the passed time can be measured from it.
            const Date start = Date::fromDateTime(QDateTime::currentDateTimeUtc());
            Clock::setManual(start);
            auto outcome = startedOnProgramClock(r.fetchingEvents());
            QCOMPARE(finishedOnProgramClock(*outcome).size(), 1);
            QVERIFY(Clock::now().timeIntervalSince(start) >= 120);
            QCOMPARE(r.session.server.faultedCount(), 1);
        });
        QTest::newRow("Retry-After 120 on every answer: one request waits the bound in all") << Scenario([](Rig &r) {
            Fault limited = fault("GET", eventsPath, 429, -1);
            limited.retryAfter = "120";
            r.session.server.addFault(limited);
            auto outcome = startedOnProgramClock(r.fetchingEvents());
            // The error thrown inside the running call is stored and thrown again by
            // finishedOnProgramClock(), where failureOf() catches it. The message names the wait
            // the last answer asked for, 120 s, and not the 240 s already spent.
            const auto error = failureOf<CalendarError>([&] { finishedOnProgramClock(*outcome); });
            QVERIFY(error);
            QVERIFY2(error->errorDescription().contains(u"about 2 minutes"),
                qPrintable(error->errorDescription()));
            // Two waits of 120 s fit in the bound of 300 s; a third does not.
            QCOMPARE(r.session.server.faultedCount(), 3);
        });
        QTest::newRow("Retry-After as an HTTP date within the bound is waited for") << Scenario([](Rig &r) {
            // Stopped before the header is written, so the date in it and the client's reading of
            // it rest on the same present moment.
            Clock::setManual(Date::fromDateTime(QDateTime::currentDateTimeUtc()));
            Fault limited = fault("GET", eventsPath, 503);
            limited.retryAfter = httpDate(Clock::now().addingTimeInterval(60));
            r.session.server.addFault(limited);
            const Date start = Clock::now();
            auto outcome = startedOnProgramClock(r.fetchingEvents());
            QCOMPARE(finishedOnProgramClock(*outcome).size(), 1);
            // 59 and not 60, because httpDate() drops the fraction of a second: a time of
            // 12:00:00.9 plus 60 s is written as 12:01:00, only 59.1 s ahead.
            QVERIFY(Clock::now().timeIntervalSince(start) >= 59);
        });
        QTest::newRow("Retry-After as an HTTP date beyond the bound says when") << Scenario([](Rig &r) {
            Clock::setManual(Date::fromDateTime(QDateTime::currentDateTimeUtc()));
            Fault limited = fault("GET", eventsPath, 429, -1);
            limited.retryAfter = httpDate(Clock::now().addingTimeInterval(3600));
            r.session.server.addFault(limited);
            // No stepping of the clock is needed, as the call fails without waiting; on a stopped
            // clock a real wait would never end.
            const auto error = failureOf<CalendarError>([&] { r.events(); });
            QVERIFY(error);
            QVERIFY2(error->errorDescription().contains(u"about 60 minutes"),
                qPrintable(error->errorDescription()));
            QCOMPARE(r.session.server.faultedCount(), 1);
        });
        QTest::newRow("a wait beyond the bound holds for every later request until it ends") << Scenario([](Rig &r) {
            Clock::setManual(Date::fromDateTime(QDateTime::currentDateTimeUtc()));
            // The fault hits one request only, so what stops the later call is the remembered wait
            // and not another 429.
            Fault limited = fault("GET", eventsPath, 429);
            limited.retryAfter = "3600";
            r.session.server.addFault(limited);
            QVERIFY(failureOf<CalendarError>([&] { r.events(); }));
            const qsizetype sent = r.session.server.requests().size();
            Clock::advance(1800);
            // Another path on the same host, halfway through the hour: 3600 - 1800 leaves 1800 s,
            // told as 30 minutes.
            const auto later = failureOf<CalendarError>(
                [&] { awaitTask(r.calendarService.fetchCalendars(), 10000); });
            QVERIFY(later);
            QVERIFY2(later->errorDescription().contains(u"about 30 minutes"),
                qPrintable(later->errorDescription()));
            // The same number of requests as before shows that the call was turned down inside the
            // client, without asking the server again.
            QCOMPARE(r.session.server.requests().size(), sent);
            // Now the full 3600 s have passed and the next request goes out as usual.
            Clock::advance(1800);
            QCOMPARE(awaitTask(r.calendarService.fetchCalendars(), 10000).size(), 1);
        });
        QTest::newRow("a wait within the bound holds for the next request too") << Scenario([](Rig &r) {
            Fault limited = fault("GET", eventsPath, 429);
            limited.retryAfter = "120";
            r.session.server.addFault(limited);
            auto events = startedOnProgramClock(r.fetchingEvents());
            // Waits until the server has sent the 429; the pause after it gives the client time to
            // read the answer and note the wait before the second call begins.
            QVERIFY(QTest::qWaitFor([&] { return r.session.server.faultedCount() == 1; }, 5000));
            QTest::qWait(100);
            auto calendars = startedOnProgramClock(r.calendarService.fetchCalendars());
            // The clock stands still during this pause, so a call that respects the wait cannot
            // have sent anything yet. Only finishedOnProgramClock() moves time on, and that
            // releases both calls.
            QTest::qWait(200);
            QVERIFY(r.session.server.requestsTo(QStringLiteral("/calendar/v3/users/me/calendarList")).isEmpty());
            QCOMPARE(finishedOnProgramClock(*calendars).size(), 1);
            QCOMPARE(finishedOnProgramClock(*events).size(), 1);
        });

        // --- slow answers -----------------------------------------------------------------------
        QTest::newRow("a calendar that never answers: Google did not answer in time") << Scenario([](Rig &r) {
            // Ends through the half second set in init(). The failure is a TransportError, as
            // there was no answer to make a CalendarError of, and one silent request shows that a
            // timeout is not tried again.
            Fault silent = fault("GET", eventsPath, 0);
            silent.silent = true;
            r.session.server.addFault(silent);
            const auto error = failureOf<TransportError>([&] { r.events(); });
            QVERIFY(error);
            QVERIFY2(error->localizedDescription().startsWith(u"Google did not answer in time"),
                qPrintable(error->localizedDescription()));
            QCOMPARE(r.session.server.silentCount(), 1);
        });
        QTest::newRow("mail that never answers: Google did not answer in time") << Scenario([](Rig &r) {
            Fault silent = fault("GET", "/gmail/v1/users/me/threads", 0);
            silent.silent = true;
            r.gmail();
            r.session.server.addFault(silent);
            // The mail client reports the same timeout as a GmailError, so the sentence is looked
            // for inside its text rather than at the start.
            const auto error = failureOf<GmailError>([&] { r.mail(); });
            QVERIFY(error);
            QVERIFY2(error->localizedDescription().contains(u"Google did not answer in time"),
                qPrintable(error->localizedDescription()));
        });
        QTest::newRow("sign-in: the browser step has a time limit") << Scenario([](Rig &r) {
            // Half a second is rounded up in the message, which has to read "1 second" in the
            // singular and must not speak of minutes.
            QSettings().setValue(QStringLiteral("GoogleSignInBrowserTimeLimitSeconds"), 0.5);
            r.session.followRedirects = false; // the user never finishes in the browser
            QVERIFY(!r.session.signIn());
            QCOMPARE(r.session.manager->authState(), GoogleAuthManager::AuthState::signInFailed);
            const QString error = r.session.manager->lastError().value_or(QString());
            QVERIFY2(error.contains(u"timed out"), qPrintable(error));
            QVERIFY2(error.contains(u"within 1 second.") && !error.contains(u"minute"), qPrintable(error));
        });
        QTest::newRow("sign-in: Cancel ends the token exchange") << Scenario([](Rig &r) {
            // Long enough that only the cancel can end it within the row.
            QSettings().setValue(QStringLiteral("GoogleRequestTimeoutSeconds"), 60);
            Fault silent = fault("POST", "/token", 0);
            silent.silent = true;
            r.session.server.addFault(silent);
            r.session.manager->signIn(&r.session);
            // Once the server holds a silent request, the browser step is over and the sign-in is
            // waiting for its token, the very moment this row wants to cancel.
            QVERIFY(QTest::qWaitFor([&] { return r.session.server.silentCount() == 1; }, 10000));
            QElapsedTimer clock;
            clock.start();
            r.session.manager->cancelSignIn();
            QVERIFY(QTest::qWaitFor([&] {
                return r.session.manager->authState() == GoogleAuthManager::AuthState::signInFailed;
            }, 5000));
            // Far below the 60 s limit set above, so the cancel and not the timeout ended the
            // exchange.
            QVERIFY(clock.elapsed() < 2000);
            QCOMPARE(r.session.manager->lastError(),
                std::optional<QString>(QStringLiteral("The sign-in was cancelled.")));
            QVERIFY(!r.session.manager->user());
        });

        // --- no token to another host -------------------------------------------------------
        QTest::newRow("calendar list redirected to another origin") << Scenario([](Rig &r) {
            // The redirect is refused as a TransportError and not followed without the token, so
            // the user learns why the list is missing.
            r.session.server.addFault(r.redirectElsewhere("GET", "/calendar/v3/users/me/calendarList"));
            const auto error
                = failureOf<TransportError>([&] { awaitTask(r.calendarService.fetchCalendars(), 10000); });
            QVERIFY(error);
            QVERIFY(error->localizedDescription().contains(u"not followed"));
            QVERIFY(!r.secondOriginSawACredential());
        });
        QTest::newRow("mail thread redirected to another origin") << Scenario([](Rig &r) {
            r.session.server.threads = {mailThread("t1", 1000, "Hello"), mailThread("t2", 2000, "Hi")};
            r.gmail();
            r.session.server.addFault(r.redirectElsewhere("GET", "/gmail/v1/users/me/threads/t1", 307));
            // A refused redirect costs only that thread: t2 still arrives and t1 is counted as
            // unfetched. No earlier copy of t1 exists here, so it is missing from the list.
            QCOMPARE(RecordBuilders::threadIds(r.mail()), QStringList {"t2"});
            QCOMPARE(r.gmail().unfetchedThreadCount(), 1);
            QVERIFY(!r.secondOriginSawACredential());
        });
        QTest::newRow("token refresh redirected to another origin keeps its secrets") << Scenario([](Rig &r) {
            r.gmail();
            // refreshRejectedToken() takes the token that was turned down, so the present one is
            // read first. The refresh request carries the refresh token in its body, which is what
            // must not reach the other origin.
            const QString token = *r.session.manager->accessToken();
            r.session.server.addFault(r.redirectElsewhere("POST", "/token", 307));
            QVERIFY(!awaitTask(r.session.manager->refreshRejectedToken(token), 10000));
            QVERIFY(!r.secondOriginSawACredential());
            // Not Google's answer: the session stays.
            QVERIFY(r.session.manager->user());
        });
        QTest::newRow("profile request redirected to another origin") << Scenario([](Rig &r) {
            r.session.server.addFault(r.redirectElsewhere("GET", "/v1/userinfo"));
            // The sign-in succeeds although the profile could not be read; the token is what it
            // depends on.
            QVERIFY(r.session.signIn());
            QVERIFY(!r.secondOriginSawACredential());
        });

        // --- mail -------------------------------------------------------------------------------
        QTest::newRow("a message without payload") << Scenario([](Rig &r) {
            // The thread has a subject in its headers, but its only message comes without a
            // payload, where headers and body would be. The client falls back on "(no subject)",
            // the sender "unknown" and the snippet as the body.
            Thread bare = mailThread("bare", 2000, "Hidden");
            FakeGoogleServer::Message message;
            message.id = QStringLiteral("bare-m1");
            message.internalDate = QStringLiteral("2000");
            message.withoutPayload = true;
            message.snippet = QStringLiteral("text");
            bare.messages = {message};
            r.session.server.threads = {mailThread("t1", 1000, "Hello"), bare};
            const QList<EmailThread> threads = r.mail();
            QCOMPARE(RecordBuilders::threadIds(threads), (QStringList {"bare", "t1"}));
            QCOMPARE(threads.first().subject, QStringLiteral("(no subject)"));
            QCOMPARE(threads.first().messages.first().sender, QStringLiteral("unknown"));
            QCOMPARE(threads.first().messages.first().body, QStringLiteral("text"));
        });
        QTest::newRow("a thread answering 429 once is asked again") << Scenario([](Rig &r) {
            r.session.server.threads = {mailThread("t1", 1000, "Hello"), mailThread("t2", 2000, "Hi")};
            r.gmail();
            // This 429 has no Retry-After, so the quick retry policy sets the pause. The repeat
            // succeeds and no thread is counted as unfetched.
            r.session.server.addFault(fault("GET", "/gmail/v1/users/me/threads/t1", 429));
            QCOMPARE(RecordBuilders::threadIds(r.mail()), (QStringList {"t2", "t1"}));
            QCOMPARE(r.gmail().unfetchedThreadCount(), 0);
        });
        QTest::newRow("a thread turned down with 401 gets a fresh token") << Scenario([](Rig &r) {
            r.session.server.threads = {mailThread("t1", 1000, "Hello")};
            r.gmail();
            // Read after the sign-in, so that the difference counts only what the 401 causes:
            // exactly one refresh, followed by a repeat with the new token.
            const int grants = r.session.server.refreshGrantCount();
            r.session.server.addFault(fault("GET", "/gmail/v1/users/me/threads/t1", 401));
            QCOMPARE(RecordBuilders::threadIds(r.mail()), QStringList {"t1"});
            QCOMPARE(r.session.server.refreshGrantCount(), grants + 1);
        });
        QTest::newRow("a thread that cannot be fetched keeps its last copy") << Scenario([](Rig &r) {
            r.session.server.threads = {mailThread("t1", 1000, "Hello"), mailThread("t2", 2000, "Hi")};
            // This first fetch gives the client its copy of t1; without it the thread would be
            // missing below, as in the row with the redirected thread.
            QCOMPARE(RecordBuilders::threadIds(r.mail()), (QStringList {"t2", "t1"}));
            r.session.server.addFault(fault("GET", "/gmail/v1/users/me/threads/t1", 429, -1));
            // t1 fails for good now, yet keeps its place and subject from the earlier copy. The
            // count and lastThreadFailure() are how a caller can tell that the list is partly old.
            const QList<EmailThread> threads = r.mail();
            QCOMPARE(RecordBuilders::threadIds(threads), (QStringList {"t2", "t1"}));
            QCOMPARE(threads.last().subject, QStringLiteral("Hello"));
            QCOMPARE(r.gmail().unfetchedThreadCount(), 1);
            QVERIFY(r.gmail().lastThreadFailure());
        });
        QTest::newRow("a thread that does not decode leaves the others") << Scenario([](Rig &r) {
            Thread broken = mailThread("broken", 2000, "Broken");
            // Replaces the server's answer for this thread with one that holds an id and nothing
            // else. It arrives with success, so this tests decoding, not repeating.
            broken.detailJson = R"({"id":"broken"})";
            r.session.server.threads = {mailThread("t1", 1000, "Hello"), broken};
            QCOMPARE(RecordBuilders::threadIds(r.mail()), QStringList {"t1"});
            QCOMPARE(r.gmail().unfetchedThreadCount(), 1);
        });
        QTest::newRow("a message without Subject says so") << Scenario([](Rig &r) {
            Thread t = mailThread("t1", 1000, QString());
            t.headers = {{QStringLiteral("From"), QStringLiteral("bo@example.com")}};
            r.session.server.threads = {t};
            const QList<EmailThread> threads = r.mail();
            QCOMPARE(threads.first().subject, QStringLiteral("(no subject)"));
            QCOMPARE(threads.first().messages.first().body, QStringLiteral("preview of t1"));
        });
        QTest::newRow("the mail query and calendar ids stay out of the console") << Scenario([](Rig &r) {
            r.gmail();
            // Drops what the sign-in printed, so that only the lines of the two fetches below are
            // searched.
            r.session.consoleLines.clear();
            awaitTask(r.gmail().fetchMessages(QStringLiteral("from:boss@example.com"), 10), 10000);
            r.events();
            const QString console = r.session.consoleLines.join(u'\n');
            QVERIFY2(!console.contains(u"boss"), qPrintable(console));
            QVERIFY2(!console.contains(calendarId), qPrintable(console));
        });

        // --- colours and zones ------------------------------------------------------------------
        QTest::newRow("colour id 8 is Google's graphite and is written back") << Scenario([](Rig &r) {
            QJsonObject graphite = timedEvent(QStringLiteral("Focus"));
            graphite.insert(QStringLiteral("colorId"), QStringLiteral("8"));
            r.calendar.addEvent(calendarId, graphite);
            const QList<CalendarEvent> events = r.events();
            // Found by title, since the list also holds the seeded "Standup".
            const auto focus = std::find_if(events.cbegin(), events.cend(),
                [](const CalendarEvent &e) { return e.title == u"Focus"; });
            QVERIFY(focus != events.cend());
            QCOMPARE(focus->color.value_or(QString()), QStringLiteral("#E1E1E1"));
            // The way back: the colour made from id 8 must turn into id 8 again, or saving an
            // event would change its colour on Google's side.
            QCOMPARE(GoogleEventCreate::from(*focus).colorId, std::optional<QString>(u"8"_qs));
        });
        // With and without the change dates in the rule.
        for (const char *rule : {"CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST"})
            QTest::addRow("TZ=%s sends a named zone keeping the same clock", rule) << Scenario([rule](Rig &r) {
            const QByteArray before = qgetenv("TZ");
            // The C library reads TZ only when tzset() is called, so it follows each change of the
            // variable. The rule is a string literal and thus still exists when the row runs, long
            // after the loop that made it.
            qputenv("TZ", rule);
            tzset();
            // A guard, because a failed check leaves the row early and the changed zone would
            // carry over into the rows after it.
            const auto restore = qScopeGuard([&] {
                if (before.isEmpty())
                    qunsetenv("TZ");
                else
                    qputenv("TZ", before);
                tzset();
            });
            CalendarEvent event;
            event.title = QStringLiteral("Call");
            event.startTime = at("2026-01-05T09:00:00Z");
            event.endTime = at("2026-01-05T10:00:00Z");
            QVERIFY(awaitTask(r.calendarService.createEvent(event, calendarId), 10000));
            // The create is the last request to this path, so its body shows the zone that was
            // really sent.
            const QJsonObject body = QJsonDocument::fromJson(
                r.session.server.requestsTo(eventsPath).last().body).object();
            const QString zone = body.value(u"start").toObject().value(u"timeZone").toString();
            const QTimeZone named(zone.toUtf8());
            // A rule such as "CET-1CEST" is no zone name that Google knows. Zones under "Etc/" are
            // turned down too, as they have a fixed offset and would miss summer time.
            QVERIFY2(named.isValid() && zone.contains(u'/') && !zone.startsWith(u"Etc/"),
                qPrintable(zone));
            // One hour ahead of UTC in January and two in July. Checking both months rules out a
            // zone that only agrees with the clock in winter.
            QCOMPARE(named.offsetFromUtc(QDateTime(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc())), 3600);
            QCOMPARE(named.offsetFromUtc(QDateTime(QDate(2026, 7, 15), QTime(12, 0), QTimeZone::utc())), 7200);
        });

        // --- refused saves -----------------------------------------------------------------------
        QTest::newRow("six reminders of its own: Google refuses the save") << Scenario([](Rig &r) {
            CalendarEvent event = launch();
            event.reminders = QList<EventReminder>();
            // Gives 5, 10, 15, 20, 25 and 30 minutes: six reminders, one more than Google allows.
            // Removing the last leaves five, and the same event is then saved.
            for (int minutes = 5; minutes <= 30; minutes += 5)
                event.reminders->append({ReminderMethod::popup, minutes});
            const auto error = failureOf<CalendarError>(
                [&] { awaitTask(r.calendarService.createEvent(event, calendarId), 10000); });
            QVERIFY(error);
            QVERIFY2(error->errorDescription().contains(u"Too many reminders"),
                qPrintable(error->errorDescription()));
            QCOMPARE(r.calendar.eventsOf(calendarId).size(), 1);
            event.reminders->removeLast();
            QVERIFY(awaitTask(r.calendarService.createEvent(event, calendarId), 10000));
            QCOMPARE(r.calendar.eventsOf(calendarId).size(), 2);
        });

        QTest::newRow("a create found made before whose read fails says why") << Scenario([](Rig &r) {
            CalendarEvent event = launch();
            QVERIFY(awaitTask(r.calendarService.createEvent(event, calendarId), 10000));
            // Sent again: 409, and the read of the one made before is refused.
            r.session.server.addFault(fault("GET", eventsPath + u'/', 403));
            const auto error = failureOf<CalendarError>(
                [&] { awaitTask(r.calendarService.createEvent(event, calendarId), 10000); });
            QVERIFY(error);
            QVERIFY2(!error->errorDescription().contains(u"deleted since"),
                qPrintable(error->errorDescription()));
            // The reason told is the 403 of the read, not the 409 that led to it. The count of two
            // is "Standup" and the first "Launch": the second create added nothing.
            QCOMPARE(error->underlyingError()->code, 403);
            QCOMPARE(r.calendar.eventsOf(calendarId).size(), 2);
        });

        // --- wording --------------------------------------------------------------------------
        QTest::newRow("a refused consent does not read as completed in the browser") << Scenario([](Rig &r) {
            r.session.server.denyConsent = true;
            // The session does not play the browser here, so the consent page is left for
            // consentPage() to load and read.
            r.session.followRedirects = false;
            r.session.manager->signIn(&r.session);
            QVERIFY(QTest::qWaitFor([&] { return !r.session.openedURLs.isEmpty(); }, 5000));
            const QString page = r.consentPage();
            QVERIFY2(page.contains(u"not completed"), qPrintable(page));
            QVERIFY(!page.contains(u"Sign-in complete"));
        });
        QTest::newRow("the browser's page does not claim a sign-in still being finished") << Scenario([](Rig &r) {
            // The token exchange is going to fail, but the browser's page is served before that is
            // known. It may therefore only say that the sign-in is being finished.
            r.session.server.failTokenRequests(10, 400);
            r.session.followRedirects = false;
            r.session.manager->signIn(&r.session);
            QVERIFY(QTest::qWaitFor([&] { return !r.session.openedURLs.isEmpty(); }, 5000));
            const QString page = r.consentPage();
            QVERIFY2(page.contains(u"finishing the sign-in"), qPrintable(page));
            QVERIFY(!page.contains(u"complete"));
            // Waits for the failure to arrive, which shows that a page claiming success would have
            // been wrong.
            QVERIFY(QTest::qWaitFor([&] {
                return r.session.manager->authState() == GoogleAuthManager::AuthState::signInFailed;
            }, 10000));
        });
        QTest::newRow("a code Google rejects says so") << Scenario([](Rig &r) {
            r.session.followRedirects = false;
            r.session.manager->signIn(&r.session);
            QVERIFY(QTest::qWaitFor([&] { return !r.session.openedURLs.isEmpty(); }, 5000));
            const QUrlQuery consent(r.session.openedURLs.first());
            // The row builds the browser's answer by hand from the consent URL. The address and
            // the state are taken from there unchanged, so that the made-up code is the only thing
            // wrong with it and gets as far as the token exchange.
            QUrl redirect(consent.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            QUrlQuery answer;
            answer.addQueryItem(QStringLiteral("code"), QStringLiteral("a-code-google-never-issued"));
            answer.addQueryItem(QStringLiteral("state"),
                consent.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
            redirect.setQuery(answer);
            QVERIFY(r.session.manager->handleOpenURL(redirect));
            QVERIFY(QTest::qWaitFor([&] {
                return r.session.manager->authState() == GoogleAuthManager::AuthState::signInFailed;
            }, 5000));
            const QString error = r.session.manager->lastError().value_or(QString());
            QVERIFY2(error.contains(u"did not accept the sign-in code"), qPrintable(error));
            // A rejected code must not be explained with the words meant for a saved sign-in, as
            // this user has none yet.
            QVERIFY(!error.contains(u"saved sign-in"));
        });
    }

    // Runs one row on a fresh Rig. Exceptions that a row did not expect are caught here and fail
    // that row with their text; otherwise they would leave the slot and could end the whole
    // program.
    void errorsAndRecovery()
    {
        QFETCH(Scenario, scenario);
        Rig rig;
        try {
            scenario(rig);
        } catch (const std::exception &error) {
            QFAIL(qPrintable(QStringLiteral("unexpected failure: ") + QString::fromUtf8(error.what())));
        }
    }
};

TOVRELA_TEST_MAIN(tst_GoogleNetworkFailures)
#include "tst_GoogleNetworkFailures.moc"
