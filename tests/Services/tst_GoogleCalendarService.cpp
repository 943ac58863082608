/*
 * Runs the Google calendar service against an HTTP fake inside the test process and checks both
 * sides of the exchange: what the caller gets back, and which requests were sent and what the fake
 * holds afterwards. init() builds a new server, fake calendar and service for every row and stores
 * one event, so a test only adds what it needs, awaits a service call and then reads the recorded
 * requests, the stored JSON or the captured console lines. Table tests that cover several
 * operations pick them by name through operation() and methodOf(). The token, the refresh result
 * and the refresh counter are members the service's callbacks read while it runs, so a test can
 * change them after the service exists.
 */
#include "Models/JSONCoding.h"
#include "Services/CalendarError.h"
#include "Services/GoogleCalendarModels.h"
#include "Services/GoogleCalendarService.h"
#include "Utilities/Console.h"
#include "Utilities/TransportError.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/FakeGoogleServer.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/QuickRetryPolicy.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace {

// The '#' makes this id a test of path encoding: sent raw it would begin a URL fragment and cut
// the path short. It has to travel as %23, while the '@' may stay as it is.
const QString holidayCalendar = QStringLiteral("en.usa#holiday@group.v.calendar.google.com");

// Fills the four members a complete list entry has here; the tests of missing members write their
// own objects instead.
QJsonObject calendarEntry(const QString &id, const QString &summary)
{
    return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("summary"), summary},
        {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")},
        {QStringLiteral("accessRole"), QStringLiteral("owner")}};
}

// Start and end carry their offset in the text and no timeZone member. No id is set either, so a
// test that addresses the event later inserts one.
QJsonObject timedEvent(const QString &summary, const QString &start, const QString &end)
{
    return QJsonObject {{QStringLiteral("summary"), summary},
        {QStringLiteral("start"), QJsonObject {{QStringLiteral("dateTime"), start}}},
        {QStringLiteral("end"), QJsonObject {{QStringLiteral("dateTime"), end}}}};
}

// An event as Google keeps it with everything this program does not model: an untitled
// focus block someone else organised, with guests' answers, a room, reminders, other programs'
// extended properties, its own colour, free time, an end in another zone and a start written
// with fractional seconds.
QJsonObject richEvent()
{
    // The two ends are 08:00Z (09:00 at +01:00) and 11:30Z (06:30 at -05:00), so the event lasts
    // three and a half hours although its local clock times seem to run backwards. The summary is
    // left out on purpose: tests use its absence to see that the placeholder title is not written
    // back.
    return QJsonDocument::fromJson(R"({
        "id": "rich1",
        "start": {"dateTime": "2026-01-05T09:00:00.000+01:00", "timeZone": "Europe/Berlin"},
        "end": {"dateTime": "2026-01-05T06:30:00-05:00", "timeZone": "America/New_York"},
        "description": "Agenda",
        "location": "Main office",
        "status": "tentative",
        "transparency": "transparent",
        "visibility": "private",
        "colorId": "5",
        "eventType": "default",
        "guestsCanModify": true,
        "guestsCanInviteOthers": false,
        "guestsCanSeeOtherGuests": false,
        "anyoneCanAddSelf": false,
        "organizer": {"email": "boss@example.com", "displayName": "Boss"},
        "attendees": [
            {"email": "boss@example.com", "organizer": true, "responseStatus": "accepted"},
            {"email": "ada@example.com", "self": true, "responseStatus": "declined",
             "comment": "On leave"},
            {"email": "c_188@resource.calendar.google.com", "displayName": "Room 4.1",
             "resource": true, "responseStatus": "accepted"},
            {"email": "bo@example.com", "optional": true, "responseStatus": "tentative",
             "additionalGuests": 1}
        ],
        "reminders": {"useDefault": false,
                      "overrides": [{"method": "email", "minutes": 1440},
                                    {"method": "popup", "minutes": 5}]},
        "extendedProperties": {"private": {"crmId": "4711"}, "shared": {"room": "4.1"}},
        "conferenceData": {"conferenceId": "abc-defg-hij",
                           "conferenceSolution": {"key": {"type": "hangoutsMeet"}}},
        "source": {"url": "https:\/\/example.com\/t\/1", "title": "Ticket"}
    })").object();
}

// Takes the event by value, so the caller's object keeps these members. Without them, comparing an
// event before and after a write shows only differences in content.
QJsonObject withoutBookkeeping(QJsonObject event)
{
    for (const char *key : {"etag", "updated", "sequence"})
        event.remove(QLatin1String(key));
    return event;
}

// The event that the update and delete rows send. Its Google id equals that of the event init()
// stores, and the slash in it must be encoded to stay within one path segment. Tests of creating
// reset the id first where they need an event Google has not seen.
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

// Reads the text as Latin-1, which is enough for the plain ASCII timestamps used here.
Date at(const char *text)
{
    return TestDates::iso(QString::fromLatin1(text));
}

// Which operation a table row runs; each returns the result as a bool or list size.
using Operation = std::function<QCoro::Task<bool>(GoogleCalendarService &, const QString &)>;

// Turns a row's name into a call, so one test body can cover all five operations. Both fetches are
// reduced to "the list is not empty", which is why init() provides a calendar and an event in
// January 2026. Any name not matched above the last return runs a delete, so a misspelled row name
// would not be reported as such.
Operation operation(const QString &name)
{
    // The coroutine lambdas capture nothing, because a coroutine frame does not keep the closure
    // object alive. Their reference parameters must outlive the task; callers ensure this by
    // awaiting it within the same full expression.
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

// Names the request that carries the operation itself. An update may also send a GET to read the
// event first, but it is its PATCH that rows using this fail and count. Names not listed are the
// two fetches, hence GET.
QByteArray methodOf(const QString &name)
{
    if (name == u"createEvent")
        return "POST";
    if (name == u"updateEvent")
        return "PATCH";
    if (name == u"deleteEvent")
        return "DELETE";
    return "GET";
}

} // namespace

// Qt Test runs each private slot as a test, takes the rows for a slot from the slot of the same
// name ending in _data, and calls init() and cleanup() around every row. No row therefore sees
// requests, events or log lines of another.
class tst_GoogleCalendarService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the fake calendar is built on the server, and the service needs the
    // calendar's base URL.
    void init()
    {
        m_lines.clear();
        // Lines are collected in memory, so tests can check what is logged and also what must stay
        // out of the log.
        Console::setSink([this](const QString &line) { m_lines.append(line); });
        m_server = std::make_unique<FakeGoogleServer>();
        m_calendar = std::make_unique<FakeGoogleCalendar>(*m_server);
        m_token = m_calendar->accessToken;
        // The token callback reads m_token at the time of each call, not once at construction.
        // This lets signedOutMakesNoRequest sign out simply by resetting the member.
        m_service = std::make_unique<GoogleCalendarService>(
            [this] { return m_token; }, m_calendar->baseURL());
        m_refreshes = 0;
        m_refreshWorks = false;
        // Counts its calls and answers m_refreshWorks, false unless a row changes it. It leaves
        // m_token alone, so a request repeated after a refresh carries the same token and gets
        // through only because the fake has used up its forced 401 answers.
        m_service->setTokenRefresher([this](QString) -> QCoro::Task<bool> {
            ++m_refreshes;
            co_return m_refreshWorks;
        });
        m_service->setRetryPolicy(quickRetryPolicy());
        // The server-side copy of the event the update and delete rows act on.
        QJsonObject stored = timedEvent(QStringLiteral("Stored"),
            QStringLiteral("2026-01-01T10:00:00Z"), QStringLiteral("2026-01-01T11:00:00Z"));
        // Same id as in sampleEvent(), slash included; otherwise updates and deletes of the sample
        // would find nothing.
        stored.insert(QStringLiteral("id"), QStringLiteral("abc/def"));
        m_calendar->addEvent(holidayCalendar, stored);
        // One calendar is enough to make the fetchCalendars operation return true, as operation()
        // reports an empty list as false.
        m_calendar->calendars
            = {calendarEntry(QStringLiteral("primary-id"), QStringLiteral("Ada"))};
        // Request counts in the tests start here, with nothing from the setup in them.
        m_server->clearRequests();
    }

    void cleanup()
    {
        // Taken down in reverse order of construction, so nothing outlives what it was built on.
        // The sink goes last and must be cleared, since its lambda holds a pointer to this object.
        m_service.reset();
        m_calendar.reset();
        m_server.reset();
        Console::setSink({});
    }

    void calendarListFollowsEveryPage()
    {
        // Removes the entry init() added, so the count below is exactly the five made here.
        m_calendar->calendars.clear();
        for (int i = 0; i < 5; ++i)
            m_calendar->calendars.append(calendarEntry(
                QStringLiteral("cal%1").arg(i), QStringLiteral("Calendar %1").arg(i)));
        // Five calendars in pages of two come as 2, 2 and 1, hence three requests. The fake's page
        // token names the index of the first entry on the page, so the third request asks for
        // "page-4".
        m_calendar->calendarPageSize = 2;

        const QList<Calendar> calendars = awaitTask(m_service->fetchCalendars());

        QCOMPARE(calendars.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(calendars[i].id, QStringLiteral("cal%1").arg(i));
            // Google's id serves as both ids of the calendar, so either can be used to address it.
            QCOMPARE(calendars[i].googleCalendarId, calendars[i].id);
        }
        const auto requests = m_server->requestsTo(QStringLiteral("/calendar/v3/users/me"));
        QCOMPARE(requests.size(), 3);
        // The first request must not name a page: no token has been received yet.
        QVERIFY(!requests[0].query.hasQueryItem(QStringLiteral("pageToken")));
        QCOMPARE(requests[2].query.queryItemValue(QStringLiteral("pageToken")),
            QStringLiteral("page-4"));
        QCOMPARE(requests[0].bearerToken(), m_calendar->accessToken.toUtf8());
    }

    void eventListFollowsEveryPageWithTheFixedQuery()
    {
        // Seven events on January 2 to 8 join the stored one on January 1, which makes eight. In
        // pages of three they come as 3, 3 and 2: three requests, the second asking for "page-3".
        for (int day = 2; day <= 8; ++day)
            m_calendar->addEvent(holidayCalendar,
                timedEvent(QStringLiteral("Day %1").arg(day),
                    QStringLiteral("2026-01-0%1T09:00:00Z").arg(day),
                    QStringLiteral("2026-01-0%1T10:00:00Z").arg(day)));
        m_calendar->eventPageSize = 3;

        // The lower bound has a fraction of 0.75 seconds, while the query below is expected to say
        // 00:00:00Z: bounds are sent in whole seconds, rounded down.
        const QList<CalendarEvent> events = awaitTask(m_service->fetchEvents(
            holidayCalendar, at("2026-01-01T00:00:00.750Z"), at("2026-02-01T00:00:00Z")));

        QCOMPARE(events.size(), 8);
        QCOMPARE(events.first().title, QStringLiteral("Stored"));
        QCOMPARE(events.last().title, QStringLiteral("Day 8"));
        // Each event is stamped with the calendar it was fetched from; the events put into the
        // fake do not carry it.
        for (const CalendarEvent &event : events)
            QCOMPARE(event.calendarId, holidayCalendar);
        const auto requests = m_server->requestsTo(QStringLiteral("/calendar/v3/calendars/"));
        QCOMPARE(requests.size(), 3);
        // The encoded path is compared rather than the decoded one, because decoding would hide
        // whether the '#' was sent as %23.
        QCOMPARE(requests[0].encodedPath,
            QStringLiteral(
                "/calendar/v3/calendars/en.usa%23holiday@group.v.calendar.google.com/events"));
        QCOMPARE(requests[0].headers.value("accept"), QByteArray("application/json"));
        QStringList keys;
        // Items are collected in the order sent, so the comparison fixes the order of the
        // parameters as well as their values. It also shows that the first request has no page
        // token among them.
        for (const auto &item : requests[0].query.queryItems(QUrl::FullyDecoded))
            keys.append(item.first + u'=' + item.second);
        QCOMPARE(keys,
            QStringList({QStringLiteral("timeMin=2026-01-01T00:00:00Z"),
                QStringLiteral("timeMax=2026-02-01T00:00:00Z"), QStringLiteral("singleEvents=true"),
                QStringLiteral("orderBy=startTime"), QStringLiteral("maxResults=2500"),
                QStringLiteral("showDeleted=false")}));
        QCOMPARE(requests[1].query.queryItemValue(QStringLiteral("pageToken")),
            QStringLiteral("page-3"));
        // The calendar id is an address: it stays out of the ordinary line.
        QVERIFY(m_lines.contains(QStringLiteral("✅ Successfully loaded 8 events from a calendar")));
        QVERIFY(m_lines.filter(QStringLiteral("holiday@")).isEmpty());
    }

    void droppedEventsAreNotCounted()
    {
        // The start has a space instead of the 'T' and no offset, so it cannot be read as a point
        // in time. Such an event is left out without failing the whole list: only the stored event
        // remains, and the log counts one, not two.
        QJsonObject broken = timedEvent(QStringLiteral("Broken"),
            QStringLiteral("2026-01-03 09:00"), QStringLiteral("2026-01-03T10:00:00Z"));
        m_calendar->addEvent(holidayCalendar, broken);
        const QList<CalendarEvent> events = awaitTask(m_service->fetchEvents(
            holidayCalendar, at("2026-01-01T00:00:00Z"), at("2026-02-01T00:00:00Z")));
        QCOMPARE(events.size(), 1);
        // The success line has to be the last one logged, and its number is the count of events
        // returned, not of those received.
        QVERIFY(m_lines.last().startsWith(QStringLiteral("✅ Successfully loaded 1 events")));
    }

    void createSendsTheWriteBody()
    {
        CalendarEvent event = sampleEvent();
        // With no Google id on the event, the id in the body can only come from
        // googleEventIdFor(), which derives it from the event itself. That fixed id lets a
        // repeated create be recognised.
        event.googleEventId.reset();
        // Given without the "RRULE:" prefix, which the body below must carry; the service adds it
        // when writing.
        event.recurrenceRule = QStringLiteral("FREQ=WEEKLY;COUNT=3");
        // Kept to show that creating leaves the caller's event as it was: the id sent to Google is
        // not written back into it.
        const CalendarEvent before = event;

        QVERIFY(awaitTask(m_service->createEvent(event, holidayCalendar)));

        QCOMPARE(event, before);
        QCOMPARE(m_calendar->insertCount(), 1);
        const auto request = m_server->requestsTo(QStringLiteral("/calendar/v3/calendars/")).last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        // Compared byte for byte, so the order of members counts as well. Times are sent in UTC
        // with the zone name beside them: 10:00Z stays "10:00:00Z" and is not turned into Berlin's
        // 11:00.
        QCOMPARE(request.body,
            QByteArray(R"({"summary":"Review","start":{"dateTime":"2026-01-01T10:00:00Z",)"
                       R"("timeZone":"Europe/Berlin"},"end":{"dateTime":"2026-01-01T11:00:00Z",)"
                       R"("timeZone":"Europe/Berlin"},"recurrence":["RRULE:FREQ=WEEKLY;COUNT=3"],)"
                       R"("visibility":"default","id":")"
                + GoogleCalendarService::googleEventIdFor(event).toLatin1() + R"("})"));
        QCOMPARE(m_calendar->eventsOf(holidayCalendar).last().value(u"id").toString(),
            GoogleCalendarService::googleEventIdFor(event));
        // The log identifies the event by its own UUID. A title can be private, so the line below
        // checks that it appears nowhere in the captured output.
        QVERIFY(m_lines.contains(QStringLiteral("✅ Successfully created event in Google Calendar: ")
            + uuidText(event.id)));
        QVERIFY(!m_lines.join(u'\n').contains(u"Review"_qs));
    }

    void successfulWrites_data()
    {
        // Lists the status codes that count as success for each write. A create may be answered
        // with either 200 or 201.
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
        // The fake gives 200 and 204 by itself, so only the 201 has to be forced. Its body is an
        // empty object, which shows that a create succeeds on the status and does not need the
        // event in the answer.
        if (status != 200 && status != 204)
            m_calendar->failRequests(methodOf(name), status, "{}");
        QVERIFY(awaitTask(operation(name)(*m_service, holidayCalendar)));
        // For the rows the fake answers itself, the stored data is checked too, so a success that
        // changed nothing would be noticed.
        if (name == u"deleteEvent")
            QVERIFY(m_calendar->eventsOf(holidayCalendar).isEmpty());
        if (name == u"updateEvent")
            QCOMPARE(m_calendar->eventsOf(holidayCalendar).first().value(u"summary").toString(),
                QStringLiteral("Review"));
    }

    // Read and saved without a change, an event comes back exactly as it was, and no write is
    // even sent.
    void anUntouchedEventComesBackIdentical()
    {
        // The fake returns the event as it stored it, including anything it added, and this is the
        // copy to compare with. Bookkeeping members are left in here, since with no write sent
        // they must not move either.
        const QJsonObject before = m_calendar->addEvent(holidayCalendar, richEvent());
        const QList<CalendarEvent> events = awaitTask(m_service->fetchEvents(
            holidayCalendar, at("2026-01-05T00:00:00Z"), at("2026-01-06T00:00:00Z")));
        QCOMPARE(events.size(), 1);
        const CalendarEvent &read = events.first();
        // The reader shows a placeholder for a missing summary. That text must be known as a
        // placeholder when saving, or this update would give the event a real title.
        QCOMPARE(read.title, QStringLiteral("(No Title)"));
        QCOMPARE(read.startTime, at("2026-01-05T08:00:00Z"));
        QCOMPARE(read.endTime, at("2026-01-05T11:30:00Z"));

        // An update with nothing to change still reports success, although the counts below show
        // that no write reached the server.
        QVERIFY(awaitTask(m_service->updateEvent(read, holidayCalendar)));

        QCOMPARE(*m_calendar->event(holidayCalendar, QStringLiteral("rich1")), before);
        QCOMPARE(m_calendar->requestCount("PATCH"), 0);
        QCOMPARE(m_calendar->requestCount("PUT"), 0);
    }

    // An edit sends only what it changed: everything else of the event stays as Google had it,
    // the missing title included.
    void anEditKeepsWhatItDoesNotEdit_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("changed"); // members of the stored event that differ
        // The names in each list must be in alphabetical order, because the test sorts what it
        // finds before comparing. That is why "end" stands before "start".
        QTest::newRow("moved an hour") << "move" << QStringList {"end", "start"};
        QTest::newRow("renamed") << "title" << QStringList {"summary"};
        QTest::newRow("guest added") << "guest" << QStringList {"attendees"};
        QTest::newRow("marked as a task block") << "block" << QStringList {"extendedProperties"};
        // The Windows name is the zone the event has: only the start moved, so only it is sent.
        QTest::newRow("zone given as a Windows name") << "zone" << QStringList {"start"};
    }

    // Each row reads the rich event through the service, applies one edit, saves it and then
    // compares the stored event member by member with the copy taken before. The row names the
    // only top-level members allowed to differ.
    void anEditKeepsWhatItDoesNotEdit()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, changed);
        const QJsonObject before = withoutBookkeeping(m_calendar->addEvent(holidayCalendar, richEvent()));
        CalendarEvent event = awaitTask(m_service->fetchEvents(holidayCalendar,
            at("2026-01-05T00:00:00Z"), at("2026-01-06T00:00:00Z"))).first();
        // Used by the task block row only; it is made here so that the checks after the update can
        // compare with the same id.
        const QUuid list = QUuid::createUuid();
        if (edit == u"move") {
            event.startTime = event.startTime.addingTimeInterval(3600);
            event.endTime = event.endTime.addingTimeInterval(3600);
        } else if (edit == u"title") {
            event.title = QStringLiteral("Focus");
        } else if (edit == u"guest") {
            EventAttendee guest;
            guest.email = QStringLiteral("new@example.com");
            guest.displayName = QStringLiteral("New");
            event.attendees.append(guest);
        } else if (edit == u"block") {
            event.markAsTaskBlock(list);
        } else if (edit == u"zone") {
            // "W. Europe Standard Time" stands for Europe/Berlin, so the zone as such is
            // unchanged. The start moves from 08:00Z to 08:30Z, still well before the end at
            // 11:30Z, which therefore need not be sent.
            event.timeZone = QStringLiteral("W. Europe Standard Time");
            event.startTime = event.startTime.addingTimeInterval(1800);
        }

        QVERIFY(awaitTask(m_service->updateEvent(event, holidayCalendar)));

        const QJsonObject after
            = withoutBookkeeping(*m_calendar->event(holidayCalendar, QStringLiteral("rich1")));
        QStringList differing;
        // Goes through the keys of both versions, so a member that was added or removed counts as
        // well as a changed one. A key missing on one side reads as undefined, which differs from
        // any value present on the other. The contains() check keeps a key found in both lists
        // from being named twice.
        for (const QString &key : before.keys() + after.keys()) {
            if (before.value(key) != after.value(key) && !differing.contains(key))
                differing.append(key);
        }
        // Keys found only in the newer version come after all those of the older one, so the
        // collected order is not alphabetical yet.
        differing.sort();
        QCOMPARE(differing, changed);
        // The untitled event may gain a summary only when the title was edited; any other row
        // finding one means the placeholder title was saved.
        QVERIFY(!after.contains(u"summary") || edit == u"title");
        const QJsonObject start = after.value(u"start").toObject();
        const QJsonObject end = after.value(u"end").toObject();
        if (edit == u"move") {
            // One hour after 08:00Z. The start was stored with an offset of +01:00 and comes back
            // written in UTC; the zone member beside it keeps it a Berlin time.
            QCOMPARE(start.value(u"dateTime").toString(), QStringLiteral("2026-01-05T09:00:00Z"));
            QCOMPARE(start.value(u"timeZone").toString(), QStringLiteral("Europe/Berlin"));
            // The end keeps its own zone.
            QCOMPARE(end.value(u"timeZone").toString(), QStringLiteral("America/New_York"));
        }
        // The Windows name must have been translated on the way out, as the stored zone is still
        // the IANA name.
        if (edit == u"zone")
            QCOMPARE(start.value(u"timeZone").toString(), QStringLiteral("Europe/Berlin"));
        if (edit == u"guest") {
            const QJsonArray guests = after.value(u"attendees").toArray();
            // Four guests were there before, the room among them, and one was appended.
            QCOMPARE(guests.size(), 5);
            // Everyone's answer and the room are as they were; the newcomer is added.
            for (int i = 0; i < 4; ++i)
                QCOMPARE(guests[i], before.value(u"attendees").toArray()[i]);
            QCOMPARE(guests[4].toObject().value(u"email").toString(), QStringLiteral("new@example.com"));
        }
        if (edit == u"block") {
            const QJsonObject own = after.value(u"extendedProperties").toObject().value(u"private").toObject();
            // The other program's entry sits in the same private map as the task block's entries,
            // so writing the block must add to that map and not replace it.
            QCOMPARE(own.value(u"crmId").toString(), QStringLiteral("4711"));
            QCOMPARE(own.value(u"isTaskBlock").toString(), QStringLiteral("true"));
            // The list id is stored without braces and in capitals, whereas QUuid writes lower
            // case; hence the conversion before comparing.
            QCOMPARE(own.value(u"taskListId").toString(), list.toString(QUuid::WithoutBraces).toUpper());
            QCOMPARE(after.value(u"extendedProperties").toObject().value(u"shared"),
                before.value(u"extendedProperties").toObject().value(u"shared"));
            // Read back, the block is a block of the same list.
            const CalendarEvent reread = awaitTask(m_service->fetchEvents(holidayCalendar,
                at("2026-01-05T00:00:00Z"), at("2026-01-06T00:00:00Z"))).first();
            QVERIFY(reread.isTaskBlock());
            QCOMPARE(reread.taskListId(), list);
        }
        // Nothing was replaced wholesale.
        QCOMPARE(m_calendar->requestCount("PUT"), 0);
    }

    // What a whole-resource PUT of the write body would do to the same event: the fake is as
    // unforgiving as Google, so this is what the update above must not do.
    void aReplacingWriteLosesWhatItLeavesOut()
    {
        m_calendar->addEvent(holidayCalendar, richEvent());
        const CalendarEvent event = awaitTask(m_service->fetchEvents(holidayCalendar,
            at("2026-01-05T00:00:00Z"), at("2026-01-06T00:00:00Z"))).first();
        // The request is built by hand because the service's own updates go out as PATCH. Only the
        // path encoding and the write body are taken from the program's code.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_calendar->baseURL() + QStringLiteral("/calendars/")
            + QString::fromLatin1(GoogleCalendarService::encodedPathSegment(holidayCalendar))
            + QStringLiteral("/events/rich1")));
        request.setRawHeader("Authorization", "Bearer " + m_calendar->accessToken.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply
            = network.put(request, JSONEncoder().encode(GoogleEventCreate::from(event)));
        // The spy is connected before control returns to the event loop, where the reply's signals
        // come from, so the end of the request cannot be missed. The wait gives up after five
        // seconds.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        // The replacement is accepted with a plain 200, so the losses checked below come without
        // any error to warn the caller.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
        const QJsonObject after = *m_calendar->event(holidayCalendar, QStringLiteral("rich1"));
        // The event had no summary to lose; this checks that the write body does not carry the
        // placeholder title either. The members after it were there before the PUT and are gone
        // now.
        QVERIFY(!after.contains(u"summary"));
        QVERIFY(!after.contains(u"transparency"));
        QVERIFY(!after.contains(u"extendedProperties"));
        QVERIFY(!after.contains(u"conferenceData"));
        // The event's own reminders are part of what this program writes, so even a PUT keeps them.
        QCOMPARE(after.value(u"reminders").toObject().value(u"useDefault"), QJsonValue(false));
        // The write body names the guests but not their answers, so after a replacement each guest
        // looks as if they had never replied.
        for (const QJsonValue &guest : after.value(u"attendees").toArray())
            QVERIFY(!guest.toObject().contains(u"responseStatus"));
    }

    // Someone else changed the event between the read and the write: the etag no longer
    // matches, so the event is read again and the edit applied to what is there now; and once
    // more when it changes again between that read and the write.
    void aConcurrentChangeIsReadAgain()
    {
        m_calendar->addEvent(holidayCalendar, richEvent());
        CalendarEvent event = awaitTask(m_service->fetchEvents(holidayCalendar,
            at("2026-01-05T00:00:00Z"), at("2026-01-06T00:00:00Z"))).first();
        event.title = QStringLiteral("Focus");
        // Makes the etag held by the caller's copy out of date, so the first PATCH is refused.
        m_calendar->changeEvent(holidayCalendar, QStringLiteral("rich1"),
            QJsonObject {{QStringLiteral("location"), QStringLiteral("Annex")}});
        // Strikes right after the GET that follows, so the etag just read is stale again and the
        // second PATCH is refused too. Only the third PATCH meets an unchanged event, which gives
        // the five requests expected below.
        m_calendar->changeAfterNextRead(holidayCalendar, QStringLiteral("rich1"),
            QJsonObject {{QStringLiteral("description"), QStringLiteral("New agenda")}});
        // The read above would otherwise stand at the front of the list of methods.
        m_server->clearRequests();

        QVERIFY(awaitTask(m_service->updateEvent(event, holidayCalendar)));

        QStringList methods;
        for (const auto &request : m_server->requestsTo(QStringLiteral("/calendar/v3/")))
            methods.append(QString::fromLatin1(request.method));
        QCOMPARE(methods, (QStringList {"PATCH", "GET", "PATCH", "GET", "PATCH"}));
        const QJsonObject after = *m_calendar->event(holidayCalendar, QStringLiteral("rich1"));
        // All three changes must survive: the caller's title and both changes made elsewhere.
        QCOMPARE(after.value(u"summary").toString(), QStringLiteral("Focus"));
        QCOMPARE(after.value(u"location").toString(), QStringLiteral("Annex"));
        QCOMPARE(after.value(u"description").toString(), QStringLiteral("New agenda"));
        // The first write names the etag of the copy the edit started from, each later one the
        // etag of the read before it; every write carries the title alone.
        const auto requests = m_server->requestsTo(QStringLiteral("/calendar/v3/"));
        QCOMPARE(requests[0].headers.value("if-match"), event.etag->toUtf8());
        for (const int write : {0, 2, 4}) {
            QVERIFY(!requests[write].headers.value("if-match").isEmpty());
            // The body stays the same across the retries because the edit is worked out against
            // the copy the user started from. Compared with the newly read event, the old location
            // and description would look like edits and be written back.
            QCOMPARE(requests[write].body, QByteArray(R"({"summary":"Focus"})"));
        }
    }

    // Once the session that read a copy ended, an edit of it starts from Google's copy, read
    // again, not from what the last session saw.
    void anEditAfterTheSessionEndedReadsTheEventAgain()
    {
        m_calendar->addEvent(holidayCalendar, richEvent());
        CalendarEvent event = awaitTask(m_service->fetchEvents(holidayCalendar,
            at("2026-01-05T00:00:00Z"), at("2026-01-06T00:00:00Z"))).first();
        event.title = QStringLiteral("Focus");
        // Drops what the service remembers of events it has read. With nothing left to compare the
        // edit with, the update must fetch the event first, so the requests are GET and PATCH,
        // where a remembered event is patched directly.
        m_service->forgetSeenEvents();
        m_server->clearRequests();

        QVERIFY(awaitTask(m_service->updateEvent(event, holidayCalendar)));

        QStringList methods;
        for (const auto &request : m_server->requestsTo(QStringLiteral("/calendar/v3/")))
            methods.append(QString::fromLatin1(request.method));
        QCOMPARE(methods, (QStringList {"GET", "PATCH"}));
        // The title was changed before the service forgot the event, and the edit still has to
        // arrive.
        QCOMPARE(m_calendar->event(holidayCalendar, QStringLiteral("rich1"))->value(u"summary").toString(),
            QStringLiteral("Focus"));
    }

    // An edit and its undo from copies older than Google's: only the members the user changed
    // are written, whether the newer version was read in between or not.
    void anEditFromAnOlderCopyKeepsNewerChanges_data()
    {
        // Reading again shows the service a newer version than the one the edit starts from. Both
        // rows must end alike, so the edit may not be compared simply with the version read last.
        QTest::addColumn<bool>("reload");
        QTest::newRow("not read again") << false;
        QTest::newRow("read again before the edit") << true;
    }

    void anEditFromAnOlderCopyKeepsNewerChanges()
    {
        QFETCH(bool, reload);
        m_calendar->addEvent(holidayCalendar, richEvent());
        const auto read = [&] {
            return awaitTask(m_service->fetchEvents(holidayCalendar, at("2026-01-05T00:00:00Z"),
                                 at("2026-01-06T00:00:00Z")))
                .first();
        };
        // Kept unchanged as the state the undo goes back to.
        const CalendarEvent first = read();
        m_calendar->changeEvent(holidayCalendar, QStringLiteral("rich1"),
            QJsonObject {{QStringLiteral("location"), QStringLiteral("Annex")},
                {QStringLiteral("description"), QStringLiteral("Phone agenda")}});
        // The comparison itself does the second read; its result is not used for the edit, which
        // still starts from the first copy.
        if (reload)
            QCOMPARE(read().location, QStringLiteral("Annex"));

        // This copy still holds the old location and description. Sending them along with the
        // title would undo the changes made elsewhere.
        CalendarEvent edited = first;
        edited.title = QStringLiteral("Focus");
        QVERIFY(awaitTask(m_service->updateEvent(edited, holidayCalendar)));
        QJsonObject now = *m_calendar->event(holidayCalendar, QStringLiteral("rich1"));
        QCOMPARE(now.value(u"summary").toString(), QStringLiteral("Focus"));
        QCOMPARE(now.value(u"location").toString(), QStringLiteral("Annex"));
        QCOMPARE(now.value(u"description").toString(), QStringLiteral("Phone agenda"));

        // The undo writes the first copy back from the edited one: the title goes back, the
        // other device's members stay.
        QVERIFY(awaitTask(m_service->updateEvent(first, holidayCalendar, edited)));
        now = *m_calendar->event(holidayCalendar, QStringLiteral("rich1"));
        // The event had no title to begin with, so undoing the edit must remove the summary, not
        // save the placeholder the first copy shows.
        QVERIFY(!now.contains(u"summary"));
        QCOMPARE(now.value(u"location").toString(), QStringLiteral("Annex"));
        QCOMPARE(now.value(u"description").toString(), QStringLiteral("Phone agenda"));
    }

    // Google merges the times of a PATCH member by member and refuses a day and a time at
    // once: each switch clears the member it no longer uses.
    void switchingBetweenTimedAndAllDay()
    {
        m_calendar->addEvent(holidayCalendar, richEvent());
        // The window runs from January 4 to 7, wider than the event's day, because an all-day
        // event begins at local midnight and that may fall on the day before or after in UTC.
        const auto read = [&] {
            return awaitTask(m_service->fetchEvents(holidayCalendar, at("2026-01-04T00:00:00Z"),
                                 at("2026-01-07T00:00:00Z")))
                .first();
        };
        CalendarEvent allDay = read();
        const QDate day(2026, 1, 5);
        allDay.isAllDay = true;
        // All-day events hold local midnights, and the end is exclusive: one day on January 5 ends
        // at midnight of January 6. The dates sent are therefore 2026-01-05 and 2026-01-06.
        allDay.startTime = Date::fromDateTime(day.startOfDay(Qt::LocalTime));
        allDay.endTime = Date::fromDateTime(day.addDays(1).startOfDay(Qt::LocalTime));
        QVERIFY(awaitTask(m_service->updateEvent(allDay, holidayCalendar)));
        QJsonObject now = *m_calendar->event(holidayCalendar, QStringLiteral("rich1"));
        // Comparing the whole object shows that dateTime and timeZone are gone, not merely that a
        // date was added.
        QCOMPARE(now.value(u"start").toObject(), QJsonObject({{"date", "2026-01-05"}}));
        QCOMPARE(now.value(u"end").toObject(), QJsonObject({{"date", "2026-01-06"}}));
        QVERIFY(read().isAllDay);

        CalendarEvent timed = read();
        timed.isAllDay = false;
        timed.startTime = at("2026-01-05T08:00:00Z");
        timed.endTime = at("2026-01-05T09:00:00Z");
        QVERIFY(awaitTask(m_service->updateEvent(timed, holidayCalendar)));
        now = *m_calendar->event(holidayCalendar, QStringLiteral("rich1"));
        QCOMPARE(now.value(u"start").toObject().value(u"dateTime").toString(),
            QStringLiteral("2026-01-05T08:00:00Z"));
        // The same check in the other direction: a date left beside the dateTime would make the
        // two contradict each other.
        QVERIFY(!now.value(u"start").toObject().contains(u"date"));
        QVERIFY(!now.value(u"end").toObject().contains(u"date"));
        QVERIFY(!read().isAllDay);
    }

    // A create sent again after its answer was lost, or after its connection closed, finds
    // its event made (the id is the event's own) and leaves one copy at Google.
    void aCreateWhoseAnswerIsLostIsMadeOnce_data()
    {
        // Both rows have the fake store the event first and fail afterwards, so Google's state and
        // what the client believes have drifted apart.
        QTest::addColumn<FakeGoogleCalendar::LostAnswer>("how");
        QTest::newRow("503 after storing") << FakeGoogleCalendar::LostAnswer::serviceUnavailable;
        QTest::newRow("connection closed after storing")
            << FakeGoogleCalendar::LostAnswer::connectionClosed;
    }

    void aCreateWhoseAnswerIsLostIsMadeOnce()
    {
        QFETCH(FakeGoogleCalendar::LostAnswer, how);
        CalendarEvent event = sampleEvent();
        // Without a Google id the event is created under the id derived from it, which is the same
        // on each attempt.
        event.googleEventId.reset();
        m_calendar->loseAnswers("POST", how);
        // Whether the first attempt fails or is repeated on the way, a later attempt still
        // finds one event.
        bool first = false;
        // The outcome of the first attempt is left open on purpose: the service may repeat the
        // request itself and succeed, or it may throw. What counts is that the two creates after
        // it succeed.
        try {
            first = awaitTask(m_service->createEvent(event, holidayCalendar));
        } catch (const std::exception &) {
        }
        QVERIFY(awaitTask(m_service->createEvent(event, holidayCalendar)));
        QVERIFY(awaitTask(m_service->createEvent(event, holidayCalendar)));
        Q_UNUSED(first);
        const QString id = GoogleCalendarService::googleEventIdFor(event);
        const auto copies = [&] {
            return std::count_if(m_calendar->eventsOf(holidayCalendar).cbegin(),
                m_calendar->eventsOf(holidayCalendar).cend(),
                [&](const QJsonObject &stored) { return stored.value(u"id").toString() == id; });
        };
        // Both numbers are needed: the first shows there is no duplicate in the calendar, the
        // second that the fake took in one event only, however many POST requests reached it.
        QCOMPARE(copies(), 1);
        QCOMPARE(m_calendar->insertCount(), 1);

        // An id whose event was deleted since is not taken for a success.
        CalendarEvent made = event;
        // Deleting needs a Google id, so a copy is given the derived one. The original stays
        // without it and is created again under that same id, now belonging to a deleted event;
        // this must be an error, since reporting success would leave the user with no event.
        made.googleEventId = id;
        QVERIFY(awaitTask(m_service->deleteEvent(made, holidayCalendar)));
        QVERIFY_THROWS_EXCEPTION(CalendarError, awaitTask(m_service->createEvent(event, holidayCalendar)));
        QCOMPARE(copies(), 0);
    }

    // The rule of a series is its RRULE line, whatever comes first; a new rule replaces that
    // line and keeps the removed and added dates.
    void recurrenceLines()
    {
        QJsonObject series = timedEvent(QStringLiteral("Weekly"),
            QStringLiteral("2026-01-05T09:00:00Z"), QStringLiteral("2026-01-05T10:00:00Z"));
        series.insert(QStringLiteral("id"), QStringLiteral("series1"));
        // The RRULE stands second, so a reader that took the first line would return the excluded
        // date instead.
        series.insert(QStringLiteral("recurrence"),
            QJsonArray {"EXDATE;TZID=Europe/Berlin:20260112T100000", "RRULE:FREQ=WEEKLY;COUNT=5",
                "RDATE;TZID=Europe/Berlin:20260301T100000"});
        m_calendar->addEvent(holidayCalendar, series);
        CalendarEvent event = awaitTask(m_service->fetchEvents(holidayCalendar,
            at("2026-01-05T00:00:00Z"), at("2026-01-06T00:00:00Z"))).first();
        QCOMPARE(event.recurrenceRule, QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=5"));

        // The rule was read with its "RRULE:" prefix and is now set without it. Writing adds the
        // prefix only where it is missing, as the saved line shows.
        event.recurrenceRule = QStringLiteral("FREQ=WEEKLY;COUNT=8");
        QVERIFY(awaitTask(m_service->updateEvent(event, holidayCalendar)));
        const QJsonArray lines
            = m_calendar->event(holidayCalendar, QStringLiteral("series1"))->value(u"recurrence").toArray();
        // The new rule is put first and the other two lines follow in their former order, so the
        // excluded and the added date still apply to the longer series.
        QCOMPARE(lines, (QJsonArray {"RRULE:FREQ=WEEKLY;COUNT=8",
                            "EXDATE;TZID=Europe/Berlin:20260112T100000",
                            "RDATE;TZID=Europe/Berlin:20260301T100000"}));
    }

    // Optional members missing, as Google's description allows: a calendar without time zone
    // or summary, a page without items, a cancelled instance carrying only its id.
    void sparseAnswersAreRead()
    {
        m_calendar->calendars = {
            QJsonObject {{"id", "sparse"}},
            QJsonObject {{"id", "shared@example.com"}, {"summary", "Team"},
                {"summaryOverride", "My team"}, {"backgroundColor", "#9fe1e7"},
                {"accessRole", "writer"}, {"timeZone", "Europe/Berlin"}},
        };
        const QList<Calendar> calendars = awaitTask(m_service->fetchCalendars());
        QCOMPARE(calendars.size(), 2);
        // With no summary the id serves as the name, the zone falls back to some non-empty value,
        // and a missing access role is taken as reader, so no right to write is assumed.
        QCOMPARE(calendars[0].name, QStringLiteral("sparse"));
        QVERIFY(!calendars[0].timeZone.isEmpty());
        QCOMPARE(calendars[0].accessRole, CalendarAccessRole::reader);
        // The user's own name for a shared calendar goes before the name its owner gave it.
        QCOMPARE(calendars[1].name, QStringLiteral("My team"));
        QCOMPARE(calendars[1].accessRole, CalendarAccessRole::writer);

        // No event was added to this calendar; an answer without items is an empty list, not an
        // error.
        QVERIFY(awaitTask(m_service->fetchEvents(QStringLiteral("sparse"),
            at("2026-01-01T00:00:00Z"), at("2026-02-01T00:00:00Z"))).isEmpty());

        // A cancelled instance has no start or end. It must be passed over without spoiling the
        // page, so one event of the two is returned.
        m_calendar->addEvent(QStringLiteral("shared@example.com"),
            QJsonObject {{"id", "series_20260106"}, {"status", "cancelled"}});
        m_calendar->addEvent(QStringLiteral("shared@example.com"),
            timedEvent(QStringLiteral("Stand-up"), QStringLiteral("2026-01-07T09:00:00.125Z"),
                QStringLiteral("2026-01-07T09:15:00Z")));
        const QList<CalendarEvent> events = awaitTask(m_service->fetchEvents(
            QStringLiteral("shared@example.com"), at("2026-01-01T00:00:00Z"), at("2026-02-01T00:00:00Z")));
        QCOMPARE(events.size(), 1);
        // Fractions of a second are kept on reading. An eighth of a second has an exact binary
        // form, so comparing for equality is sound.
        QCOMPARE(events[0].startTime, at("2026-01-07T09:00:00Z").addingTimeInterval(0.125));
        // No colour of its own: the calendar's, and an edit writes none back.
        QCOMPARE(events[0].color, QStringLiteral("#9fe1e7"));
        CalendarEvent renamed = events[0];
        renamed.title = QStringLiteral("Daily");
        QVERIFY(awaitTask(m_service->updateEvent(renamed, QStringLiteral("shared@example.com"))));
        const QByteArray patch = m_server->requestsTo(QStringLiteral("/calendar/v3/")).last().body;
        QCOMPARE(patch, QByteArray(R"({"summary":"Daily"})"));
    }

    // An event without a colour of its own shows its calendar's; that colour is no colour of
    // the event's: a colour picked for it is sent even where it writes the same id the
    // calendar's colour would, and the event restored after its deletion gets none.
    void theCalendarsColourIsNotTheEvents_data()
    {
        QTest::addColumn<QString>("write");
        // An empty string also matches a missing member, because toString() of an undefined value
        // gives an empty string.
        QTest::addColumn<QString>("colorId"); // what Google holds afterwards; empty: none
        QTest::newRow("given the blueberry colour") << "recolour" << "9";
        QTest::newRow("restored after its deletion") << "restore" << "";
    }

    void theCalendarsColourIsNotTheEvents()
    {
        QFETCH(QString, write);
        QFETCH(QString, colorId);
        const QString team = QStringLiteral("shared@example.com");
        m_calendar->calendars = {QJsonObject {{"id", team}, {"summary", "Team"},
            {"backgroundColor", "#9fe1e7"}, {"accessRole", "writer"}, {"timeZone", "UTC"}}};
        // Has to come before the events are read: fetching events does not ask for the calendar's
        // colour, so without this call the event could not show it.
        QCOMPARE(awaitTask(m_service->fetchCalendars()).size(), 1);
        QJsonObject plain = timedEvent(QStringLiteral("Stand-up"),
            QStringLiteral("2026-01-07T09:00:00Z"), QStringLiteral("2026-01-07T09:15:00Z"));
        plain.insert(QStringLiteral("id"), QStringLiteral("plain1"));
        m_calendar->addEvent(team, plain);
        CalendarEvent event = awaitTask(m_service->fetchEvents(
            team, at("2026-01-01T00:00:00Z"), at("2026-02-01T00:00:00Z"))).first();
        QCOMPARE(event.color, QStringLiteral("#9fe1e7"));

        if (write == u"recolour") {
            // Comparing colour ids alone would find no difference from the calendar's colour and
            // send nothing. The change has to be recognised from the colour itself, and it reaches
            // Google as id 9.
            event.color = QStringLiteral("#78B9E6");
            QVERIFY(awaitTask(m_service->updateEvent(event, team)));
        } else {
            // The event being restored still carries the calendar's colour as its own colour
            // value. Creating it must leave that out, or the event would keep this colour even if
            // the calendar's were changed later.
            QVERIFY(awaitTask(m_service->deleteEvent(event, team)));
            QVERIFY(awaitTask(m_service->createEvent(event, team)));
        }

        const QList<QJsonObject> held = m_calendar->eventsOf(team);
        // Exactly one event is held in either case: the updated one, or the restored one in place
        // of the deleted.
        QCOMPARE(held.size(), 1);
        QCOMPARE(held.first().value(u"colorId").toString(), colorId);
    }

    // Whatever the event or the system says, Google is sent an IANA zone name.
    void theZoneSentIsAnIANAName_data()
    {
        QTest::addColumn<std::optional<QString>>("zone");
        // An empty value stands for the system's zone, which differs between machines and is
        // therefore looked up when the row runs.
        QTest::addColumn<QString>("sent");
        QTest::newRow("IANA") << std::optional<QString>(u"Asia/Tokyo"_qs) << "Asia/Tokyo";
        QTest::newRow("Windows") << std::optional<QString>(u"Tokyo Standard Time"_qs) << "Asia/Tokyo";
        // An abbreviation or a POSIX rule cannot be traced back to one IANA zone, so these rows,
        // like the one with no zone, expect the system's zone.
        QTest::newRow("abbreviation") << std::optional<QString>(u"CEST"_qs) << QString();
        QTest::newRow("POSIX rule") << std::optional<QString>(u"CET-1CEST,M3.5.0,M10.5.0/3"_qs) << QString();
        QTest::newRow("none") << std::optional<QString>() << QString();
    }

    void theZoneSentIsAnIANAName()
    {
        QFETCH(std::optional<QString>, zone);
        QFETCH(QString, sent);
        CalendarEvent event = sampleEvent();
        event.googleEventId.reset();
        event.timeZone = zone;
        // The fake refuses what Google refuses: abbreviations, POSIX rules, "localtime".
        QVERIFY(awaitTask(m_service->createEvent(event, holidayCalendar)));
        const QJsonObject body = QJsonDocument::fromJson(
            m_server->requestsTo(QStringLiteral("/calendar/v3/")).last().body).object();
        const QString name = body.value(u"start").toObject().value(u"timeZone").toString();
        // In the fallback rows this compares with the program's own function, so a wrong name
        // there would pass unnoticed. The next line closes that gap by checking the form: an IANA
        // name here is either "UTC" or has a slash, such as "Asia/Tokyo".
        QCOMPARE(name, sent.isEmpty() ? googleTimeZoneName() : sent);
        QVERIFY(name == u"UTC" || name.contains(u'/'));
    }

    void idsTravelAsOnePathSegment_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        // The '#' becomes %23 and the slash %2F. Sent raw, the slash would split the id into two
        // segments and address something else.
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
        // The sample event must exist in this calendar too, since updates and deletes here do not
        // act on the calendar that init() filled.
        m_calendar->addEvent(QStringLiteral("a#b/c"), stored);
        m_server->clearRequests();

        QVERIFY(awaitTask(operation(name)(*m_service, QStringLiteral("a#b/c"))));

        // An update reads the stored event before it sends the change.
        const auto requests = m_server->requestsTo(QStringLiteral("/calendar/v3/"));
        // The service has not read this event before, so the update has nothing to compare with
        // and sends a GET first. Both requests must use the same encoded path.
        QCOMPARE(requests.size(), name == u"updateEvent" ? 2 : 1);
        for (const auto &request : requests) {
            QCOMPARE(request.encodedPath, path);
            // The decoded capture shows that the server gets the id back whole, not cut at the '#'
            // or the slash.
            QCOMPARE(request.captures.value(0), QStringLiteral("a#b/c"));
        }
    }

    // Every answer of Google that is not a plain success, for every operation: what the caller
    // gets, and how often the failing request was sent (retries) and the token refreshed.
    void googleAnswers_data()
    {
        QTest::addColumn<QString>("name");
        // For an update this chooses the step that fails: GET for reading the event, PATCH for
        // saving the change.
        QTest::addColumn<QByteArray>("method"); // of the request that is answered so
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // How many matching requests get this answer before the fake returns to normal. The rows
        // with 9 never see that happen, because the service gives up after five.
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("refreshWorks");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<bool>("signInRequired");
        QTest::addColumn<QString>("description");
        // Counts requests of the row's method only, so the GET before an update's PATCH is not
        // included.
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("refreshes");

        // Builds an error body in Google's form; a row that gives no reason passes an empty one.
        const auto body = [](int status, const char *message, const char *reason = "") {
            return FakeGoogleCalendar::errorBody(
                status, QString::fromUtf8(message), QString::fromUtf8(reason));
        };
        // The prefix tells the user whether reading or saving failed. It follows the operation,
        // not the HTTP method: an update that fails on its GET still reports a failed save.
        const QString save = QStringLiteral("Failed to save calendar data: ");
        const QString read = QStringLiteral("Failed to read calendar data: ");
        const QString signIn = CalendarError::googleSignInRequired().errorDescription();
        const QByteArray invalid = body(401, "Invalid Credentials");
        const QByteArray rate = body(403, "Rate Limit Exceeded", "rateLimitExceeded");
        const QByteArray userRate = body(403, "User Rate Limit Exceeded", "userRateLimitExceeded");
        const QByteArray quota = body(429, "Quota exceeded for quota metric 'Queries'");
        const QByteArray forbidden = body(403, "You need to have writer access to this calendar.", "requiredAccessLevel");

        // Messages from the body, for reading and saving alike.
        QTest::newRow("create 400 message") << "createEvent" << QByteArray("POST") << 400
            << body(400, "Invalid time zone definition for start time.") << 1 << false << false << false
            << save + "Bad request: Invalid time zone definition for start time." << 1 << 0;
        // With nothing in the body to quote, the status alone chooses the text. The next rows do
        // the same for a 403 whose message is a number and a 500 whose body is not JSON.
        QTest::newRow("create 400 empty") << "createEvent" << QByteArray("POST") << 400 << QByteArray()
            << 1 << false << false << false << save + "Invalid event data" << 1 << 0;
        QTest::newRow("create 403 message") << "createEvent" << QByteArray("POST") << 403 << forbidden
            << 1 << false << false << false
            << save + "You need to have writer access to this calendar." << 1 << 0;
        QTest::newRow("create 403 other shape") << "createEvent" << QByteArray("POST") << 403
            << QByteArray(R"({"error":{"message":7}})") << 1 << false << false << false
            << save + "Insufficient permissions to access calendar" << 1 << 0;
        // A create carries its own id, so it is repeated like a read.
        QTest::newRow("create 500 no JSON for good") << "createEvent" << QByteArray("POST") << 500
            << QByteArray("<html>oops</html>") << 9 << false << false << false
            << save + "Google Calendar API error (HTTP 500)" << 5 << 0;
        // Fails the read that comes before the write. A 404 is not repeated, so a single GET is
        // sent.
        QTest::newRow("update 404 on reading") << "updateEvent" << QByteArray("GET") << 404
            << body(404, "Not Found") << 1 << false << false << false
            << save + "Google Calendar API error: Not Found" << 1 << 0;
        QTest::newRow("update 400 on saving") << "updateEvent" << QByteArray("PATCH") << 400
            << body(400, "The specified time range is empty.", "timeRangeEmpty") << 1 << false
            << false << false << save + "Bad request: The specified time range is empty." << 1 << 0;
        QTest::newRow("delete 404") << "deleteEvent" << QByteArray("DELETE") << 404
            << body(404, "Not Found") << 1 << false << false << false
            << save + "Google Calendar API error: Not Found" << 1 << 0;
        QTest::newRow("fetchEvents 503 for good") << "fetchEvents" << QByteArray("GET") << 503
            << body(503, "The service is currently unavailable.") << 9 << false << false << false
            << read + "Google Calendar API error: The service is currently unavailable." << 5 << 0;
        // A 403 is not repeated merely for speaking of limits: this reason is not among the
        // rate-limit ones, so the request goes out once.
        QTest::newRow("fetchCalendars 403") << "fetchCalendars" << QByteArray("GET") << 403
            << body(403, "Calendar usage limits exceeded.", "quotaExceeded") << 1 << false << false
            << false << read + "Calendar usage limits exceeded." << 1 << 0;
        QTest::newRow("fetchCalendars 502 empty for good") << "fetchCalendars" << QByteArray("GET")
            << 502 << QByteArray() << 9 << false << false << false
            << read + "Google Calendar API error (HTTP 502)" << 5 << 0;
        // Here "error" is a string and the readable text stands beside it in error_description,
        // which is used for the message.
        QTest::newRow("fetchCalendars OAuth-style body") << "fetchCalendars" << QByteArray("GET")
            << 400 << QByteArray(R"({"error":"invalid_request","error_description":"Bad page."})")
            << 1 << false << false << false << read + "Bad request: Bad page." << 1 << 0;

        // 410 on a delete: already gone, which is what was asked.
        QTest::newRow("delete 410") << "deleteEvent" << QByteArray("DELETE") << 410
            << body(410, "Resource has been deleted") << 1 << false << true << false << QString()
            << 1 << 0;

        // 401: one refresh, then the request again; a sign-in only when that did not help.
        for (const char *name : {"createEvent", "updateEvent", "deleteEvent", "fetchEvents", "fetchCalendars"}) {
            // For an update this is PATCH, so the 401 hits the write and not the read before it.
            const QByteArray method = methodOf(QString::fromLatin1(name));
            // One 401, one refresh, and the second request goes through: two sent, one refresh.
            QTest::addRow("%s 401, refreshed", name) << name << method << 401 << invalid << 1
                << true << true << false << QString() << 2 << 1;
            // When the refresh fails there is no point in sending the request again, so it goes
            // out once and the user is asked to sign in.
            QTest::addRow("%s 401, refresh fails", name) << name << method << 401 << invalid << 1
                << false << false << true << signIn << 1 << 1;
            // The refresh works but the repeated request gets a 401 as well. It must not refresh a
            // second time, or a rejected token would send the service round in circles.
            QTest::addRow("%s 401 twice", name) << name << method << 401 << invalid << 2 << true
                << false << true << signIn << 2 << 1;
        }

        // Rate limits: pauses and a bounded number of retries (four), then the failure.
        QTest::newRow("create 403 rate limit once") << "createEvent" << QByteArray("POST") << 403
            << rate << 1 << false << true << false << QString() << 2 << 0;
        // Two refusals and then a success make three requests; the token is not refreshed, since a
        // 403 does not concern the sign-in.
        QTest::newRow("update 403 user rate limit twice") << "updateEvent" << QByteArray("PATCH")
            << 403 << userRate << 2 << false << true << false << QString() << 3 << 0;
        // The longest run of failures that still ends well: four refusals, and the fifth and last
        // request succeeds.
        QTest::newRow("fetchEvents 429 four times") << "fetchEvents" << QByteArray("GET") << 429
            << quota << 4 << false << true << false << QString() << 5 << 0;
        QTest::newRow("delete 429 for good") << "deleteEvent" << QByteArray("DELETE") << 429
            << quota << 9 << false << false << false
            << save + "Google Calendar API error: Quota exceeded for quota metric 'Queries'" << 5
            << 0;
        QTest::newRow("fetchCalendars 403 rate limit for good") << "fetchCalendars"
            << QByteArray("GET") << 403 << rate << 9 << false << false << false
            << read + "Rate Limit Exceeded" << 5 << 0;
        // The 9 would allow many repeats, so the single request shows that the service itself
        // chose not to retry.
        QTest::newRow("create 403 without a rate-limit reason is not retried") << "createEvent"
            << QByteArray("POST") << 403 << forbidden << 9 << false << false << false
            << save + "You need to have writer access to this calendar." << 1 << 0;
    }

    void googleAnswers()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, times);
        QFETCH(bool, refreshWorks);
        QFETCH(bool, succeeds);
        QFETCH(bool, signInRequired);
        QFETCH(QString, description);
        QFETCH(int, sent);
        QFETCH(int, refreshes);
        // The refresher reads this while the operation runs, so it has to be set beforehand.
        m_refreshWorks = refreshWorks;
        m_calendar->failRequests(method, status, body, times);
        try {
            const bool result = awaitTask(operation(name)(*m_service, holidayCalendar));
            // Reaching this line means nothing was thrown. The check in the handler covers the
            // opposite case, so each row is tested against the outcome it names either way.
            QVERIFY2(succeeds, "the operation succeeded");
            QVERIFY(result);
        } catch (const CalendarError &error) {
            QVERIFY2(!succeeds, qPrintable(error.errorDescription()));
            QCOMPARE(error.isGoogleSignInRequired(), signInRequired);
            QCOMPARE(error.errorDescription(), description);
            if (!signInRequired) {
                // Failed reads carry this kind too; only the description tells them apart from
                // failed saves. The underlying code is the HTTP status, so callers can still see
                // what Google answered.
                QCOMPARE(error.kind(), CalendarError::Kind::saveFailed);
                QCOMPARE(error.underlyingError()->domain, QStringLiteral("GoogleCalendar"));
                QCOMPARE(error.underlyingError()->code, status);
            }
        }
        // Checked after success and failure alike, so a row with the right result but too many or
        // too few requests fails.
        QCOMPARE(m_calendar->requestCount(method), sent);
        QCOMPARE(m_refreshes, refreshes);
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
        // An empty token means signed out. It is cleared after the service was built, which works
        // because the token is asked for on each use.
        m_token.reset();
        try {
            awaitTask(operation(name)(*m_service, holidayCalendar));
            QFAIL("the operation succeeded");
        } catch (const CalendarError &error) {
            // One error answers to both questions, so code that only knows about denied access
            // still handles it.
            QVERIFY(error.isAccessDenied());
            // Not the calendars folder's text: the user is asked to sign in.
            QVERIFY(error.isGoogleSignInRequired());
            QCOMPARE(error.errorDescription(),
                QStringLiteral("You are not signed in to Google. Please sign in to Google to use "
                               "your Google calendars."));
        }
        // Being signed out must be noticed before anything is sent, so the server has seen nothing
        // at all.
        QVERIFY(m_server->requestsTo(QStringLiteral("/calendar/")).isEmpty());
    }

    void missingGoogleEventId_data()
    {
        // Only these two operations need the id to address an existing event; a create derives its
        // own.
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
            // No HTTP exchange took place, so the code is -1 and cannot be mistaken for a status.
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
        QTest::newRow("items not a list") << QByteArray(R"({"items":{"id":"a"}})");
        // The id is the one member an entry cannot do without, as sparseAnswersAreRead accepts an
        // entry that has nothing else.
        QTest::newRow("entry without id")
            << QByteArray(R"({"items":[{"summary":"A","timeZone":"UTC","accessRole":"owner"}]})");
        // An optional member may be missing but not of the wrong type: the text "yes" in place of
        // a boolean makes the whole list unreadable.
        QTest::newRow("wrong type") << QByteArray(
            R"({"items":[{"id":"a","summary":"A","timeZone":"UTC","accessRole":"owner","primary":"yes"}]})");
    }

    void malformedCalendarListIsTheDecodingError()
    {
        QFETCH(QByteArray, body);
        m_calendar->calendarListBody = body;
        // For calendars the decoding error reaches the caller as it is and nothing about it is
        // logged. Event lists behave differently: there the error is logged and turned into a
        // CalendarError.
        QVERIFY_THROWS_EXCEPTION(DecodingError, awaitTask(m_service->fetchCalendars()));
        QVERIFY(m_lines.filter(QStringLiteral("decode")).isEmpty());
    }

    void malformedEventListIsASaveFailure_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("{\"items\": [");
        QTest::newRow("items not a list") << QByteArray("{\"kind\":\"calendar#events\",\"items\":7}");
        // One guest with a number for an email fails the whole list. This differs from an
        // unreadable date, which costs only the event it belongs to.
        QTest::newRow("attendee email a number")
            << QByteArray(R"({"items":[{"start":{"date":"2026-01-01"},"end":{"date":"2026-01-02"},)"
                          R"("attendees":[{"email":7}]}]})");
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
            // The kind is the same as for a failed write, although this was a read.
            QCOMPARE(error.kind(), CalendarError::Kind::saveFailed);
        }
        // Exactly one line: the failure is neither passed over in silence nor logged again on its
        // way to the caller.
        QCOMPARE(m_lines.filter(QStringLiteral("❌ Failed to decode events response: ")).size(), 1);
    }

    void noAnswerIsTheTransportError()
    {
        // Listening without a port number lets the system choose a free one. Closing the server
        // again leaves an address where connections are refused at once, so the test need not wait
        // for a timeout.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // A service of its own, because the one from init() points at the running fake. It has a
        // token, so it gets as far as trying to connect.
        GoogleCalendarService service([this] { return m_token; },
            QStringLiteral("http://127.0.0.1:%1/calendar/v3").arg(port));
        // A failure to connect keeps its own type and is not wrapped in a CalendarError, so
        // callers can tell "no answer" from "Google refused".
        QVERIFY_THROWS_EXCEPTION(TransportError, awaitTask(service.fetchCalendars()));
        QVERIFY_THROWS_EXCEPTION(
            TransportError, awaitTask(service.createEvent(sampleEvent(), holidayCalendar)));
    }

    void baseURLComesFromTheSettings()
    {
        QCOMPARE(GoogleCalendarService::defaultBaseURL(),
            QStringLiteral("https://www.googleapis.com/calendar/v3"));
        // The setting is looked up on each call, so the new value takes effect without building
        // anything again.
        QSettings().setValue(QStringLiteral("GoogleCalendarAPIBaseURL"), m_calendar->baseURL());
        QCOMPARE(GoogleCalendarService::defaultBaseURL(), m_calendar->baseURL());
        // Settings outlast the QSettings object that wrote them, so the key is removed to give
        // later code the default address again.
        QSettings().remove(QStringLiteral("GoogleCalendarAPIBaseURL"));
    }

private:
    // Calls to the refresher since init(); googleAnswers compares it with the number each row
    // expects.
    int m_refreshes = 0;
    bool m_refreshWorks = false;
    // Console output since init(), one entry for each line.
    QStringList m_lines;
    // The three objects are declared in the order they depend on each other, so even without
    // cleanup() the service would be destroyed first and the server last.
    std::unique_ptr<FakeGoogleServer> m_server;
    std::unique_ptr<FakeGoogleCalendar> m_calendar;
    // What the service's token callback returns; an empty value means that nobody is signed in.
    std::optional<QString> m_token;
    std::unique_ptr<GoogleCalendarService> m_service;
};

// The .moc file has to be included below because the class with Q_OBJECT is defined in a source
// file, not a header, and the generated code needs to see its definition.
TOVRELA_TEST_MAIN(tst_GoogleCalendarService)
#include "tst_GoogleCalendarService.moc"
