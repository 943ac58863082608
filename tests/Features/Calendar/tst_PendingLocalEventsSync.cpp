// TOVRELA_TEST_NEEDS_SESSION_BUS: signing in keeps the refresh token in a real gnome-keyring.

#include "Features/Calendar/CalendarViewModel.h"
#include "Features/Calendar/CalendarVisibilityStore.h"
#include "Services/AppUndoManager.h"
#include "Services/CalendarMigrationService.h"
#include "Services/CalendarService.h"
#include "Services/CalendarUndoManager.h"
#include "Services/GoogleCalendarService.h"
#include "Services/LocalCalendarServiceOffline.h"
#include "Services/LocalCalendarStorage.h"
#include "Services/Persistence/StoreFile.h"
#include "Utilities/Clock.h"
#include "Utilities/DetachedTask.h"
#include "tests/fakes/FakeGoogleCalendar.h"
#include "tests/fakes/GoogleTestSession.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/HeldReplyProxy.h"
#include "tests/support/QuickRetryPolicy.h"
#include "tests/support/TestEnvironment.h"

#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

// The local events of two windows, kept in one file, synchronised to the fake Google server
// (through a relay that holds its answers back) and the system store of a temporary folder:
// a sync takes only what Google accepted, keeps what the other window made meanwhile, and two
// windows syncing at once send each event once.

namespace {

// The id of the one calendar the fake server lists and the one made visible; googleTitles() reads
// back what was uploaded to it.
const QString work = QStringLiteral("work@example.com");

// A fixed day, so results do not depend on when the tests run. init() sets the clock to today(10),
// which puts the events made at 12, 14 and 15 later on the same day.
Date today(int hour)
{
    return Date::fromDateTime(
        QDateTime(QDate(2026, 3, 25), QTime(hour, 0), QTimeZone("Europe/Berlin")));
}

CalendarEvent makeEvent(const QString &title, Date start)
{
    CalendarEvent event;
    event.title = title;
    event.startTime = start;
    event.endTime = start.addingTimeInterval(3600);
    return event;
}

// Sorted because the order in which events come back is not under test. Duplicates stay in the
// list, so an event written twice shows as a repeated title.
QStringList sortedTitles(const QList<CalendarEvent> &events)
{
    QStringList result;
    for (const CalendarEvent &event : events)
        result.append(event.title);
    result.sort();
    return result;
}

// Waiting events are delivered first, so a task that one of them starts is counted before the
// count is read. Gives false if tasks still run after 30 seconds.
bool everyOperationEnded()
{
    QCoreApplication::processEvents();
    return QTest::qWaitFor([] { return DetachedTask::runningCount() == 0; }, 30000);
}

// What the windows of one test share: the Google account, the relay in front of the fake server,
// and a temporary folder for local events and the system store. Each makeWindow() adds another
// view model on top of it.
struct SignedIn
{
    // googleService() is called while members are still being built. That works because it touches
    // only session and proxy, which are declared before migration.
    SignedIn()
        : google(session.server), proxy(session.server.baseURL()),
          storage(dir.filePath(QStringLiteral("Documents"))), offline(storage),
          migration(storage, googleService())
    {
        google.calendars = {QJsonObject {{QStringLiteral("id"), work},
            {QStringLiteral("summary"), QStringLiteral("Work")}, {QStringLiteral("primary"), true},
            {QStringLiteral("accessRole"), QStringLiteral("owner")},
            {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")}}};
        visibility.setVisibleIDs({work});
    }

    // Shutting the relay down first keeps a held answer from blocking a task. The tasks must then
    // end before the members they use are destroyed.
    ~SignedIn()
    {
        proxy.shutdown();
        everyOperationEnded();
    }

    GoogleCalendarService *googleService()
    {
        // The lambda keeps a plain pointer to a manager that session owns, so a service made here
        // may ask for a token only while this object lives.
        GoogleAuthManager *manager = session.manager.get();
        // The address is the relay's and not the server's; otherwise a test could not hold back
        // the answers.
        auto *google = new GoogleCalendarService([manager] { return manager->accessToken(); },
            proxy.url(QStringLiteral("/calendar/v3")).toString());
        google->setRetryPolicy(quickRetryPolicy());
        return google;
    }

    // One window's view model; every window keeps its local events in the same folder.
    std::unique_ptr<CalendarViewModel> makeWindow()
    {
        CalendarViewModel::Dependencies dependencies;
        dependencies.authManager = session.manager.get();
        // Each window gets its own Google and system services, while the offline service,
        // migration, visibility and undo manager below are the same objects for all windows.
        dependencies.googleCalendarService = googleService();
        dependencies.localCalendarService
            = new CalendarService(dir.filePath(QStringLiteral("calendars")));
        dependencies.localOfflineService = &offline;
        dependencies.migrationService = &migration;
        dependencies.visibilityStore = &visibility;
        dependencies.undoManager = &undo;
        dependencies.calendar = UserCalendar {Qt::Monday, QTimeZone("Europe/Berlin")};
        // The same folder for each window, which is what makes one window's local events appear in
        // another after loadEvents().
        dependencies.localEventsFolder = dir.filePath(QStringLiteral("data"));
        auto viewModel = std::make_unique<CalendarViewModel>(dependencies);
        // Waits for tasks that making the view model may have started, so a test begins with a
        // window at rest.
        everyOperationEnded();
        return viewModel;
    }

    QStringList googleTitles() const
    {
        // Read straight from the fake, not through the relay, so held answers do not affect it.
        QStringList result;
        for (const QJsonObject &event : google.eventsOf(work))
            result.append(event.value(u"summary").toString());
        result.sort();
        return result;
    }

    QStringList systemTitles()
    {
        // A new service on the windows' folder, so the titles do not come from a window's own
        // service. The range runs from 24 March 00:00 to 27 March 00:00, around the day the events
        // are on.
        CalendarService system(dir.filePath(QStringLiteral("calendars")));
        return sortedTitles(awaitTask(system.getEventsForDateRange(
            today(0).addingTimeInterval(-86400.0), today(0).addingTimeInterval(2 * 86400.0))));
    }

    // Members are built in this order: google and proxy need session's server, storage needs dir,
    // and offline and migration need storage. Moving one above what it needs would hand it an
    // object not yet built.
    GoogleTestSession session;
    FakeGoogleCalendar google;
    HeldReplyProxy proxy;
    QTemporaryDir dir;
    LocalCalendarStorage storage;
    LocalCalendarServiceOffline offline;
    CalendarMigrationService migration;
    CalendarVisibilityStore visibility;
    CalendarUndoManager undo;
};

} // namespace

class tst_PendingLocalEventsSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignedIn> m_signedIn;

private Q_SLOTS:
    // Settings, keychain, undo history and remembered store files are cleared before SignedIn is
    // built, so that it starts without what the previous test left. Signing in comes last because
    // it needs the session.
    void init()
    {
        QSettings().remove(CalendarVisibilityStore::storageKey());
        GoogleTestSession::clearKeychain();
        AppUndoManager::shared().resetForTesting();
        Clock::setManual(today(10));
        StoreFile::forgetAll();
        m_signedIn = std::make_unique<SignedIn>();
        QVERIFY(m_signedIn->session.signIn());
    }

    void cleanup()
    {
        // The console lines belong to the session, so they are printed before it is destroyed.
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
        // Started without waiting for its end: awaiting this sync would block, since its answer is
        // held until releaseAll() below.
        window->startSyncToAllCalendars();
        // From here the upload is under way but unanswered, so the sidebar's event is made in the
        // middle of the sync.
        QVERIFY(s.proxy.waitForHeld(1));
        awaitTask(sidebar->createEvent(makeEvent("From the sidebar", today(14))));
        // Holding ends before the release, so that the sync's further requests are not held in
        // turn.
        s.proxy.holding = false;
        s.proxy.releaseAll();
        QVERIFY(everyOperationEnded());
        QCOMPARE(s.googleTitles(), QStringList {"From the window"});

        // Only the uploaded event left the file; the sidebar's stays for its next sync.
        awaitTask(sidebar->loadEvents());
        QCOMPARE(sortedTitles(sidebar->localEvents()), QStringList {"From the sidebar"});
        awaitTask(window->loadEvents());
        QCOMPARE(sortedTitles(window->localEvents()), QStringList {"From the sidebar"});
        // Forgetting the open stores makes the next window read the file itself and not what is in
        // memory.
        StoreFile::forgetAll();
        QCOMPARE(sortedTitles(s.makeWindow()->localEvents()), QStringList {"From the sidebar"});

        awaitTask(sidebar->syncToAllCalendars());
        QCOMPARE(s.googleTitles(), (QStringList {"From the sidebar", "From the window"}));
        // One insert for each event: the sidebar's sync did not send the window's event again.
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
        // The window learns of the sidebar's event only by loading again.
        awaitTask(window->loadEvents());
        QCOMPARE(sortedTitles(window->localEvents()), (QStringList {"Retro", "Review"}));

        // Both buttons pressed while the first upload waits for Google.
        s.proxy.holding = true;
        window->startSyncToAllCalendars();
        QVERIFY(s.proxy.waitForHeld(1));
        sidebar->startSyncToAllCalendars();
        // A second held answer shows that another request went out before the first was answered,
        // so the syncs overlap.
        QVERIFY(s.proxy.waitForHeld(2));
        s.proxy.holding = false;
        s.proxy.releaseAll();
        QVERIFY(everyOperationEnded());

        // Two events, two inserts; an event sent by both windows would raise the count to three or
        // more.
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
        // The failed upload leaves the event local for another try, although the system store has
        // already taken it.
        QCOMPARE(sortedTitles(window->localEvents()), QStringList {"Planning"});
        QCOMPARE(s.systemTitles(), QStringList {"Planning"});

        // Stands for a restart: with the window and the remembered stores gone, only what is on
        // disk can tell the next sync that the system store has the event.
        window.reset();
        StoreFile::forgetAll();
        auto started = s.makeWindow();
        awaitTask(started->syncToAllCalendars());
        QCOMPARE(s.googleTitles(), QStringList {"Planning"});
        // A second write would give the title twice here.
        QCOMPARE(s.systemTitles(), QStringList {"Planning"});
        QVERIFY(started->localEvents().isEmpty());
    }
};

TOVRELA_TEST_MAIN(tst_PendingLocalEventsSync)
#include "tst_PendingLocalEventsSync.moc"
