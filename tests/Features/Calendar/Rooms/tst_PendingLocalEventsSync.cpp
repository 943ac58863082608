// TOVRELA_TEST_NEEDS_SESSION_BUS: signing in keeps the refresh token in a real gnome-keyring.

#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Services/CalendarService.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/Clock.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/GoogleCalendarFixture.h"
#include "tests/support/TestDates.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonObject>

#include <algorithm>
#include <memory>

// The local events of two windows, kept in one file, synchronised to the fake Google server
// (through a relay that holds its answers back) and the system store of a temporary folder:
// a sync takes only what Google accepted, keeps what the other window made meanwhile, and two
// windows syncing at once send each event once.

namespace {

const QString work = QStringLiteral("work@example.com");

Date today(int hour)
{
    return TestDates::inZone(QTimeZone("Europe/Berlin"), 2026, 3, 25, hour);
}

CalendarEvent makeEvent(const QString &title, Date start)
{
    CalendarEvent event;
    event.title = title;
    event.startTime = start;
    event.endTime = start.addingTimeInterval(3600);
    return event;
}

QStringList sortedTitles(const QList<CalendarEvent> &events)
{
    QStringList result;
    for (const CalendarEvent &event : events)
        result.append(event.title);
    result.sort();
    return result;
}

const auto everyOperationEnded = GoogleCalendarFixture::everyOperationEnded;

struct SignedIn : GoogleCalendarFixture
{
    SignedIn()
    {
        google.calendars = {QJsonObject {{QStringLiteral("id"), work},
            {QStringLiteral("summary"), QStringLiteral("Work")}, {QStringLiteral("primary"), true},
            {QStringLiteral("accessRole"), QStringLiteral("owner")},
            {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")}}};
        visibility.setVisibleIDs({work});
    }

    // One window's view model; every window keeps its local events in the same folder.
    std::unique_ptr<CalendarViewModel> makeWindow()
    {
        auto viewModel = makeViewModel(dir.filePath(QStringLiteral("data")));
        everyOperationEnded();
        return viewModel;
    }

    QStringList googleTitles() const { return GoogleCalendarFixture::googleTitles(work); }

    QStringList systemTitles()
    {
        CalendarService system(calendarsPath());
        return sortedTitles(awaitTask(system.getEventsForDateRange(
            today(0).addingTimeInterval(-86400.0), today(0).addingTimeInterval(2 * 86400.0))));
    }
};

} // namespace

class tst_PendingLocalEventsSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignedIn> m_signedIn;

private Q_SLOTS:
    void init()
    {
        GoogleCalendarFixture::reset();
        Clock::setManual(today(10));
        StoreFile::forgetAll();
        m_signedIn = std::make_unique<SignedIn>();
        QVERIFY(m_signedIn->session.signIn());
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_signedIn->session.consoleLines.join(u'\n');
        m_signedIn.reset();
        Clock::reset();
    }

    void aSyncTakesWhatGoogleAcceptedAndKeepsTheOtherWindowsEvents()
    {
        SignedIn &s = *m_signedIn;
        auto window = s.makeWindow();
        auto sidebar = s.makeWindow();
        awaitTask(window->createEvent(makeEvent("From the window", today(12))));

        // The sidebar makes one while the window's sync waits for Google.
        s.proxy.holding = true;
        window->startSyncToAllCalendars();
        QVERIFY(s.proxy.waitForHeld(1));
        awaitTask(sidebar->createEvent(makeEvent("From the sidebar", today(14))));
        s.proxy.holding = false;
        s.proxy.releaseAll();
        QVERIFY(everyOperationEnded());
        QCOMPARE(s.googleTitles(), QStringList {"From the window"});

        // Only the uploaded event left the file; the sidebar's stays for its next sync.
        awaitTask(sidebar->loadEvents());
        QCOMPARE(sortedTitles(sidebar->localEvents()), QStringList {"From the sidebar"});
        awaitTask(window->loadEvents());
        QCOMPARE(sortedTitles(window->localEvents()), QStringList {"From the sidebar"});
        StoreFile::forgetAll();
        QCOMPARE(sortedTitles(s.makeWindow()->localEvents()), QStringList {"From the sidebar"});

        awaitTask(sidebar->syncToAllCalendars());
        QCOMPARE(s.googleTitles(), (QStringList {"From the sidebar", "From the window"}));
        QCOMPARE(s.google.insertCount(), 2);
        QVERIFY(sidebar->localEvents().isEmpty());
        awaitTask(window->loadEvents());
        QVERIFY(window->localEvents().isEmpty());
    }

    void twoWindowsSyncingAtOnceSendEachEventOnce()
    {
        SignedIn &s = *m_signedIn;
        auto window = s.makeWindow();
        auto sidebar = s.makeWindow();
        awaitTask(window->createEvent(makeEvent("Review", today(12))));
        awaitTask(sidebar->createEvent(makeEvent("Retro", today(14))));
        awaitTask(window->loadEvents());
        QCOMPARE(sortedTitles(window->localEvents()), (QStringList {"Retro", "Review"}));

        // Both buttons pressed while the first upload waits for Google.
        s.proxy.holding = true;
        window->startSyncToAllCalendars();
        QVERIFY(s.proxy.waitForHeld(1));
        sidebar->startSyncToAllCalendars();
        QVERIFY(s.proxy.waitForHeld(2));
        s.proxy.holding = false;
        s.proxy.releaseAll();
        QVERIFY(everyOperationEnded());

        QCOMPARE(s.google.insertCount(), 2);
        QCOMPARE(s.googleTitles(), (QStringList {"Retro", "Review"}));
        QCOMPARE(s.systemTitles(), (QStringList {"Retro", "Review"}));
        awaitTask(window->loadEvents());
        awaitTask(sidebar->loadEvents());
        QVERIFY(window->localEvents().isEmpty());
        QVERIFY(sidebar->localEvents().isEmpty());
    }

    void aRetryAfterARestartWritesTheSystemStoreNoSecondTime()
    {
        SignedIn &s = *m_signedIn;
        auto window = s.makeWindow();
        awaitTask(window->createEvent(makeEvent("Planning", today(15))));
        // Unavailable through every retry of the create.
        s.google.failRequests("POST", 503, FakeGoogleCalendar::errorBody(503, "Unavailable"), 5);
        awaitTask(window->syncToAllCalendars());
        QCOMPARE(sortedTitles(window->localEvents()), QStringList {"Planning"});
        QCOMPARE(s.systemTitles(), QStringList {"Planning"});

        window.reset();
        StoreFile::forgetAll();
        auto started = s.makeWindow();
        awaitTask(started->syncToAllCalendars());
        QCOMPARE(s.googleTitles(), QStringList {"Planning"});
        QCOMPARE(s.systemTitles(), QStringList {"Planning"});
        QVERIFY(started->localEvents().isEmpty());
    }
};

TOVRELA_TEST_MAIN(tst_PendingLocalEventsSync)
#include "tst_PendingLocalEventsSync.moc"
