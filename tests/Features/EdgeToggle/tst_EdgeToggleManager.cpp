/*
 * Runs EdgeToggleManager on two fake displays, with panels that only record what is asked of them.
 * The tests feed it tab clicks, key presses, display changes and settings, and read back its
 * state, the panels' frames and their animations. A slide stays pending until settle(), finish()
 * or finishAll() ends it, so the state in the middle of a slide can be checked too. The launch and
 * menu tests work on EdgeToggleManager::shared() instead of the manager that init() makes.
 */
#include "App/AppDelegate.h"
#include "App/MenuCommands.h"
#include "Features/EdgeToggle/EdgeTabWindow.h"
#include "Features/EdgeToggle/EdgeToggleManager.h"
#include "Features/EdgeToggle/SidebarSettings.h"
#include "Features/EdgeToggle/SidebarWindow.h"
#include "tests/fakes/FakeEdgePanelFactory.h"
#include "tests/fakes/FakeScreenProvider.h"
#include "tests/support/TestEnvironment.h"
#include "Utilities/Clock.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using State = EdgeToggleManager::SidebarState;

namespace {

// The displays touch at x = 1440 and differ in height, so a frame worked out from the wrong
// display does not match the expected one.
const DisplayInfo displayA {QStringLiteral("A"), QRectF(0, 0, 1440, 900)};
const DisplayInfo displayB {QStringLiteral("B"), QRectF(1440, 0, 1920, 1080)};

} // namespace

class tst_EdgeToggleManager : public QObject
{
    Q_OBJECT

    FakeScreenProvider *screens = nullptr;
    // The test owns all three objects; cleanup() deletes them.
    FakeEdgePanelFactory *factory = nullptr;
    EdgeToggleManager *manager = nullptr;

    FakePanelSurface *tabSurface(const QString &id) const
    {
        return factory->tabSurfaces.value(manager->tab(id));
    }
    FakePanelSurface *sidebarSurface(const QString &id) const
    {
        // Looked up through the manager, so a surface needed after uninstall() or after its
        // display has gone must be fetched beforehand.
        return factory->sidebarSurfaces.value(manager->sidebar(id));
    }
    // Finishes every slide the sidebar of that display has started.
    void settle(const QString &id)
    {
        if (FakePanelSurface *surface = sidebarSurface(id))
            surface->finishAll();
    }

    // The tabs installed, display A's sidebar shown and display B's shown and hidden again.
    void installShownOnAHiddenOnB()
    {
        // Display B ends up with a panel that exists but is hidden, which is not the same as a
        // display whose sidebar was never opened. Each slide is finished before the next click, so
        // nothing is pending afterwards.
        manager->install();
        manager->handleTabTap(displayA.id);
        settle(displayA.id);
        manager->handleTabTap(displayB.id);
        settle(displayB.id);
        manager->handleTabTap(displayB.id);
        settle(displayB.id);
    }

private Q_SLOTS:
    void init()
    {
        // The stored settings are cleared before the shared object reads them again; the other way
        // round it would keep the previous test's values.
        QSettings().clear();
        SidebarSettings::shared().reload();
        screens = new FakeScreenProvider();
        screens->setDisplays({displayA, displayB});
        factory = new FakeEdgePanelFactory();
        manager = new EdgeToggleManager(screens, factory);
    }

    void cleanup()
    {
        // The manager goes first because it was given the screens and the factory.
        delete manager;
        delete factory;
        delete screens;
        Clock::reset();
    }

    void installPutsOneTabOnEveryDisplayOnce()
    {
        manager->install();
        QCOMPARE(manager->tabDisplayIds().size(), 2);
        EdgeTabWindow *tabA = manager->tab(displayA.id);
        // Left edge, 10 wide, 45 high, vertically centred; brought to the front.
        QCOMPARE(tabA->frame(), QRectF(0, 427.5, 10, 45));
        QCOMPARE(tabSurface(displayA.id)->orderFrontCount, 1);
        // Centred on its own display: x starts at 1440 and y is (1080 - 45) / 2 = 517.5.
        QCOMPARE(manager->tab(displayB.id)->frame(), QRectF(1440, 517.5, 10, 45));

        // Installing twice keeps the tabs there are; new ones would leave two on each display.
        manager->install();
        QCOMPARE(manager->tab(displayA.id), tabA);
        QCOMPARE(factory->tabSurfaces.size(), 2);
        // install() also stores the choice, which the next launch follows.
        QCOMPARE(QSettings().value(QLatin1String(SidebarSettings::enabledKey)), QVariant(true));
        QVERIFY(manager->hasShortcutMonitor());
    }

    void uninstallRemovesEverythingAndTheShortcut()
    {
        manager->install();
        manager->handleTabTap(displayA.id);
        // Fetched now because the manager no longer knows these panels after uninstall().
        FakePanelSurface *tab = tabSurface(displayA.id);
        FakePanelSurface *sidebar = sidebarSurface(displayA.id);
        manager->uninstall();
        QVERIFY(tab->closed);
        QVERIFY(sidebar->closed);
        QVERIFY(manager->tabDisplayIds().isEmpty());
        QCOMPARE(manager->sidebarCount(), 0);
        QCOMPARE(manager->currentState(), State::hidden);
        QVERIFY(!EdgeToggleManager::isEnabled());
        // The shortcut passes through to the application.
        QVERIFY(!manager->handleKeyPress(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S));

        // Stored while the manager is uninstalled; the next install() takes the new shortcut and
        // drops the former one. The "cmd" in the text is matched by ControlModifier.
        QSettings().setValue(QLatin1String(SidebarSettings::shortcutKey), QStringLiteral("cmd+alt+k"));
        manager->install();
        QVERIFY(!manager->handleKeyPress(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S));
        QVERIFY(manager->handleKeyPress(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K));
    }

    void tabClicksShowAndHideThatDisplaysSidebar()
    {
        manager->install();
        manager->handleTabTap(displayA.id);
        QCOMPARE(manager->state(displayA.id), State::compact);
        QCOMPARE(manager->currentState(), State::compact);
        QCOMPARE(manager->activeScreen(), std::optional<QString>(displayA.id));
        FakePanelSurface *surface = sidebarSurface(displayA.id);
        // The panel takes 80 % of the display's height, centred: 900 * 0.8 = 720 and (900 - 720) /
        // 2 = 90.
        QCOMPARE(surface->animations.constLast().target, QRectF(0, 90, 380, 720));

        manager->handleTabTap(displayA.id);
        // Hidden at once, before the slide-out ends.
        QCOMPARE(manager->state(displayA.id), State::hidden);
        settle(displayA.id);
        QVERIFY(!surface->isOrderedIn());
        // Exactly its own width of 380 beyond the left edge, so nothing of it remains on the
        // display.
        QCOMPARE(surface->frame().x(), -380.0);

        // The panel is made once and reused.
        manager->handleTabTap(displayA.id);
        QCOMPARE(factory->sidebarsMade, 1);
        QCOMPARE(manager->state(displayA.id), State::compact);
    }

    // A click on a wide tab opens the sidebar over it: the tab is no longer under the pointer,
    // though the pointer is still within its frame, and no later leave reaches it. Once the
    // pointer is elsewhere the tab is narrow again, flush with its edge.
    void aTabClickedOpenIsNarrowOnceThePointerIsElsewhere_data()
    {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<bool>("leaveReported");
        QTest::addColumn<QPointF>("onTab");
        QTest::addColumn<QPointF>("elsewhere");
        QTest::addColumn<QRectF>("narrow");
        // The pointer starts within the tab (y from 427.5 to 472.5) and moves to a point over the
        // open sidebar, which covers x from 0 to 380. On the right the sidebar starts at 1440 -
        // 380 = 1060, so 1250 lies over it.
        QTest::newRow("left, leave reported")
            << "left" << true << QPointF(5, 450) << QPointF(190, 300) << QRectF(0, 427.5, 10, 45);
        QTest::newRow("left, no leave")
            << "left" << false << QPointF(5, 450) << QPointF(190, 300) << QRectF(0, 427.5, 10, 45);
        QTest::newRow("right, leave reported") << "right" << true << QPointF(1435, 450)
                                               << QPointF(1250, 300) << QRectF(1430, 427.5, 10, 45);
        QTest::newRow("right, no leave") << "right" << false << QPointF(1435, 450)
                                         << QPointF(1250, 300) << QRectF(1430, 427.5, 10, 45);
    }

    void aTabClickedOpenIsNarrowOnceThePointerIsElsewhere()
    {
        QFETCH(QString, edge);
        QFETCH(bool, leaveReported);
        QFETCH(QPointF, onTab);
        QFETCH(QPointF, elsewhere);
        QFETCH(QRectF, narrow);
        // The clock is made manual before the tab exists, so that its pointer watch runs on
        // Clock::advance() and not on real time.
        Clock::setManual(Date::fromTimeIntervalSince1970(1'800'000'000));
        QSettings().setValue(QLatin1String(SidebarSettings::positionKey), edge);
        // The edge has to be in place before install(), which makes the tabs from the settings.
        SidebarSettings::shared().reload();
        manager->install();
        EdgeTabWindow *tab = manager->tab(displayA.id);
        FakePanelSurface *tabPanel = tabSurface(displayA.id);

        // The position and the enter are separate: the screen provider says where the pointer is,
        // and setPointerInside() reports what the window noticed.
        screens->setPointer(onTab);
        tab->setPointerInside(true);
        tabPanel->finishAll();
        QCOMPARE(tab->frame().width(), 24.0);
        tab->tap();
        settle(displayA.id);
        QVERIFY(manager->sidebar(displayA.id)->isOnScreen());
        // With the pointer still within the tab's frame, this leave must not narrow it; the later
        // check of the position has to do so in both cases.
        if (leaveReported)
            tab->setPointerInside(false);
        Clock::advance(1);
        // Still on the spot the click was made: nothing changes yet.
        QVERIFY(tab->isExpanded());

        screens->setPointer(elsewhere);
        // One interval is enough: the tab notices by itself, with no further event from its
        // window.
        Clock::advance(EdgeTabWindow::pointerWatchInterval);
        QVERIFY(!tab->isExpanded());
        tabPanel->finishAll();
        QCOMPARE(tab->frame(), narrow);
        // Nothing more is animated while the pointer stays away.
        const qsizetype animations = tabPanel->animations.size();
        Clock::advance(5);
        QCOMPARE(tabPanel->animations.size(), animations);
    }

    // Each display has its own sidebar state: showing one never hides or blocks another.
    void displaysKeepTheirOwnState()
    {
        manager->install();
        manager->handleTabTap(displayA.id);
        settle(displayA.id);
        manager->handleTabTap(displayB.id);
        QCOMPARE(manager->state(displayA.id), State::compact);
        QCOMPARE(manager->state(displayB.id), State::compact);
        QVERIFY(manager->sidebar(displayA.id)->isOnScreen());
        // On display B the height is 1080 * 0.8 = 864 and the top (1080 - 864) / 2 = 108.
        QCOMPARE(sidebarSurface(displayB.id)->animations.constLast().target,
            QRectF(1440, 108, 380, 864));

        manager->handleTabTap(displayB.id);
        settle(displayB.id);
        QCOMPARE(manager->state(displayB.id), State::hidden);
        // The overall state stays compact as long as another display's sidebar is shown.
        QCOMPARE(manager->currentState(), State::compact);
        QVERIFY(manager->sidebar(displayA.id)->isOnScreen());
    }

    void aLateSlideOutDoesNotHideThePanelShownAgain()
    {
        manager->install();
        manager->handleTabTap(displayA.id);
        FakePanelSurface *surface = sidebarSurface(displayA.id);
        // Animations are numbered in the order they start: 0 is the first slide-in, 1 the
        // slide-out and 2 the second slide-in.
        surface->finish(0);
        manager->handleTabTap(displayA.id); // slide-out starts
        manager->handleTabTap(displayA.id); // shown again before it ends
        QCOMPARE(surface->pendingCount(), 2);
        // Remembered because only the end of a slide-out takes the panel off the screen; the
        // overtaken one must not add to this count.
        const int outs = surface->orderOutCount;
        surface->finish(1); // the overtaken slide-out completes late
        QCOMPARE(surface->orderOutCount, outs);
        QVERIFY(manager->sidebar(displayA.id)->isOnScreen());
        QCOMPARE(manager->state(displayA.id), State::compact);
        surface->finish(2);
        // The phase is shown only once the latest slide-in has ended; the late end of the
        // slide-out did not disturb it.
        QCOMPARE(manager->sidebar(displayA.id)->phase(), SidebarWindow::Phase::shown);
        QCOMPARE(surface->frame(), QRectF(0, 90, 380, 720));
    }

    void aHiddenPanelIgnoresClicksAndTimers()
    {
        // Both ways a shown panel can close by itself are switched on in this test, a click
        // outside here and inactivity further down. On a hidden panel neither may start anything.
        QSettings().setValue(QLatin1String(SidebarSettings::dismissOnClickOutsideKey), true);
        manager->install();
        manager->handleTabTap(displayA.id);
        settle(displayA.id);
        manager->handleTabTap(displayA.id);
        settle(displayA.id);
        SidebarWindow *sidebar = manager->sidebar(displayA.id);
        FakePanelSurface *surface = sidebarSurface(displayA.id);
        // Watching starts after the panel has been hidden, so any signal counted comes from the
        // steps below.
        QSignalSpy states(manager, &EdgeToggleManager::stateChanged);
        const int animations = int(surface->animations.size());

        Clock::setManual(Date::fromTimeIntervalSince1970(1'800'000'000));
        QSettings().setValue(QLatin1String(SidebarSettings::autoHideKey), true);
        SidebarSettings::shared().postBehaviorChanged();
        QVERIFY(!sidebar->hasInactivityTimer());
        sidebar->noteActivity();
        QVERIFY(!sidebar->hasInactivityTimer());
        // On display A but outside the panel, whose shown frame ends at x = 380; on a shown panel
        // this would be a click outside.
        sidebar->handleMousePress(QPointF(700, 450));
        Clock::advance(60);
        QCOMPARE(surface->animations.size(), animations);
        QCOMPARE(states.count(), 0);
        QCOMPARE(manager->state(displayA.id), State::hidden);
    }

    void aPanelThatHidesItselfReportsHiddenWhenItsSlideEnds()
    {
        manager->install();
        manager->handleTabTap(displayA.id);
        settle(displayA.id);
        manager->sidebar(displayA.id)->dismiss(true); // the close button
        // Unlike a click on the tab, which sets hidden at once, the panel's own dismissal changes
        // the manager's state only when the slide has ended.
        QCOMPARE(manager->state(displayA.id), State::compact);
        settle(displayA.id);
        QCOMPARE(manager->state(displayA.id), State::hidden);
    }

    void displaysComingAndGoing()
    {
        manager->install();
        manager->handleTabTap(displayB.id);
        // Fetched before the display goes. Its slide-in is still pending, so removal is tested on
        // a panel in motion.
        FakePanelSurface *sidebarB = sidebarSurface(displayB.id);
        FakePanelSurface *tabB = tabSurface(displayB.id);
        screens->removeDisplay(displayB.id);
        QVERIFY(tabB->closed);
        QVERIFY(sidebarB->closed);
        QCOMPARE(manager->state(displayB.id), State::hidden);
        QCOMPARE(manager->currentState(), State::hidden);
        QCOMPARE(manager->tabDisplayIds(), QStringList {displayA.id});

        // Set after A's tab was made; the tab for the new display takes both values when it is
        // made.
        QSettings().setValue(QLatin1String(SidebarSettings::tabHeightKey), 70.0);
        QSettings().setValue(QLatin1String(SidebarSettings::positionKey), QStringLiteral("right"));
        const DisplayInfo displayC {QStringLiteral("C"), QRectF(0, 900, 800, 600)};
        screens->addDisplay(displayC);
        // 800 - 10 = 790 across and 900 + (600 - 70) / 2 = 1165 down, counted from the display's
        // own origin.
        QCOMPARE(manager->tab(displayC.id)->frame(), QRectF(790, 1165, 10, 70));

        manager->uninstall();
        // Once uninstalled, the manager makes no tab for a display that appears.
        screens->addDisplay(displayB);
        QVERIFY(manager->tabDisplayIds().isEmpty());
    }

    // A display that moves or changes size keeps its tab and panel, which follow its frame.
    void tabsAndPanelsFollowADisplaysNewFrame()
    {
        manager->install();
        manager->handleTabTap(displayA.id);
        settle(displayA.id);
        screens->moveDisplay(displayA.id, QRectF(-1280, 0, 1280, 1024));
        // The tab is centred anew, (1024 - 45) / 2 = 489.5. The sidebar is resized as well: 1024 *
        // 0.8 = 819.2, with its top at 102.4.
        QCOMPARE(manager->tab(displayA.id)->frame(), QRectF(-1280, 489.5, 10, 45));
        QCOMPARE(manager->sidebar(displayA.id)->frame(), QRectF(-1280, 102.4, 380, 819.2));
        QVERIFY(manager->sidebar(displayA.id)->isOnScreen());
    }

    void aWorkspaceSwitchBringsForwardOnlyWhatIsShown()
    {
        installShownOnAHiddenOnB();
        // Counts are taken before the switch because showing the panels has already brought them
        // to the front.
        const int frontA = sidebarSurface(displayA.id)->orderFrontCount;
        const int frontB = sidebarSurface(displayB.id)->orderFrontCount;
        const int tabFront = tabSurface(displayB.id)->orderFrontCount;
        screens->switchWorkspace();
        QCOMPARE(sidebarSurface(displayA.id)->orderFrontCount, frontA + 1);
        // Raising the hidden sidebar too would put it back on the screen without a click.
        QCOMPARE(sidebarSurface(displayB.id)->orderFrontCount, frontB);
        QVERIFY(!sidebarSurface(displayB.id)->isOrderedIn());
        QCOMPARE(tabSurface(displayB.id)->orderFrontCount, tabFront + 1);
    }

    void theShortcutActsOnTheDisplayUnderThePointer_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<int>("mainIndex");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside A") << QPointF(10, 10) << 0 << displayA.id;
        QTest::newRow("inside B") << QPointF(2000, 500) << 0 << displayB.id;
        // x = 1440 is both A's right end and B's left one. A frame includes its minimum and
        // excludes its maximum, so a shared border belongs to one display only.
        QTest::newRow("minimum edge of B is inside") << QPointF(1440, 0) << 0 << displayB.id;
        // 1440 + 1920 = 3360 lies just past B. No display contains the point, so the main one is
        // taken, here index 0.
        QTest::newRow("maximum edge of B is outside") << QPointF(3360, 100) << 0 << displayA.id;
        QTest::newRow("below both, main display") << QPointF(100, 5000) << 1 << displayB.id;
        // An index of -1 means that there is no main display; the first in the list is the last
        // resort.
        QTest::newRow("no main display, first one") << QPointF(100, 5000) << -1 << displayA.id;
    }

    void theShortcutActsOnTheDisplayUnderThePointer()
    {
        QFETCH(QPointF, pointer);
        QFETCH(int, mainIndex);
        QFETCH(QString, expected);
        manager->install();
        screens->setPointer(pointer);
        screens->setMainIndex(mainIndex);
        QVERIFY(manager->handleKeyPress(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S));
        // Deferred to the next turn of the event loop.
        QCOMPARE(manager->currentState(), State::hidden);
        QTRY_COMPARE(manager->state(expected), State::compact);
        // Only the chosen display got a sidebar; the other has not even had one made.
        QCOMPARE(manager->sidebarCount(), 1);
    }

    void theShortcutDoesNothingWithoutDisplays()
    {
        manager->install();
        // The displays go after install(), so the shortcut finds neither one under the pointer nor
        // one to fall back on.
        screens->setDisplays({});
        manager->toggleSidebarUnderPointer();
        QCOMPARE(manager->sidebarCount(), 0);
    }

    void aKeyPressReachingAWindowIsSwallowedOnlyWhenItMatches()
    {
        manager->install();
        // Never shown: sending the events straight to it is enough for the manager to see them.
        QWindow window;
        QKeyEvent other(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
        QCoreApplication::sendEvent(&window, &other);
        // A match acts in a later turn of the event loop, so that turn must pass before hidden
        // proves that nothing was started.
        QCoreApplication::processEvents();
        QCOMPARE(manager->currentState(), State::hidden);
        QKeyEvent match(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier,
            QStringLiteral("S"));
        // True here means that the press was consumed.
        QVERIFY(QCoreApplication::sendEvent(&window, &match));
        QTRY_COMPARE(manager->currentState(), State::compact);
    }

    void showOnAllWorkspacesReachesExistingPanels()
    {
        manager->install();
        manager->handleTabTap(displayA.id);
        // Changed while tabs and a sidebar exist; they follow without a reinstall.
        SidebarSettings::shared().setShowOnAllWorkspaces(false);
        QVERIFY(!tabSurface(displayA.id)->onAllWorkspaces);
        QVERIFY(!sidebarSurface(displayA.id)->onAllWorkspaces);
        SidebarSettings::shared().setShowOnAllWorkspaces(true);
        QVERIFY(tabSurface(displayB.id)->onAllWorkspaces);
    }

    void reinstallOnlyWhileSwitchedOn()
    {
        manager->install();
        EdgeTabWindow *before = manager->tab(displayA.id);
        QSettings().setValue(QLatin1String(SidebarSettings::positionKey), QStringLiteral("right"));
        manager->reinstall();
        // The tabs are replaced, not moved, so a pointer to a tab must not be used after
        // reinstall().
        QVERIFY(manager->tab(displayA.id) != before);
        QCOMPARE(manager->tab(displayA.id)->frame().x(), 1430.0);
        QVERIFY(EdgeToggleManager::isEnabled());
        manager->uninstall();
        // After uninstall() a reinstall does nothing; it must not switch the tabs back on.
        manager->reinstall();
        QVERIFY(manager->tabDisplayIds().isEmpty());
        QVERIFY(!EdgeToggleManager::isEnabled());
    }

    // What the user set up in a sidebar (its switches, the list it shows) lives in its panel:
    // moving the tabs to the other edge moves the panels along instead of making new ones.
    void aNewEdgeKeepsEachSidebarAndMovesIt()
    {
        installShownOnAHiddenOnB();
        SidebarWindow *shown = manager->sidebar(displayA.id);
        SidebarWindow *hidden = manager->sidebar(displayB.id);
        QVERIFY(shown && hidden);

        SidebarSettings::shared().setEdgePosition(QStringLiteral("right"));
        // The tabs are made anew, while the sidebars are kept and given the new edge.
        manager->reinstall();
        QCOMPARE(manager->sidebar(displayA.id), shown);
        QCOMPARE(manager->sidebar(displayB.id), hidden);
        QVERIFY(!sidebarSurface(displayA.id)->closed);
        QCOMPARE(shown->edge(), QStringLiteral("right"));
        QCOMPARE(manager->state(displayA.id), State::compact);
        // A shown panel moves over at once and stays shown, its right side on the display's at
        // 1440.
        QCOMPARE(shown->frame().right(), displayA.frame.right());
        QCOMPARE(manager->state(displayB.id), State::hidden);
        // The hidden one waits beyond the new edge and slides in from there.
        QCOMPARE(hidden->frame().left(), displayB.frame.right());
        // Shown again from its new place, the panel ends flush with the right edge.
        manager->handleTabTap(displayB.id);
        settle(displayB.id);
        QCOMPARE(hidden->frame().right(), displayB.frame.right());
    }

    void everySettingsCallOpensAnotherWindow()
    {
        manager->showSettings();
        manager->showSettings();
        QCOMPARE(factory->settingsWindowsOpened, 2);
    }

    // The stored choice holds at launch: tabs switched off stay off.
    void launchFollowsTheStoredChoice_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("installed");
        // An invalid variant stands for a missing key; the test then removes the key, and tabs are
        // on by default.
        QTest::newRow("never set") << QVariant() << true;
        QTest::newRow("on") << QVariant(true) << true;
        QTest::newRow("off") << QVariant(false) << false;
    }

    void launchFollowsTheStoredChoice()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, installed);
        // Must come before the choice is stored, because uninstall() itself stores that the tabs
        // are off.
        EdgeToggleManager::shared().uninstall();
        if (stored.isValid())
            QSettings().setValue(QLatin1String(SidebarSettings::enabledKey), stored);
        else
            QSettings().remove(QLatin1String(SidebarSettings::enabledKey));
        AppDelegate delegate;
        delegate.setStartsUpdateController(false);
        delegate.applicationDidFinishLaunching(nullptr);
        QCOMPARE(EdgeToggleManager::shared().isInstalled(), installed);
        // Launching leaves the stored choice as it was: off stays off, and a missing one now
        // counts as on.
        QCOMPARE(EdgeToggleManager::isEnabled(), installed);
        // The shared manager outlives the test, so its tabs are removed again.
        EdgeToggleManager::shared().uninstall();
    }

    void menuToggleInstallsAndRemovesTheTabs()
    {
        MenuCommands commands;
        // Installed before the spy exists, so this change is not among those counted.
        EdgeToggleManager::shared().install();
        QSignalSpy changed(&commands, &MenuCommands::edgeToggleEnabledChanged);
        commands.setEdgeToggleEnabled(false);
        QVERIFY(!EdgeToggleManager::shared().isInstalled());
        commands.setEdgeToggleEnabled(true);
        QVERIFY(EdgeToggleManager::shared().isInstalled());
        // One signal for each switch, off and on.
        QCOMPARE(changed.count(), 2);
        // A switch elsewhere (the settings section) moves the check mark too.
        EdgeToggleManager::shared().uninstall();
        QCOMPARE(changed.count(), 3);
        QVERIFY(!commands.edgeToggleEnabled());
    }
};

TOVRELA_TEST_MAIN(tst_EdgeToggleManager)
#include "tst_EdgeToggleManager.moc"
