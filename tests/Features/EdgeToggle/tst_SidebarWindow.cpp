/*
 * Checks the sliding sidebar panel from show to dismissal without a real window or real waiting. A
 * fake surface records frames and animations, and an animation ends only when the test finishes
 * it; timers run when the test advances the manual clock. Settings are usually stored before the
 * panel is built, while a live panel learns of changes through the notifications on the shared
 * settings. Dismissal has two steps: the slide-out starts at once, and the callback that counts it
 * runs when the slide has ended.
 */
#include "Features/EdgeToggle/SidebarSettings.h"
#include "Features/EdgeToggle/SidebarWindow.h"
#include "tests/fakes/FakePanelSurface.h"
#include "tests/support/TestEnvironment.h"
#include "Utilities/Clock.h"

#include <QSettings>
#include <QtTest>

namespace {

// The expected frames derive from this size: the default panel is 380 wide and 80 % of 900 = 720
// high, centred at y = (900 - 720) / 2 = 90.
const DisplayInfo laptop {QStringLiteral("laptop"), QRectF(0, 0, 1440, 900)};

// Writes past the setters, so no signal is sent. A test that changes a value under a live panel
// has to post the matching notification itself.
void store(const char *key, const QVariant &value)
{
    QSettings().setValue(QLatin1String(key), value);
}

} // namespace

class tst_SidebarWindow : public QObject
{
    Q_OBJECT

    struct Panel
    {
        std::unique_ptr<SidebarWindow> window;
        // Borrowed: the window takes over the surface in makePanel(), so this pointer is good only
        // as long as the window keeps it. It is still read after close().
        FakePanelSurface *surface = nullptr;
        int dismissals = 0;
    };

    // Builds a hidden panel with its surface attached. The Panel lives on the heap because the
    // dismissal callback keeps its address, which must stay the same when the result is returned.
    static std::unique_ptr<Panel> makePanel(const QString &edge = QStringLiteral("left"),
        SidebarWindow::Mode mode = SidebarWindow::Mode::compact)
    {
        auto panel = std::make_unique<Panel>();
        Panel *raw = panel.get();
        panel->window = std::make_unique<SidebarWindow>(
            laptop, edge, mode, nullptr, [raw] { ++raw->dismissals; });
        auto surface = std::make_unique<FakePanelSurface>();
        // Taken before the move below, which leaves the local pointer null.
        panel->surface = surface.get();
        panel->window->setSurface(std::move(surface));
        return panel;
    }

    // Ends the slide-in by hand, since the fake would otherwise leave the panel sliding. The clock
    // does not move, so delays that start with the show still have their full length.
    static void showFully(Panel &panel)
    {
        panel.window->show(true);
        panel.surface->finishAll();
    }

private Q_SLOTS:
    void init()
    {
        QSettings().clear();
        // Time now stands still until a test calls Clock::advance(), which makes the delays exact
        // and quick to check.
        Clock::setManual(Date::fromTimeIntervalSince1970(1'800'000'000));
    }
    // QtTest calls this after each row, even a failed one, so the manual clock does not outlast
    // the test.
    void cleanup() { Clock::reset(); }

    void slidesFromBeyondItsEdgeAndBack_data()
    {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<QRectF>("hidden");
        QTest::addColumn<QRectF>("shown");
        // Hidden, the panel sits one full width outside the display: x = -380 on the left. On the
        // right it waits at 1440 and rests at 1440 - 380 = 1060.
        QTest::newRow("left") << "left" << QRectF(-380, 90, 380, 720) << QRectF(0, 90, 380, 720);
        QTest::newRow("right") << "right" << QRectF(1440, 90, 380, 720) << QRectF(1060, 90, 380, 720);
        // An edge other than left and right is treated as left.
        QTest::newRow("bottom is the left edge")
            << "bottom" << QRectF(-380, 90, 380, 720) << QRectF(0, 90, 380, 720);
    }

    void slidesFromBeyondItsEdgeAndBack()
    {
        QFETCH(QString, edge);
        QFETCH(QRectF, hidden);
        QFETCH(QRectF, shown);
        auto panel = makePanel(edge);
        // The panel is already in its waiting position before the first show, so the slide has a
        // place to start from.
        QCOMPARE(panel->surface->frame(), hidden);
        QVERIFY(!panel->surface->isOrderedIn());

        panel->window->show(true);
        const FakePanelSurface::Animation slideIn = panel->surface->animations.constLast();
        QCOMPARE(slideIn.target, shown);
        QCOMPARE(slideIn.seconds, 0.3);
        QCOMPARE(slideIn.easing, QEasingCurve::OutCubic);
        // The surface is made visible when the slide starts, not when it ends, or the movement
        // could not be seen.
        QVERIFY(panel->surface->isOrderedIn());
        panel->surface->finishAll();
        QCOMPARE(panel->window->phase(), SidebarWindow::Phase::shown);

        panel->window->dismiss(true);
        QCOMPARE(panel->surface->animations.constLast().target, hidden);
        // The way out is shorter than the way in, 0.24 against 0.3 seconds.
        QCOMPARE(panel->surface->animations.constLast().seconds, 0.24);
        QCOMPARE(panel->dismissals, 0);
        panel->surface->finishAll();
        // Ordering out and the callback wait for the end of the slide; doing either earlier would
        // cut the movement short.
        QVERIFY(!panel->surface->isOrderedIn());
        QCOMPARE(panel->dismissals, 1);
    }

    void expandedPanelsStartLarge()
    {
        auto panel = makePanel(QStringLiteral("left"), SidebarWindow::Mode::expanded);
        // The expanded mode starts at 1200 by 800, centred at y = (900 - 800) / 2 = 50, and
        // ignores the compact defaults.
        QCOMPARE(panel->surface->frame(), QRectF(-1200, 50, 1200, 800));
    }

    void storedSizesAndTheirFallbacks_data()
    {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QVariant>("height");
        QTest::addColumn<QRectF>("shown");
        // An invalid QVariant means that the key is not written at all, which is a different case
        // from a stored 0 although the result is the same.
        QTest::newRow("absent") << QVariant() << QVariant() << QRectF(0, 90, 380, 720);
        QTest::newRow("zero") << QVariant(0.0) << QVariant(0.0) << QRectF(0, 90, 380, 720);
        // The height is a percentage of the display: 50 % of 900 = 450, and y = (900 - 450) / 2 =
        // 225.
        QTest::newRow("stored") << QVariant(500.0) << QVariant(50.0) << QRectF(0, 225, 500, 450);
        // No limit is applied: 120 % gives 1080, and centring that puts the top at (900 - 1080) /
        // 2 = -90.
        QTest::newRow("out of range, used as stored") << QVariant(1000.0) << QVariant(120.0)
                                                      << QRectF(0, -90, 1000, 1080);
    }

    void storedSizesAndTheirFallbacks()
    {
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QFETCH(QRectF, shown);
        if (width.isValid())
            store(SidebarSettings::widthKey, width);
        if (height.isValid())
            store(SidebarSettings::heightKey, height);
        auto panel = makePanel();
        showFully(*panel);
        QCOMPARE(panel->surface->frame(), shown);
    }

    void opacity_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("alpha");
        QTest::newRow("absent") << QVariant() << 1.0;
        QTest::newRow("zero") << QVariant(0.0) << 1.0;
        QTest::newRow("60") << QVariant(60.0) << 0.6;
    }

    void opacity()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, alpha);
        if (stored.isValid())
            store(SidebarSettings::opacityKey, stored);
        auto panel = makePanel();
        // Checked without a show: the opacity is already applied when the surface is attached.
        QCOMPARE(panel->surface->contentAlpha, alpha);
    }

    // The three notifications reach every panel, shown or not.
    void settingsNotificationsReachEveryPanel()
    {
        auto shown = makePanel();
        auto hidden = makePanel(QStringLiteral("right"));
        showFully(*shown);
        store(SidebarSettings::opacityKey, 75.0);
        SidebarSettings::shared().postVisualChanged();
        QCOMPARE(shown->surface->contentAlpha, 0.75);
        QCOMPARE(hidden->surface->contentAlpha, 0.75);

        // Both values are stored before the single notification, so one resize covers width and
        // height.
        store(SidebarSettings::widthKey, 400.0);
        store(SidebarSettings::heightKey, 50.0);
        SidebarSettings::shared().postSizeChanged();
        const FakePanelSurface::Animation resize = shown->surface->animations.constLast();
        QCOMPARE(resize.target, QRectF(0, 225, 400, 450));
        QCOMPARE(resize.seconds, 0.3);
        // A resize eases in and out, unlike the slide-in, which only eases out.
        QCOMPARE(resize.easing, QEasingCurve::InOutCubic);
        // A hidden panel waits beyond its edge at the new size, so its next show slides in.
        QCOMPARE(hidden->surface->frame(), QRectF(1440, 225, 400, 450));
        QVERIFY(!hidden->surface->isOrderedIn());
    }

    void autoHideAfterTheDelay_data()
    {
        QTest::addColumn<QVariant>("delay");
        QTest::addColumn<double>("seconds");
        QTest::newRow("absent means 5") << QVariant() << 5.0;
        QTest::newRow("zero means 5") << QVariant(0.0) << 5.0;
        QTest::newRow("12") << QVariant(12.0) << 12.0;
    }

    void autoHideAfterTheDelay()
    {
        QFETCH(QVariant, delay);
        QFETCH(double, seconds);
        store(SidebarSettings::autoHideKey, true);
        if (delay.isValid())
            store(SidebarSettings::autoHideDelayKey, delay);
        auto panel = makePanel();
        showFully(*panel);
        // One second short of the delay. With 5 s the clock stands at 4 s here and at 8.99 s after
        // the next advance, well past the first deadline, so the panel stays only if the activity
        // restarted the delay. The last 0.02 s crosses the new deadline.
        Clock::advance(seconds - 1);
        // Activity restarts the delay.
        panel->window->noteActivity();
        Clock::advance(seconds - 0.01);
        QVERIFY(panel->window->isOnScreen());
        Clock::advance(0.02);
        QCOMPARE(panel->window->phase(), SidebarWindow::Phase::slidingOut);
        panel->surface->finishAll();
        QCOMPARE(panel->dismissals, 1);
    }

    void withoutAutoHideNoTimerRuns()
    {
        auto panel = makePanel();
        showFully(*panel);
        QVERIFY(!panel->window->hasInactivityTimer());
        panel->window->noteActivity();
        // A press inside the panel, which counts as use; neither it nor the activity above may
        // start a timer while auto-hide is off.
        panel->window->handleMousePress(QPointF(10, 100));
        QVERIFY(!panel->window->hasInactivityTimer());
    }

    void turningAutoHideOnWhileShownStartsTheTimer()
    {
        auto panel = makePanel();
        showFully(*panel);
        store(SidebarSettings::autoHideKey, true);
        // The shown panel picks up the new value from this notification; it needs no further show
        // to start or stop its timer.
        SidebarSettings::shared().postBehaviorChanged();
        QVERIFY(panel->window->hasInactivityTimer());
        store(SidebarSettings::autoHideKey, false);
        SidebarSettings::shared().postBehaviorChanged();
        QVERIFY(!panel->window->hasInactivityTimer());
    }

    void clicks_data()
    {
        QTest::addColumn<bool>("dismissOnClickOutside");
        QTest::addColumn<QPointF>("click");
        QTest::addColumn<bool>("staysShown");
        QTest::newRow("outside, setting off") << false << QPointF(700, 450) << true;
        QTest::newRow("outside, setting on") << true << QPointF(700, 450) << false;
        QTest::newRow("inside, setting on") << true << QPointF(10, 100) << true;
        // The panel covers x from 0 up to, but not including, 380. QRectF::contains() accepts
        // points on both edges, so it would give the wrong answer here.
        QTest::newRow("on the right edge is outside") << true << QPointF(380, 100) << false;
        QTest::newRow("on the left edge is inside") << true << QPointF(0, 90) << true;
    }

    void clicks()
    {
        QFETCH(bool, dismissOnClickOutside);
        QFETCH(QPointF, click);
        QFETCH(bool, staysShown);
        store(SidebarSettings::dismissOnClickOutsideKey, dismissOnClickOutside);
        auto panel = makePanel();
        showFully(*panel);
        // Clicks are watched even with the setting off; the setting decides what an outside click
        // does.
        QVERIFY(panel->window->isMonitoringClicks());
        panel->window->handleMousePress(click);
        // Read before the slide is finished: a panel that is sliding out no longer counts as on
        // screen.
        QCOMPARE(panel->window->isOnScreen(), staysShown);
        panel->surface->finishAll();
        QCOMPARE(panel->dismissals, staysShown ? 0 : 1);
        if (!staysShown)
            QVERIFY(!panel->window->isMonitoringClicks());
    }

    void takesFocusShortlyAfterShowing()
    {
        auto panel = makePanel();
        panel->window->show(true);
        QCOMPARE(panel->surface->makeKeyCount, 0);
        // Focus is taken 0.1 s after the show, not during the call.
        Clock::advance(0.1);
        QCOMPARE(panel->surface->makeKeyCount, 1);
        // A panel hidden again before then does not take focus.
        panel->window->show(true);
        panel->window->dismiss(true);
        // Goes beyond the 0.1 s delay, so a focus request left over from the show would have run
        // by now.
        Clock::advance(0.2);
        QCOMPARE(panel->surface->makeKeyCount, 1);
    }

    void losingFocusHidesOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("hideWhenFocusLost");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }

    void losingFocusHidesOnlyWhenAsked()
    {
        QFETCH(bool, hideWhenFocusLost);
        store(SidebarSettings::focusAutoHideKey, hideWhenFocusLost);
        auto panel = makePanel();
        showFully(*panel);
        panel->surface->loseFocus();
        // The slide-out starts directly with the loss of focus, so no clock advance is needed.
        QCOMPARE(panel->window->isOnScreen(), !hideWhenFocusLost);
    }

    void aClosedPanelDoesNothing()
    {
        auto panel = makePanel();
        showFully(*panel);
        panel->window->close();
        QVERIFY(panel->surface->closed);
        // Counted after close(), so that only animations started by the two calls below would show
        // up.
        const int animations = int(panel->surface->animations.size());
        panel->window->show(true);
        panel->window->dismiss(true);
        QCOMPARE(panel->surface->animations.size(), animations);
        // Closing is not a dismissal: the callback stays silent.
        QCOMPARE(panel->dismissals, 0);
    }

    void aHideOverTakenByAShowIsIgnoredAndViceVersa()
    {
        auto panel = makePanel();
        panel->window->show(true);      // 0: slide in
        panel->window->dismiss(true);   // 1: slide out, overtakes 0
        // The numbers are positions in the surface's list of animations. Ending 0 late must not
        // set the phase to shown, because the slide-out is already under way.
        panel->surface->finish(0);
        QCOMPARE(panel->window->phase(), SidebarWindow::Phase::slidingOut);
        panel->window->show(true);      // 2: overtakes 1
        // If this outdated end were obeyed, the panel would be ordered out and reported as
        // dismissed while it is sliding in again.
        panel->surface->finish(1);
        QCOMPARE(panel->dismissals, 0);
        QVERIFY(panel->surface->isOrderedIn());
        panel->surface->finish(2);
        QCOMPARE(panel->window->phase(), SidebarWindow::Phase::shown);
    }
};

TOVRELA_TEST_MAIN(tst_SidebarWindow)
#include "tst_SidebarWindow.moc"
