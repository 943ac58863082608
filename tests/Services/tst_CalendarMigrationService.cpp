/*
 * Runs the migration of offline events to Google Calendar against a fake server and checks what
 * ends up on the server, in local storage and in the status. A typical test seeds the storage,
 * starts a run, waits for its task and compares both sides, so an event that is lost or sent twice
 * shows up as a wrong title list. The server can be told to refuse chosen requests, and m_token
 * stands for the sign-in. Storage, server and service are built anew for a test and taken down in
 * reverse order.
 */
#include "Services/CalendarMigrationService.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Utilities/Console.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/FakeGoogleServer.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/QuickRetryPolicy.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

using Status = CalendarMigrationService::MigrationStatus;

// The '#' would start a fragment if it went into a URL unescaped, so runs against this id also
// depend on the path being encoded.
const QString target = QStringLiteral("team#ops@group.calendar.google.com");

// Builds a half-hour event on 1 January 2026, UTC, in the state of one made offline. The base
// number is midnight of that day, so hour 9 gives 1767225600 + 32400, which is 09:00Z.
CalendarEvent offlineEvent(const QString &title, int hour)
{
    CalendarEvent event;
    event.title = title;
    event.startTime = Date::fromTimeIntervalSince1970(1767225600 + hour * 3600.0);
    event.endTime = event.startTime.addingTimeInterval(1800);
    event.calendarId = QStringLiteral("local-offline-calendar");
    event.isLocalOnly = true;
    event.needsMigration = true;
    event.localId = uuidText(event.id);
    return event;
}

using RecordBuilders::titles;

// Titles are sorted, so the order of arrival plays no part: One, Two, Three compares as One,
// Three, Two.
QStringList serverTitles(const FakeGoogleCalendar &calendar, const QString &id)
{
    QStringList result;
    for (const QJsonObject &event : calendar.eventsOf(id))
        result.append(event.value(u"summary").toString());
    std::sort(result.begin(), result.end());
    return result;
}

Calendar googleCalendar(const QString &id, CalendarAccessRole role, bool primary)
{
    Calendar calendar;
    calendar.id = id;
    calendar.googleCalendarId = id;
    calendar.accessRole = role;
    calendar.isPrimary = primary;
    return calendar;
}

} // namespace

class tst_CalendarMigrationService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order follows the dependencies: the storage needs the folder's path, the fake calendar
    // needs the server, and the service needs the storage and the calendar's address.
    void init()
    {
        m_lines.clear();
        Console::setSink([this](const QString &line) { m_lines.append(line); });
        m_dir = std::make_unique<QTemporaryDir>();
        m_storage = std::make_unique<LocalCalendarStorage>(m_dir->path());
        m_server = std::make_unique<FakeGoogleServer>();
        m_calendar = std::make_unique<FakeGoogleCalendar>(*m_server);
        m_token = m_calendar->accessToken;
        m_service = std::make_unique<CalendarMigrationService>(*m_storage,
            [this] {
                // The token is read through the lambda at the time of a request, so a test can
                // sign out after the service is built by resetting m_token.
                auto *google = new GoogleCalendarService([this] { return m_token; }, m_calendar->baseURL());
                google->setRetryPolicy(quickRetryPolicy());
                return google;
            }());
        // Keeps the status as it stands at each signal, which lets a test check the whole sequence
        // and not just the end state.
        QObject::connect(m_service.get(), &CalendarMigrationService::migrationStatusChanged,
            m_service.get(), [this] { m_statuses.append(m_service->migrationStatus()); });
        m_statuses.clear();
    }

    void cleanup()
    {
        // Users go before what they use: the service before the storage and the server, and the
        // folder last, since QTemporaryDir deletes its contents when destroyed.
        m_service.reset();
        m_calendar.reset();
        m_server.reset();
        m_storage.reset();
        m_dir.reset();
        Console::setSink({});
    }

    void nothingPendingCompletesAtOnce()
    {
        awaitTask(m_service->startMigration(target));
        QCOMPARE(m_service->migrationStatus(), Status::completed(0, 0));
        QCOMPARE(m_service->migrationStatusDescription(), u"✅ Successfully migrated 0 events"_qs);
        // With no events there is nothing to divide by, and progress stays at 0.0 even though the
        // status is completed.
        QCOMPARE(m_service->migrationProgress(), 0.0);
        QVERIFY(m_lines.contains(u"📭 No events to migrate"_qs));
        QCOMPARE(m_calendar->insertCount(), 0);
    }

    void oneEventPassesThroughItsStatuses()
    {
        seed({offlineEvent(u"Solo"_qs, 9)});
        awaitTask(m_service->startMigration(target));
        QCOMPARE(m_statuses,
            QList<Status>({Status::preparing(), Status::migrating(1, 1), Status::completed(1, 0)}));
        QCOMPARE(Status::migrating(1, 1).description(), u"Migrating event 1 of 1..."_qs);
        QCOMPARE(m_service->migrationStatusDescription(), u"✅ Successfully migrated 1 events"_qs);
        QCOMPARE(m_service->migrationProgress(), 1.0);
        QVERIFY(m_lines.contains(u"📊 Migration completed: 1 successful, 0 failed"_qs));

        // value(0) gives an empty object when nothing arrived, so the checks below fail with a
        // message instead of reading past the end.
        const QJsonObject sent = m_calendar->eventsOf(target).value(0);
        QCOMPARE(sent.value(u"summary").toString(), u"Solo"_qs);
        QCOMPARE(sent.value(u"start").toObject().value(u"dateTime").toString(),
            u"2026-01-01T09:00:00Z"_qs);
        // A sent event has to leave both the event list and the pending list; if it stayed
        // pending, the next run would send it again.
        QVERIFY(m_storage->loadLocalEvents().isEmpty());
        QVERIFY(m_storage->getEventsPendingMigration().isEmpty());
    }

    void aRefusedEventWaitsForTheNextRun()
    {
        const QList<CalendarEvent> events {
            offlineEvent(u"One"_qs, 9), offlineEvent(u"Two"_qs, 10), offlineEvent(u"Three"_qs, 11)};
        seed(events);
        // The refused POST is the second one, so One and Three get through. A single refusal is
        // enough to count Two as failed, which means a 400 is not retried within the run.
        m_calendar->failRequests(
            "POST", 400, FakeGoogleCalendar::errorBody(400, u"Invalid start time"_qs), 1, 1);

        awaitTask(m_service->startMigration(target));

        QCOMPARE(m_service->migrationStatusDescription(), u"⚠️ Migrated 2 events, 1 failed"_qs);
        // Progress counts events handled, failed ones included, so 2 sent and 1 refused still ends
        // at 1.0.
        QCOMPARE(m_service->migrationProgress(), 1.0);
        // The event is named by id: titles stay out of ordinary lines.
        QVERIFY(m_lines.contains(u"❌ Error migrating event '"_qs + uuidText(events[1].id)
            + u"': Failed to save calendar data: Bad request: Invalid start time"_qs));
        QVERIFY(!m_lines.join(u'\n').contains(u"Two"_qs));
        QCOMPARE(serverTitles(*m_calendar, target), QStringList({u"One"_qs, u"Three"_qs}));
        const QList<CalendarEvent> left = m_storage->loadLocalEvents();
        QCOMPARE(titles(left), QStringList {u"Two"_qs});
        // The flags must survive the failure, as they mark the event as unsent for the next run.
        QVERIFY(left[0].isLocalOnly && left[0].needsMigration);
        QCOMPARE(titles(m_storage->getEventsPendingMigration()), QStringList {u"Two"_qs});

        awaitTask(m_service->startMigration(target));
        QCOMPARE(
            serverTitles(*m_calendar, target), QStringList({u"One"_qs, u"Three"_qs, u"Two"_qs}));
        QVERIFY(m_storage->loadLocalEvents().isEmpty());
    }

    void aRunStoppedBySignInLosesNothingAndDuplicatesNothing()
    {
        seed({offlineEvent(u"One"_qs, 9), offlineEvent(u"Two"_qs, 10),
            offlineEvent(u"Three"_qs, 11)});
        // Google turns the token down after the first event.
        m_calendar->failRequests(
            "POST", 401, FakeGoogleCalendar::errorBody(401, u"Invalid Credentials"_qs), 1, 1);

        // Unlike a 400, a refused sign-in ends the whole run: Three is not tried and stays pending
        // together with Two.
        awaitTask(m_service->startMigration(target));

        QCOMPARE(m_service->migrationStatusDescription(),
            u"❌ Migration failed: Authentication required. Please sign in to Google."_qs);
        QCOMPARE(serverTitles(*m_calendar, target), QStringList {u"One"_qs});
        QCOMPARE(titles(m_storage->loadLocalEvents()), QStringList({u"Two"_qs, u"Three"_qs}));
        QCOMPARE(
            titles(m_storage->getEventsPendingMigration()), QStringList({u"Two"_qs, u"Three"_qs}));

        awaitTask(m_service->startMigration(target));
        // Counts belong to a single run, so this one reports the 2 events that were left and not
        // 3.
        QCOMPARE(m_service->migrationStatus(), Status::completed(2, 0));
        QCOMPARE(
            serverTitles(*m_calendar, target), QStringList({u"One"_qs, u"Three"_qs, u"Two"_qs}));
        QVERIFY(m_storage->loadLocalEvents().isEmpty());
    }

    void signedOutChangesNothing()
    {
        const QList<CalendarEvent> events {offlineEvent(u"One"_qs, 9), offlineEvent(u"Two"_qs, 10)};
        seed(events);
        m_token.reset();
        awaitTask(m_service->startMigration(target));
        QCOMPARE(m_service->migrationStatus(),
            Status::failed(u"Authentication required. Please sign in to Google."_qs));
        // Whole events are compared here, not just titles, so a changed flag or id would fail too.
        QCOMPARE(m_storage->loadLocalEvents(), events);
        QCOMPARE(m_server->requests().size(), 0);
    }

    void aRunningMigrationIsNotStartedAgain()
    {
        seed({offlineEvent(u"One"_qs, 9), offlineEvent(u"Two"_qs, 10),
            offlineEvent(u"Three"_qs, 11)});
        // A QCoro task starts running when called and returns at its first suspension, so the
        // migration is already under way on the next line.
        QCoro::Task<void> first = m_service->startMigration(target);
        QVERIFY(m_service->isMigrating());
        QCoro::Task<void> second = m_service->startMigration(target);
        // The second call sends nothing itself but finishes no earlier than the first run, which
        // is why isMigrating() is false right after it.
        awaitTask(std::move(second));
        QVERIFY(!m_service->isMigrating());
        awaitTask(std::move(first));

        QVERIFY(m_lines.contains(u"⏳ Migration already running"_qs));
        QCOMPARE(m_calendar->insertCount(), 3);
        QCOMPARE(
            serverTitles(*m_calendar, target), QStringList({u"One"_qs, u"Three"_qs, u"Two"_qs}));
        QCOMPARE(m_service->migrationStatus(), Status::completed(3, 0));
    }

    void aCancelledRunClearsWhatItSent()
    {
        seed({offlineEvent(u"One"_qs, 9), offlineEvent(u"Two"_qs, 10),
            offlineEvent(u"Three"_qs, 11)});
        QCoro::Task<void> run = m_service->startMigration(target);
        // Turns the event loop until the first insert has reached the server, so the cancel falls
        // between One being sent and Two being started.
        QVERIFY(QTest::qWaitFor([this] { return m_calendar->insertCount() == 1; }));
        m_service->cancelMigration();
        awaitTask(std::move(run));

        QCOMPARE(m_service->migrationStatus(), Status::idle());
        QVERIFY(m_lines.contains(u"⛔ Migration cancelled"_qs));
        QCOMPARE(m_calendar->insertCount(), 1);
        // One had already been sent when the cancel came, so it must be gone from the pending
        // list, or the next run would create it twice.
        QCOMPARE(
            titles(m_storage->getEventsPendingMigration()), QStringList({u"Two"_qs, u"Three"_qs}));
        QCOMPARE(titles(m_storage->loadLocalEvents()), QStringList({u"Two"_qs, u"Three"_qs}));

        awaitTask(m_service->startMigration(target));
        // The fake's counter runs on over both runs: 1 insert before the cancel and 2 after it.
        QCOMPARE(m_calendar->insertCount(), 3);
        QCOMPARE(
            serverTitles(*m_calendar, target), QStringList({u"One"_qs, u"Three"_qs, u"Two"_qs}));
    }

    void eventsAddedDuringARunStay()
    {
        seed({offlineEvent(u"One"_qs, 9), offlineEvent(u"Two"_qs, 10)});
        QCoro::Task<void> run = m_service->startMigration(target);
        LocalCalendarServiceOffline offline(*m_storage);
        // Saved while the first run is still open. The run must remove just what it sent; writing
        // back the list it began with would lose this event.
        awaitTask(offline.createLocalEvent(offlineEvent(u"Meanwhile"_qs, 12)));
        awaitTask(std::move(run));
        QCOMPARE(titles(m_storage->loadLocalEvents()), QStringList {u"Meanwhile"_qs});
    }

    void aFailedEventMissingLocallyIsAppended()
    {
        const CalendarEvent gone = offlineEvent(u"Gone"_qs, 9);
        seed({gone});
        // Empties the event list but not the pending list, so the migration knows Gone from the
        // pending list alone and has to put it back when sending fails.
        m_storage->saveLocalEvents({});
        // Failing for good: a create is repeated a few times before it counts as failed.
        m_calendar->failRequests("POST", 500, {}, 20);
        awaitTask(m_service->startMigration(target));
        const QList<CalendarEvent> stored = m_storage->loadLocalEvents();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].id, gone.id);
        QVERIFY(stored[0].needsMigration);
    }

    // The expected id is empty where no calendar qualifies, matching the value_or() in the test.
    void targetCalendar_data()
    {
        QTest::addColumn<QList<Calendar>>("calendars");
        QTest::addColumn<QString>("expected");
        const Calendar reader = googleCalendar(u"holidays"_qs, CalendarAccessRole::reader, false);
        const Calendar writer = googleCalendar(u"team"_qs, CalendarAccessRole::writer, false);
        const Calendar owner = googleCalendar(u"side"_qs, CalendarAccessRole::owner, false);
        const Calendar primary
            = googleCalendar(u"ada@example.com"_qs, CalendarAccessRole::owner, true);
        // The primary calendar is last in the list, so position does not decide when there is one.
        QTest::newRow("primary wins")
            << QList<Calendar> {reader, writer, primary} << "ada@example.com";
        // Without a primary, list order decides and not the higher role: the writer stands before
        // the owner.
        QTest::newRow("first writable") << QList<Calendar> {reader, writer, owner} << "team";
        QTest::newRow("nothing writable") << QList<Calendar> {reader} << QString();
    }

    void targetCalendar()
    {
        QFETCH(QList<Calendar>, calendars);
        QFETCH(QString, expected);
        QCOMPARE(CalendarMigrationService::migrationTargetCalendarId(calendars).value_or(QString()),
            expected);
    }

    void withoutATargetTheCalendarListChooses()
    {
        // The read-only calendar comes first, so taking simply the first entry of the fetched list
        // would send the event to the wrong place.
        m_calendar->calendars
            = {QJsonObject {{u"id"_qs, u"holidays"_qs}, {u"summary"_qs, u"Holidays"_qs},
                   {u"timeZone"_qs, u"UTC"_qs}, {u"accessRole"_qs, u"reader"_qs}},
                QJsonObject {{u"id"_qs, u"ada@example.com"_qs}, {u"summary"_qs, u"Ada"_qs},
                    {u"timeZone"_qs, u"UTC"_qs}, {u"accessRole"_qs, u"owner"_qs},
                    {u"primary"_qs, true}}};
        seed({offlineEvent(u"Solo"_qs, 9)});
        awaitTask(m_service->startMigration());
        QCOMPARE(serverTitles(*m_calendar, u"ada@example.com"_qs), QStringList {u"Solo"_qs});
    }

    void theGoogleCopyDropsLocalBookkeeping()
    {
        CalendarEvent event = offlineEvent(u"Copy"_qs, 9);
        // Leftovers of an earlier Google copy; sent along, they would tie the new event to one
        // that is not its own.
        event.googleEventId = u"stale"_qs;
        event.etag = u"\"3\""_qs;
        event.metadata = QHash<QString, QString> {{u"isTaskBlock"_qs, u"true"_qs}};
        const CalendarEvent copy = CalendarMigrationService::createGoogleEvent(event);
        // The id is kept, so the copy can still be matched with the local event it was made from.
        QCOMPARE(copy.id, event.id);
        QVERIFY(!copy.googleEventId && !copy.calendarId && !copy.etag && !copy.localId);
        QVERIFY(!copy.isLocalOnly && !copy.needsMigration);
        QCOMPARE(copy.metadata, event.metadata);
        QCOMPARE(copy.title, event.title);
    }

private:
    // Saving comes first because markEventsForMigration() takes no events and works on what is
    // stored. A failed check here returns from seed() alone, though Qt Test still records the
    // failure.
    void seed(const QList<CalendarEvent> &events)
    {
        QVERIFY(m_storage->saveLocalEvents(events));
        QVERIFY(m_storage->markEventsForMigration());
    }

    QStringList m_lines;
    QList<Status> m_statuses;
    // Empty means signed out.
    std::optional<QString> m_token;
    // Declared in order of dependence, so destruction in reverse matches cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalCalendarStorage> m_storage;
    std::unique_ptr<FakeGoogleServer> m_server;
    std::unique_ptr<FakeGoogleCalendar> m_calendar;
    std::unique_ptr<CalendarMigrationService> m_service;
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included below, after
// the class is complete.
TOVRELA_TEST_MAIN(tst_CalendarMigrationService)
#include "tst_CalendarMigrationService.moc"
