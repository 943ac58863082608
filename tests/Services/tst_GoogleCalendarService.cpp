#include "Models/JSONCoding.h"
#include "Services/CalendarError.h"
#include "Services/GoogleCalendarService.h"
#include "Services/TransportError.h"
#include "Utilities/Console.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/FakeGoogleServer.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace {

const QString holidayCalendar = QStringLiteral("en.usa#holiday@group.v.calendar.google.com");

QJsonObject calendarEntry(const QString &id, const QString &summary)
{
    return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("summary"), summary},
        {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")},
        {QStringLiteral("accessRole"), QStringLiteral("owner")}};
}

QJsonObject timedEvent(const QString &summary, const QString &start, const QString &end)
{
    return QJsonObject {{QStringLiteral("summary"), summary},
        {QStringLiteral("start"), QJsonObject {{QStringLiteral("dateTime"), start}}},
        {QStringLiteral("end"), QJsonObject {{QStringLiteral("dateTime"), end}}}};
}

CalendarEvent sampleEvent()
{
    CalendarEvent event;
    event.title = QStringLiteral("Review");
    event.startTime = Date::fromTimeIntervalSince1970(1767261600); // 2026-01-01T10:00:00Z
    event.endTime = event.startTime.addingTimeInterval(3600);
    event.timeZone = QStringLiteral("Europe/Berlin");
    event.googleEventId = QStringLiteral("abc/def");
    return event;
}

Date at(const char *text)
{
    return Date::fromDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate));
}

// Which operation a table row runs; each returns the result as a bool or list size.
using Operation = std::function<QCoro::Task<bool>(GoogleCalendarService &, const QString &)>;

Operation operation(const QString &name)
{
    if (name == u"fetchCalendars")
        return [](GoogleCalendarService &service, const QString &) -> QCoro::Task<bool> {
            co_return !(co_await service.fetchCalendars()).isEmpty();
        };
    if (name == u"fetchEvents")
        return [](GoogleCalendarService &service, const QString &calendar) -> QCoro::Task<bool> {
            co_return !(co_await service.fetchEvents(
                            calendar, at("2026-01-01T00:00:00Z"), at("2026-02-01T00:00:00Z")))
                .isEmpty();
        };
    if (name == u"createEvent")
        return [](GoogleCalendarService &service, const QString &calendar) {
            return service.createEvent(sampleEvent(), calendar);
        };
    if (name == u"updateEvent")
        return [](GoogleCalendarService &service, const QString &calendar) {
            return service.updateEvent(sampleEvent(), calendar);
        };
    return [](GoogleCalendarService &service, const QString &calendar) {
        return service.deleteEvent(sampleEvent(), calendar);
    };
}

QByteArray methodOf(const QString &name)
{
    if (name == u"createEvent")
        return "POST";
    if (name == u"updateEvent")
        return "PUT";
    if (name == u"deleteEvent")
        return "DELETE";
    return "GET";
}

} // namespace

class tst_GoogleCalendarService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_lines.clear();
        Console::setSink([this](const QString &line) { m_lines.append(line); });
        m_server = std::make_unique<FakeGoogleServer>();
        m_calendar = std::make_unique<FakeGoogleCalendar>(*m_server);
        m_token = m_calendar->accessToken;
        m_service = std::make_unique<GoogleCalendarService>(
            [this] { return m_token; }, m_calendar->baseURL());
        // The server-side copy of the event the update and delete rows act on.
        QJsonObject stored = timedEvent(QStringLiteral("Stored"),
            QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("2026-01-01T11:00:00Z"));
        stored.insert(QStringLiteral("id"), QStringLiteral("abc/def"));
        m_calendar->addEvent(holidayCalendar, stored);
        m_calendar->calendars
            = {calendarEntry(QStringLiteral("primary-id"), QStringLiteral("Ada"))};
        m_server->clearRequests();
    }

    void cleanup()
    {
        m_service.reset();
        m_calendar.reset();
        m_server.reset();
        Console::setSink({});
    }

    void calendarListFollowsEveryPage()
    {
        m_calendar->calendars.clear();
        for (int i = 0; i < 5; ++i)
            m_calendar->calendars.append(calendarEntry(
                QStringLiteral("cal%1").arg(i), QStringLiteral("Calendar %1").arg(i)));
        m_calendar->calendarPageSize = 2;

        const QList<Calendar> calendars = awaitTask(m_service->fetchCalendars());

        QCOMPARE(calendars.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(calendars[i].id, QStringLiteral("cal%1").arg(i));
            QCOMPARE(calendars[i].googleCalendarId, calendars[i].id);
        }
        const auto requests = m_server->requestsTo(QStringLiteral("/calendar/v3/users/me"));
        QCOMPARE(requests.size(), 3);
        QVERIFY(!requests[0].query.hasQueryItem(QStringLiteral("pageToken")));
        QCOMPARE(requests[2].query.queryItemValue(QStringLiteral("pageToken")),
            QStringLiteral("page-4"));
        QCOMPARE(requests[0].bearerToken(), m_calendar->accessToken.toUtf8());
    }

    void eventListFollowsEveryPageWithTheFixedQuery()
    {
        for (int day = 2; day <= 8; ++day)
            m_calendar->addEvent(holidayCalendar,
                timedEvent(QStringLiteral("Day %1").arg(day),
                    QStringLiteral("2026-01-0%1T09:00:00Z").arg(day),
                    QStringLiteral("2026-01-0%1T10:00:00Z").arg(day)));
        m_calendar->eventPageSize = 3;

        const QList<CalendarEvent> events = awaitTask(m_service->fetchEvents(
            holidayCalendar, at("2026-01-01T00:00:00.750Z"), at("2026-02-01T00:00:00Z")));

        QCOMPARE(events.size(), 8);
        QCOMPARE(events.first().title, QStringLiteral("Stored"));
        QCOMPARE(events.last().title, QStringLiteral("Day 8"));
        for (const CalendarEvent &event : events)
            QCOMPARE(event.calendarId, holidayCalendar);
        const auto requests = m_server->requestsTo(QStringLiteral("/calendar/v3/calendars/"));
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].encodedPath,
            QStringLiteral(
                "/calendar/v3/calendars/en.usa%23holiday@group.v.calendar.google.com/events"));
        QCOMPARE(requests[0].headers.value("accept"), QByteArray("application/json"));
        QStringList keys;
        for (const auto &item : requests[0].query.queryItems(QUrl::FullyDecoded))
            keys.append(item.first + u'=' + item.second);
        QCOMPARE(keys,
            QStringList({QStringLiteral("timeMin=2026-01-01T00:00:00Z"),
                QStringLiteral("timeMax=2026-02-01T00:00:00Z"), QStringLiteral("singleEvents=true"),
                QStringLiteral("orderBy=startTime"), QStringLiteral("maxResults=2500"),
                QStringLiteral("showDeleted=false")}));
        QCOMPARE(requests[1].query.queryItemValue(QStringLiteral("pageToken")),
            QStringLiteral("page-3"));
        QVERIFY(m_lines.contains(QStringLiteral("✅ Successfully loaded 8 events from calendar "
                                                "en.usa#holiday@group.v.calendar.google.com")));
    }

    void droppedEventsAreNotCounted()
    {
        QJsonObject broken = timedEvent(QStringLiteral("Broken"),
            QStringLiteral("2026-01-03T09:00:00.500Z"), QStringLiteral("2026-01-03T10:00:00Z"));
        m_calendar->addEvent(holidayCalendar, broken);
        const QList<CalendarEvent> events = awaitTask(m_service->fetchEvents(
            holidayCalendar, at("2026-01-01T00:00:00Z"), at("2026-02-01T00:00:00Z")));
        QCOMPARE(events.size(), 1);
        QVERIFY(m_lines.last().startsWith(QStringLiteral("✅ Successfully loaded 1 events")));
    }

    void createSendsTheWriteBody()
    {
        CalendarEvent event = sampleEvent();
        event.googleEventId.reset();
        event.recurrenceRule = QStringLiteral("FREQ=WEEKLY;COUNT=3");
        const CalendarEvent before = event;

        QVERIFY(awaitTask(m_service->createEvent(event, holidayCalendar)));

        QCOMPARE(event, before);
        QCOMPARE(m_calendar->insertCount(), 1);
        const auto request = m_server->requestsTo(QStringLiteral("/calendar/v3/calendars/")).last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(request.body,
            QByteArray(R"({"summary":"Review","start":{"dateTime":"2026-01-01T10:00:00Z",)"
                       R"("timeZone":"Europe/Berlin"},"end":{"dateTime":"2026-01-01T11:00:00Z",)"
                       R"("timeZone":"Europe/Berlin"},"recurrence":["RRULE:FREQ=WEEKLY;COUNT=3"],)"
                       R"("visibility":"default"})"));
        QVERIFY(m_lines.contains(
            QStringLiteral("✅ Successfully created event in Google Calendar: Review")));
    }

    void successfulWrites_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::newRow("create 200") << "createEvent" << 200;
        QTest::newRow("create 201") << "createEvent" << 201;
        QTest::newRow("update 200") << "updateEvent" << 200;
        QTest::newRow("delete 204") << "deleteEvent" << 204;
    }

    void successfulWrites()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        if (status != 200 && status != 204)
            m_calendar->failRequests(methodOf(name), status, "{}");
        QVERIFY(awaitTask(operation(name)(*m_service, holidayCalendar)));
        if (name == u"deleteEvent")
            QVERIFY(m_calendar->eventsOf(holidayCalendar).isEmpty());
        if (name == u"updateEvent")
            QCOMPARE(m_calendar->eventsOf(holidayCalendar).first().value(u"summary").toString(),
                QStringLiteral("Review"));
    }

    void idsTravelAsOnePathSegment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        const QString calendar = QStringLiteral("/calendar/v3/calendars/a%23b%2Fc/events");
        QTest::newRow("fetchEvents") << "fetchEvents" << calendar;
        QTest::newRow("createEvent") << "createEvent" << calendar;
        QTest::newRow("updateEvent") << "updateEvent" << calendar + QStringLiteral("/abc%2Fdef");
        QTest::newRow("deleteEvent") << "deleteEvent" << calendar + QStringLiteral("/abc%2Fdef");
    }

    void idsTravelAsOnePathSegment()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QJsonObject stored = timedEvent(QStringLiteral("Stored"),
            QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("2026-01-01T11:00:00Z"));
        stored.insert(QStringLiteral("id"), QStringLiteral("abc/def"));
        m_calendar->addEvent(QStringLiteral("a#b/c"), stored);
        m_server->clearRequests();

        QVERIFY(awaitTask(operation(name)(*m_service, QStringLiteral("a#b/c"))));

        const auto requests = m_server->requestsTo(QStringLiteral("/calendar/v3/"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].encodedPath, path);
        QCOMPARE(requests[0].captures.value(0), QStringLiteral("a#b/c"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accessDenied");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");

        const QByteArray message = FakeGoogleCalendar::errorBody(0, QStringLiteral("M"));
        const QString generic = QStringLiteral(
            "Failed to save calendar data: The operation couldn’t be completed. (GoogleCalendar "
            "error %1.)");
        const QString signIn = CalendarError::googleSignInRequired().errorDescription();
        QTest::newRow("create 400 message") << "createEvent" << 400 << message << false << 400
                                            << "Failed to save calendar data: Bad request: M";
        QTest::newRow("create 400 empty") << "createEvent" << 400 << QByteArray() << false << 400
                                          << "Failed to save calendar data: Invalid event data";
        QTest::newRow("create 403 message")
            << "createEvent" << 403 << message << false << 403 << "Failed to save calendar data: M";
        QTest::newRow("create 403 other shape")
            << "createEvent" << 403 << QByteArray(R"({"error":{"message":7}})") << false << 403
            << "Failed to save calendar data: Insufficient permissions to access calendar";
        QTest::newRow("create 401") << "createEvent" << 401 << message << true << 0 << signIn;
        QTest::newRow("create 404 message")
            << "createEvent" << 404 << message << false << 404
            << "Failed to save calendar data: Google Calendar API error: M";
        QTest::newRow("create 500 no JSON")
            << "createEvent" << 500 << QByteArray("<html>oops</html>") << false << 500
            << "Failed to save calendar data: Google Calendar API error (HTTP 500)";
        QTest::newRow("update 401") << "updateEvent" << 401 << message << true << 0 << signIn;
        QTest::newRow("update 404")
            << "updateEvent" << 404 << message << false << 404 << generic.arg(404);
        QTest::newRow("delete 404")
            << "deleteEvent" << 404 << message << false << 404 << generic.arg(404);
        QTest::newRow("delete 410")
            << "deleteEvent" << 410 << message << false << 410 << generic.arg(410);
        QTest::newRow("fetchEvents 503")
            << "fetchEvents" << 503 << message << false << 503 << generic.arg(503);
        QTest::newRow("fetchEvents 401") << "fetchEvents" << 401 << message << true << 0 << signIn;
        QTest::newRow("fetchCalendars 403")
            << "fetchCalendars" << 403 << message << false << 403 << generic.arg(403);
        QTest::newRow("fetchCalendars 502")
            << "fetchCalendars" << 502 << QByteArray() << false << 502 << generic.arg(502);
    }

    void failures()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accessDenied);
        QFETCH(int, code);
        QFETCH(QString, description);
        m_calendar->failRequests(methodOf(name), status, body);
        try {
            awaitTask(operation(name)(*m_service, holidayCalendar));
            QFAIL("the operation succeeded");
        } catch (const CalendarError &error) {
            QCOMPARE(error.isAccessDenied(), accessDenied);
            QCOMPARE(error.errorDescription(), description);
            if (!accessDenied) {
                QCOMPARE(error.kind(), CalendarError::Kind::saveFailed);
                QCOMPARE(error.underlyingError()->domain, QStringLiteral("GoogleCalendar"));
                QCOMPARE(error.underlyingError()->code, code);
            }
        }
    }

    void signedOutMakesNoRequest_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name :
            {"fetchCalendars", "fetchEvents", "createEvent", "updateEvent", "deleteEvent"})
            QTest::newRow(name) << name;
    }

    void signedOutMakesNoRequest()
    {
        QFETCH(QString, name);
        m_token.reset();
        try {
            awaitTask(operation(name)(*m_service, holidayCalendar));
            QFAIL("the operation succeeded");
        } catch (const CalendarError &error) {
            QVERIFY(error.isAccessDenied());
            QVERIFY(!error.isGoogleSignInRequired());
        }
        QVERIFY(m_server->requestsTo(QStringLiteral("/calendar/")).isEmpty());
    }

    void missingGoogleEventId_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("update") << "updateEvent";
        QTest::newRow("delete") << "deleteEvent";
    }

    void missingGoogleEventId()
    {
        QFETCH(QString, name);
        CalendarEvent event = sampleEvent();
        event.googleEventId.reset();
        try {
            if (name == u"updateEvent")
                awaitTask(m_service->updateEvent(event, holidayCalendar));
            else
                awaitTask(m_service->deleteEvent(event, holidayCalendar));
            QFAIL("the operation succeeded");
        } catch (const CalendarError &error) {
            QCOMPARE(error.kind(), CalendarError::Kind::saveFailed);
            QCOMPARE(error.underlyingError()->code, -1);
            QCOMPARE(error.errorDescription(),
                QStringLiteral("Failed to save calendar data: Missing Google Event ID"));
        }
        QVERIFY(m_server->requestsTo(QStringLiteral("/calendar/")).isEmpty());
    }

    void malformedCalendarListIsTheDecodingError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("no items") << QByteArray("{\"kind\":\"calendar#calendarList\"}");
        QTest::newRow("entry without summary")
            << QByteArray(R"({"items":[{"id":"a","timeZone":"UTC","accessRole":"owner"}]})");
        QTest::newRow("wrong type") << QByteArray(
            R"({"items":[{"id":"a","summary":"A","timeZone":"UTC","accessRole":"owner","primary":"yes"}]})");
    }

    void malformedCalendarListIsTheDecodingError()
    {
        QFETCH(QByteArray, body);
        m_calendar->calendarListBody = body;
        QVERIFY_THROWS_EXCEPTION(DecodingError, awaitTask(m_service->fetchCalendars()));
        QVERIFY(m_lines.filter(QStringLiteral("decode")).isEmpty());
    }

    void malformedEventListIsASaveFailure_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("{\"items\": [");
        QTest::newRow("no items") << QByteArray("{\"kind\":\"calendar#events\"}");
        QTest::newRow("attendee without email")
            << QByteArray(R"({"items":[{"start":{"date":"2026-01-01"},"end":{"date":"2026-01-02"},)"
                          R"("attendees":[{"displayName":"Ada"}]}]})");
    }

    void malformedEventListIsASaveFailure()
    {
        QFETCH(QByteArray, body);
        m_calendar->eventListBody = body;
        try {
            awaitTask(m_service->fetchEvents(
                holidayCalendar, at("2026-01-01T00:00:00Z"), at("2026-02-01T00:00:00Z")));
            QFAIL("the list was accepted");
        } catch (const CalendarError &error) {
            QCOMPARE(error.kind(), CalendarError::Kind::saveFailed);
        }
        QCOMPARE(m_lines.filter(QStringLiteral("❌ Failed to decode events response: ")).size(), 1);
    }

    void noAnswerIsTheTransportError()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        GoogleCalendarService service([this] { return m_token; },
            QStringLiteral("http://127.0.0.1:%1/calendar/v3").arg(port));
        QVERIFY_THROWS_EXCEPTION(TransportError, awaitTask(service.fetchCalendars()));
        QVERIFY_THROWS_EXCEPTION(
            TransportError, awaitTask(service.createEvent(sampleEvent(), holidayCalendar)));
    }

    void baseURLComesFromTheSettings()
    {
        QCOMPARE(GoogleCalendarService::defaultBaseURL(),
            QStringLiteral("https://www.googleapis.com/calendar/v3"));
        QSettings().setValue(QStringLiteral("GoogleCalendarAPIBaseURL"), m_calendar->baseURL());
        QCOMPARE(GoogleCalendarService::defaultBaseURL(), m_calendar->baseURL());
        QSettings().remove(QStringLiteral("GoogleCalendarAPIBaseURL"));
    }

private:
    QStringList m_lines;
    std::unique_ptr<FakeGoogleServer> m_server;
    std::unique_ptr<FakeGoogleCalendar> m_calendar;
    std::optional<QString> m_token;
    std::unique_ptr<GoogleCalendarService> m_service;
};

TOVRELA_TEST_MAIN(tst_GoogleCalendarService)
#include "tst_GoogleCalendarService.moc"
