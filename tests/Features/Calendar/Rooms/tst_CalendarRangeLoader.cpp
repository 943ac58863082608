/*
 * Loads one day of events through CalendarRangeLoader and checks the order, the completeness flag
 * and the messages of the outcome. Each test makes its own Fixture, which wires the loader to a
 * Google service talking to the fake server, a system calendar service and an offline one. Loads
 * are asynchronous and awaited with awaitTask, while loadOffline gives its list directly.
 */
#include "Features/Calendar/Rooms/CalendarRangeLoader.h"
#include "Services/CalendarService.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/FakeGoogleServer.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestDates.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// One range from the back ends, against the fake Google server and a real calendars folder:
// the chosen calendars' events by start, a calendar that fails named in the message while the
// others' events still come, and the primary calendar asked when nothing is chosen.

namespace {

const QString work = QStringLiteral("work@example.com");
const QString team = QStringLiteral("team@group.calendar.google.com");

// Hours of 25 March 2026, UTC; 24 is the next midnight.
Date at(int hour)
{
    return TestDates::inZone(QTimeZone::utc(), 2026, 3, 25).addingTimeInterval(hour * 3600.0);
}

QJsonObject googleEvent(const QString &title, int hour)
{
    // Both ends go through at(), which adds seconds, so an event at hour 23 would end properly at
    // the next midnight.
    const auto time = [](int h) {
        return QJsonObject {{QStringLiteral("dateTime"), at(h).toDateTime().toString(Qt::ISODate)}};
    };
    return QJsonObject {{QStringLiteral("summary"), title},
        {QStringLiteral("status"), QStringLiteral("confirmed")},
        {QStringLiteral("start"), time(hour)}, {QStringLiteral("end"), time(hour + 1)}};
}

Calendar googleCalendar(const QString &id, const QString &name)
{
    Calendar calendar;
    calendar.id = id;
    calendar.googleCalendarId = id;
    calendar.name = name;
    return calendar;
}

using RecordBuilders::titles;

// Members are built in the order they are declared and destroyed in reverse. Later ones use
// earlier ones: the storage path comes from the directory, and the loader points at all three
// services. Keep that order when adding a member.
struct Fixture
{
    FakeGoogleServer server;
    FakeGoogleCalendar google {server};
    QTemporaryDir dir;
    LocalCalendarStorage storage {dir.filePath(QStringLiteral("Documents"))};
    LocalCalendarServiceOffline offline {storage};
    // The lambda captures this, so a Fixture has to stay where it was built; in a moved copy it
    // would still read the token through the old address.
    GoogleCalendarService googleService {
        [this] { return std::optional<QString>(google.accessToken); }, google.baseURL()};
    CalendarService system {dir.filePath(QStringLiteral("calendars"))};
    CalendarRangeLoader loader {&googleService, &system, &offline, nullptr};

    Fixture()
    {
        google.calendars = {QJsonObject {{QStringLiteral("id"), work},
            {QStringLiteral("summary"), QStringLiteral("Work")},
            {QStringLiteral("primary"), true},
            {QStringLiteral("accessRole"), QStringLiteral("owner")}}};
        // The later event is added first, so the expected "Early", "Late" cannot be mere insertion
        // order.
        google.addEvent(work, googleEvent("Late", 15));
        google.addEvent(work, googleEvent("Early", 8));
    }
};

} // namespace

class tst_CalendarRangeLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chosenCalendarsByStart()
    {
        Fixture f;
        const CalendarRangeLoader::Outcome outcome = awaitTask(
            f.loader.load({googleCalendar(work, "Work")}, work, at(0), at(24)));
        QVERIFY(outcome.complete);
        QVERIFY(!outcome.abandoned);
        QCOMPARE(titles(outcome.events), (QStringList {"Early", "Late"}));
        QVERIFY(outcome.errorMessage.isEmpty());
    }

    void nothingChosenAsksThePrimaryCalendar()
    {
        Fixture f;
        // The list of calendars is empty, yet the result must equal the one for choosing the work
        // calendar, which the server marks as primary.
        const CalendarRangeLoader::Outcome outcome
            = awaitTask(f.loader.load({}, work, at(0), at(24)));
        QCOMPARE(titles(outcome.events), (QStringList {"Early", "Late"}));
    }

    void aFailingCalendarDoesNotHideTheOthers()
    {
        Fixture f;
        // Team's list (asked first) is refused.
        const QByteArray notFound = FakeGoogleCalendar::errorBody(404, QStringLiteral("Not Found"));
        // The refusal meets the first GET only, since the work calendar still answers in the same
        // load. Team therefore has to come first in the list, and the refusal is set again before
        // the second load.
        f.google.failRequests("GET", 404, notFound);
        const CalendarRangeLoader::Outcome outcome = awaitTask(f.loader.load(
            {googleCalendar(team, "Team"), googleCalendar(work, "Work")}, work, at(0), at(24)));
        // Events can be present in an incomplete outcome, so a caller has to look at this flag and
        // not at whether the list is empty.
        QVERIFY(!outcome.complete);
        QCOMPARE(titles(outcome.events), (QStringList {"Early", "Late"}));
        QVERIFY2(outcome.errorMessage.startsWith(
                     QStringLiteral("Some calendars could not be loaded: Team: ")),
            qPrintable(outcome.errorMessage));
        QVERIFY(!outcome.statusMessage.isEmpty());

        f.google.failRequests("GET", 404, notFound);
        const CalendarRangeLoader::Outcome alone
            = awaitTask(f.loader.load({googleCalendar(team, "Team")}, work, at(0), at(24)));
        QVERIFY(!alone.complete);
        QVERIFY(alone.events.isEmpty());
        // With a single calendar chosen and failing, the message does not name it, unlike the
        // partial failure above.
        QVERIFY(!alone.errorMessage.contains(QStringLiteral("Team")));
    }

    void offlineEventsByStart()
    {
        Fixture f;
        // The 14 o'clock event is stored first, so getting "9" before "14" shows sorting by start;
        // sorting the titles as text would put "14" first.
        for (const int hour : {14, 9}) {
            CalendarEvent event;
            event.title = QString::number(hour);
            event.startTime = at(hour);
            event.endTime = at(hour + 1);
            awaitTask(f.offline.createLocalEvent(event));
        }
        QCOMPARE(titles(f.loader.loadOffline(at(0), at(24))), (QStringList {"9", "14"}));
        // The events end at 10:00 and 15:00, so a range from 16:00 meets neither and gives an
        // empty list.
        QVERIFY(f.loader.loadOffline(at(16), at(24)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_CalendarRangeLoader)
#include "tst_CalendarRangeLoader.moc"
