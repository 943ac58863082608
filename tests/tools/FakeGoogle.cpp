// The fake Google server as a program of its own, for using Tovrela by hand against it: OAuth,
// userinfo, Calendar v3 and Gmail v1 on 127.0.0.1, optionally failing every other API request
// with a 503, or turning down the first access token it issues, so the first API request has to
// refresh it. It writes the endpoint settings of the program whose HOME/XDG folders it runs
// with, prints the client id and secret to start Tovrela with, and serves until killed.
//
//     tovrela-fake-google [--fail-every-other] [--refuse-first-token]

#include "Utilities/AppPaths.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/FakeGoogleServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QSettings>
#include <QTimeZone>
#include <QTimer>

#include <cstdio>

namespace {

// Builds the JSON of one timed event, with both ends written in UTC whatever zone the start is in.
// A start of 09:00 at UTC+2 with 30 minutes becomes 07:00:00Z to 07:30:00Z on that day.
QJsonObject timed(const QString &summary, const QDateTime &start, int minutes)
{
    const auto text = [](const QDateTime &at) { return at.toUTC().toString(Qt::ISODate); };
    return QJsonObject {{QStringLiteral("summary"), summary},
        {QStringLiteral("start"), QJsonObject {{QStringLiteral("dateTime"), text(start)}}},
        {QStringLiteral("end"),
            QJsonObject {{QStringLiteral("dateTime"), text(start.addSecs(minutes * 60))}}}};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppPaths::applyApplicationIdentity();
    // The flags are looked up anywhere in the arguments, so their order does not matter and an
    // unknown one is ignored.
    const bool flaky = app.arguments().contains(QStringLiteral("--fail-every-other"));

    FakeGoogleServer server;
    server.refuseFirstAccessToken = app.arguments().contains(QStringLiteral("--refuse-first-token"));
    FakeGoogleCalendar calendar(server);
    // Google uses the account's address as the id of its primary calendar, so the fake calendar
    // takes the profile's address too.
    const QString primary = server.profileEmail;
    calendar.calendars = {
        QJsonObject {{QStringLiteral("id"), primary}, {QStringLiteral("summary"), QStringLiteral("Ada")},
            {QStringLiteral("primary"), true}, {QStringLiteral("accessRole"), QStringLiteral("owner")},
            {QStringLiteral("timeZone"), QStringLiteral("UTC")},
            {QStringLiteral("backgroundColor"), QStringLiteral("#9fe1e7")}},
        QJsonObject {{QStringLiteral("id"), QStringLiteral("team#ops@group.calendar.google.com")},
            {QStringLiteral("summary"), QStringLiteral("Team")},
            {QStringLiteral("accessRole"), QStringLiteral("writer")},
            {QStringLiteral("selected"), true},
            {QStringLiteral("timeZone"), QStringLiteral("UTC")},
            {QStringLiteral("backgroundColor"), QStringLiteral("#f691b2")}}};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. On a Wednesday this adds 1 - 3 = -2 days,
    // on a Sunday 1 - 7 = -6, so the week never starts in the future.
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    // Days count from that Monday and hours are on this machine's clock. Day 7 is the Monday
    // after, which puts one event outside the current week.
    const auto at = [&monday](int day, int hour) {
        return QDateTime(monday.addDays(day), QTime(hour, 0), QTimeZone::systemTimeZone());
    };
    calendar.addEvent(primary, timed(QStringLiteral("Standup"), at(0, 9), 30));
    calendar.addEvent(primary, timed(QStringLiteral("Design review"), at(1, 14), 60));
    calendar.addEvent(primary, timed(QStringLiteral("Next week planning"), at(7, 10), 60));
    calendar.addEvent(QStringLiteral("team#ops@group.calendar.google.com"),
        timed(QStringLiteral("Ops sync"), at(2, 11), 45));

    FakeGoogleServer::Thread hello;
    hello.id = QStringLiteral("thread-1");
    hello.snippet = QStringLiteral("See you at the review");
    hello.internalDate = QString::number(QDateTime::currentMSecsSinceEpoch());
    hello.headers = {{QStringLiteral("From"), QStringLiteral("bo@example.com")},
        {QStringLiteral("Subject"), QStringLiteral("Review")}};
    // A copy of the first thread whose headers are replaced as a whole, so it has a sender but no
    // Subject. This gives the program a thread without a subject to show.
    FakeGoogleServer::Thread bare = hello;
    bare.id = QStringLiteral("thread-2");
    bare.headers = {{QStringLiteral("From"), QStringLiteral("cy@example.com")}};
    server.threads = {hello, bare};

    if (flaky) {
        // One fault for each API prefix. A request whose path starts with neither gets no fault
        // from here.
        for (const char *prefix : {"/calendar/v3/", "/gmail/v1/"}) {
            FakeGoogleServer::Fault fault;
            fault.pathPrefix = QString::fromLatin1(prefix);
            fault.status = 503;
            fault.count = -1;
            fault.everyOther = true;
            server.addFault(fault);
        }
    }

    // QSettings finds its file through the application's identity and the HOME/XDG folders, so
    // this must come after applyApplicationIdentity. The values stay in that file after this
    // process ends.
    QSettings settings;
    settings.setValue(QStringLiteral("GoogleAuthorizationEndpoint"), server.authorizationEndpoint().toString());
    settings.setValue(QStringLiteral("GoogleTokenEndpoint"), server.tokenEndpoint().toString());
    settings.setValue(QStringLiteral("GoogleUserInfoEndpoint"), server.userInfoEndpoint().toString());
    settings.setValue(QStringLiteral("GoogleCalendarAPIBaseURL"), calendar.baseURL());
    settings.setValue(QStringLiteral("GmailAPIBaseURL"), server.gmailBaseURL());
    // Written out before the client lines are printed, so a program started as soon as they appear
    // already finds the endpoints.
    settings.sync();

    std::printf("GOOGLE_IOS_CLIENT_ID=%s\nGOOGLE_CLIENT_SECRET=%s\n",
        qPrintable(server.clientID), qPrintable(server.clientSecret));
    // Output to a pipe is held in a buffer. Without the flush, a script waiting for the client id
    // would not see it while the server runs.
    std::fflush(stdout);
    // What Google holds now, and how many requests failed on purpose.
    const auto report = [&server, &calendar] {
        std::printf("requests %lld, failed on purpose %d, refresh grants %d\n",
            qlonglong(server.requests().size()), server.faultedCount(), server.refreshGrantCount());
        for (const QJsonObject &entry : std::as_const(calendar.calendars)) {
            const QString id = entry.value(u"id").toString();
            for (const QJsonObject &event : calendar.eventsOf(id))
                std::printf("  %s | %s | %s\n", qPrintable(entry.value(u"summary").toString()),
                    qPrintable(event.value(u"summary").toString()),
                    qPrintable(event.value(u"start").toObject().value(u"dateTime").toString()));
        }
        std::fflush(stdout);
    };
    // The report runs every five seconds and holds references to the server and calendar. The
    // timer is declared after both, so it is destroyed first and cannot call into either once it
    // is gone.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, report);
    ticker.start(5000);
    return app.exec();
}
