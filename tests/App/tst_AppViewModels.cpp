/*
 * Follows the application's root view model from construction through its preload to the end of
 * the loading screen. Time comes from a manual clock that moves only when a test advances it, and
 * settle() runs the event loop so that pending steps can go on. A test therefore alternates
 * between the two: advance to end a pause, settle to let the effects arrive. Most tests use the
 * real root, while GatedAppViewModels holds each preload step until the test releases it, which
 * makes the finishing order controllable.
 */
#include "App/AppViewModels.h"
#include "Features/Assistant/AssistantViewModel.h"
#include "Features/Calendar/Rooms/CalendarViewModel.h"
#include "Features/Email/EmailViewModel.h"
#include "Features/IdealWeek/IdealWeekViewModel.h"
#include "Features/TaskLists/TaskListsViewModel.h"
#include "Services/CalendarService.h"
#include "Services/GoogleAuthManager.h"
#include "Services/SyncService.h"
#include "Utilities/Clock.h"
#include "Utilities/Console.h"
#include "tests/support/AwaitTask.h"
#include "tests/support/GatedAppViewModels.h"
#include "tests/support/TestEnvironment.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_AppViewModels : public QObject
{
    Q_OBJECT

    QStringList m_console;

    // Several passes are made because work resumed in one pass can queue more for the next. The
    // manual clock does not move here, so pauses measured by it stay pending however often this is
    // called.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_console.clear();
        Console::setSink([this](const QString &line) { m_console.append(line); });
        // Fixing the time before a root is built means its pauses are measured from a known start
        // and end only through Clock::advance.
        Clock::setManual(Date::fromTimeIntervalSince1970(1'800'000'000));
    }

    void cleanup()
    {
        Clock::reset();
        Console::setSink({});
    }

    void constructionBuildsEverythingBeforeLoadingAnything()
    {
        // settle() is deliberately not called in this test: the preload starts once the event loop
        // runs, so everything checked here is the state left by the constructor alone.
        AppViewModels root;
        QVERIFY(root.isLoading());
        QCOMPARE(root.loadingProgress(), 0.0);
        QCOMPARE(root.loadingMessage(), QStringLiteral("Initializing..."));
        QVERIFY(root.emailViewModel() && root.taskListsViewModel() && root.idealWeekViewModel());
        QVERIFY(root.calendarViewModel() && root.assistantViewModel());
        // The assistant must work on the same calendar object as the screens, not on a second one
        // with its own state.
        QCOMPARE(root.assistantViewModel()->calendarViewModel(), root.calendarViewModel());
        QCOMPARE(root.auth(), &GoogleAuthManager::shared());
        // The preload has not begun: no sample mail yet, the lists not read.
        QCOMPARE(root.emailViewModel()->threadCount(), 0);

        const QStringList expected {
            QStringLiteral("🔍 AppViewModels init - starting initialization"),
            QStringLiteral("🔍 AppViewModels init - GoogleAuthManager initialized"),
            QStringLiteral("🔍 AppViewModels init - CalendarViewModel created"),
            QStringLiteral("🔍 AppViewModels init - AssistantViewModel created"),
        };
        QStringList seen;
        // Other parts may print lines of their own during construction, so the order is checked
        // just among those with the root's prefix.
        for (const QString &line : std::as_const(m_console)) {
            if (line.startsWith(QStringLiteral("🔍 AppViewModels")))
                seen.append(line);
        }
        QCOMPARE(seen, expected);
    }

    // Signed out at start: the calendar works from the offline side and refreshes every 300 s.
    void signedOutCalendarStartsOffline()
    {
        AppViewModels root;
        QVERIFY(!root.auth()->isSignedIn());
        QVERIFY(root.calendarViewModel()->isOfflineMode());
        QVERIFY(root.calendarViewModel()->hasRefreshTimer());
    }

    // The account's sync service counts the system calendar's events through the calendar
    // view model's own store: the root hands it that step, without which it reports the
    // calendar as refused.
    void syncServiceCalendarStepReadsTheSystemCalendar()
    {
        AppViewModels root;
        CalendarService *store = root.calendarViewModel()->localCalendarService();
        QVERIFY(store);
        CalendarEvent event;
        event.title = QStringLiteral("Dentist");
        event.startTime = Clock::now().addingTimeInterval(3600);
        event.endTime = event.startTime.addingTimeInterval(1800);
        QVERIFY(awaitTask(store->createEvent(event)));
        // Clearing here means the line looked for below can come only from the sync step, not from
        // creating the event.
        m_console.clear();
        awaitTask(root.emailViewModel()->syncService()->syncCalendar());
        QVERIFY2(m_console.contains(QStringLiteral("Synced 1 calendar events")),
            qPrintable(m_console.join(u'\n')));
    }

    void realPreloadLoadsEachViewModelAndEndsTheLoadingScreen()
    {
        AppViewModels root;
        QStringList messages;
        QList<double> progress;
        // Both handlers read the property when its signal fires, so the lists hold the values in
        // order. They are connected before the first settle(), while the preload has not begun, so
        // no change is missed.
        connect(&root, &AppViewModels::loadingMessageChanged, this,
            [&] { messages.append(root.loadingMessage()); });
        connect(&root, &AppViewModels::loadingProgressChanged, this,
            [&] { progress.append(root.loadingProgress()); });
        settle();

        // Mail, lists and notes finished; the calendar step still pauses.
        QCOMPARE(messages,
            QStringList(
                {QStringLiteral("Initializing calendars..."), QStringLiteral("Loading emails..."),
                    QStringLiteral("Loading task lists..."), QStringLiteral("Loading notes...")}));
        // Three of the four steps are done, at a quarter each. The calendar step was announced
        // first but is held back by its pause.
        QCOMPARE(root.loadingProgress(), 0.75);
        QCOMPARE(root.emailViewModel()->threadCount(), 2);
        QVERIFY(root.emailViewModel()->isAutoSyncRunning());
        QVERIFY(root.isLoading());

        // Two pauses follow each other. After 0.1 s the calendar step ends and "Ready!" appears;
        // the loading screen then stays for another 0.2 s, so it is still up after 0.19 s and gone
        // after 0.01 s more.
        Clock::advance(0.1);
        settle();
        QCOMPARE(root.loadingMessage(), QStringLiteral("Ready!"));
        QCOMPARE(root.loadingProgress(), 1.0);
        QVERIFY(root.isLoading());
        Clock::advance(0.19);
        settle();
        QVERIFY(root.isLoading());
        // Created just before the last advance, the spy counts nothing but the final change and
        // proves that it is signalled once.
        QSignalSpy finished(&root, &AppViewModels::isLoadingChanged);
        Clock::advance(0.01);
        settle();
        QVERIFY(!root.isLoading());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(progress, QList<double>({0.25, 0.5, 0.75, 1.0}));
    }

    void progressClimbsByQuartersInAnyOrder_data()
    {
        QTest::addColumn<QList<int>>("order");
        // The numbers are step indexes in starting order: 0 is the calendars and 2 the task lists,
        // as the row names show.
        QTest::newRow("table order") << QList<int> {0, 1, 2, 3};
        QTest::newRow("task lists last") << QList<int> {0, 1, 3, 2};
        QTest::newRow("reversed") << QList<int> {3, 2, 1, 0};
        QTest::newRow("calendars last") << QList<int> {1, 3, 2, 0};
    }

    void progressClimbsByQuartersInAnyOrder()
    {
        QFETCH(QList<int>, order);
        GatedAppViewModels root;
        settle();
        // All four steps have started before any is released, so they run side by side and none
        // waits for another.
        QCOMPARE(root.startedSteps(), 4);
        QCOMPARE(root.loadingProgress(), 0.0);
        for (int i = 0; i < order.size(); ++i) {
            root.releaseStep(order[i]);
            settle();
            if (i < order.size() - 1) {
                // Progress depends on how many steps have finished, not on which: in "reversed",
                // releasing 3 and then 2 gives 0.5. The message stays at that of the last step
                // started, because finishing a step does not change it until all are done.
                QCOMPARE(root.loadingProgress(), 0.25 * (i + 1));
                QCOMPARE(root.loadingMessage(), QStringLiteral("Loading notes..."));
            }
        }
        QCOMPARE(root.loadingMessage(), QStringLiteral("Ready!"));
        QCOMPARE(root.progressHistory(), QVariantList({0.25, 0.5, 0.75, 1.0}));
        Clock::advance(0.2);
        settle();
        QVERIFY(!root.isLoading());
    }

    // The root going away mid-preload stops the preload quietly.
    void destroyingTheRootMidwayEndsThePreload_data()
    {
        QTest::addColumn<int>("released");
        // With 2 released, two steps are still waiting when the root goes. With 4, the preload is
        // in the 0.2 s pause after "Ready!".
        QTest::newRow("while the steps run") << 2;
        QTest::newRow("during the last pause") << 4;
    }

    void destroyingTheRootMidwayEndsThePreload()
    {
        QFETCH(int, released);
        auto root = std::make_unique<GatedAppViewModels>();
        settle();
        for (int index = 0; index < released; ++index)
            root->releaseStep(index);
        settle();
        root.reset();
        settle();
        // One second is longer than any pause used here, so a continuation still waiting on the
        // clock would wake now and touch the destroyed root. Nothing is asserted: the test passes
        // by getting through this without a crash.
        Clock::advance(1.0);
        settle();
    }
};

TOVRELA_TEST_MAIN(tst_AppViewModels)
#include "tst_AppViewModels.moc"
