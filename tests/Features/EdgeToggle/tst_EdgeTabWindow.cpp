/*
 * Checks where a tab stands, how it widens and narrows, and when it reports clicks, all without a
 * real window. makeTab() joins an EdgeTabWindow to a fake surface that records each requested
 * animation and ends it when told. The tests act on the window and then compare its frame, or the
 * last recorded target, with the expected rectangle.
 */
#include "Features/EdgeToggle/EdgeTabWindow.h"
#include "tests/fakes/FakePanelSurface.h"
#include "tests/support/TestEnvironment.h"

#include <QtTest>

class tst_EdgeTabWindow : public QObject
{
    Q_OBJECT

    struct Tab
    {
        std::unique_ptr<EdgeTabWindow> window;
        // Not owned: the window takes the surface over in setSurface(), and this pointer stays for
        // looking at it.
        FakePanelSurface *surface = nullptr;
        int taps = 0;
    };

    static std::unique_ptr<Tab> makeTab(const QString &edge, double height, const QRectF &display)
    {
        // On the heap because the tap handler keeps the address of this Tab, which must not change
        // when the tab is returned.
        auto tab = std::make_unique<Tab>();
        Tab *raw = tab.get();
        tab->window = std::make_unique<EdgeTabWindow>(
            DisplayInfo {QStringLiteral("d"), display}, height, 10, 24, edge, [raw] { ++raw->taps; });
        auto surface = std::make_unique<FakePanelSurface>();
        tab->surface = surface.get();
        tab->window->setSurface(std::move(surface));
        return tab;
    }

private Q_SLOTS:
    void standsOnItsEdge_data()
    {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<double>("height");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<bool>("right");
        const QRectF display(0, 0, 1920, 1080);
        // Centred vertically: (1080 - 45) / 2 = 517.5. On the right the frame starts at 1920 - 10
        // = 1910.
        QTest::newRow("left") << "left" << 45.0 << QRectF(0, 517.5, 10, 45) << false;
        QTest::newRow("right") << "right" << 45.0 << QRectF(1910, 517.5, 10, 45) << true;
        QTest::newRow("bottom is the left edge") << "bottom" << 45.0 << QRectF(0, 517.5, 10, 45) << false;
        // The comparison is exact, so a capital letter already makes it another text.
        QTest::newRow("any other text is the left edge") << "Right" << 45.0 << QRectF(0, 517.5, 10, 45) << false;
        // The height is not cut to the display: (1080 - 1200) / 2 = -60, so the tab sticks out
        // equally above and below.
        QTest::newRow("taller than the display") << "left" << 1200.0 << QRectF(0, -60, 10, 1200) << false;
    }

    void standsOnItsEdge()
    {
        QFETCH(QString, edge);
        QFETCH(double, height);
        QFETCH(QRectF, frame);
        QFETCH(bool, right);
        auto tab = makeTab(edge, height, QRectF(0, 0, 1920, 1080));
        QCOMPARE(tab->window->frame(), frame);
        QCOMPARE(tab->window->isRightEdge(), right);
    }

    void widensUnderThePointerKeepingTheEdge_data()
    {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<QRectF>("expanded");
        QTest::newRow("left") << "left" << QRectF(0, 517.5, 24, 45);
        // 1920 - 24 = 1896: the left side moves and the right side stays on the display's edge.
        QTest::newRow("right") << "right" << QRectF(1896, 517.5, 24, 45);
    }

    void widensUnderThePointerKeepingTheEdge()
    {
        QFETCH(QString, edge);
        QFETCH(QRectF, expanded);
        auto tab = makeTab(edge, 45, QRectF(0, 0, 1920, 1080));
        const QRectF collapsed = tab->window->frame();
        tab->window->setPointerInside(true);
        QCOMPARE(tab->surface->animations.constLast().target, expanded);
        QCOMPARE(tab->surface->animations.constLast().seconds, 0.15);
        tab->surface->finishAll();
        QVERIFY(tab->window->isExpanded());
        // No pointer locator is set here, so the leave is taken as reported.
        tab->window->setPointerInside(false);
        QCOMPARE(tab->surface->animations.constLast().target, collapsed);
    }

    // Widening moves a right-edge tab under the pointer; a leave reported while the pointer is
    // still on the tab keeps it wide, a real one narrows it.
    void aLeaveWhileThePointerStaysOnTheTabIsIgnored()
    {
        auto tab = makeTab(QStringLiteral("right"), 45, QRectF(0, 0, 1920, 1080));
        // Within the tab both narrow (from 1910) and wide (from 1896). The locator holds a
        // reference, so changing this variable moves the pointer.
        QPointF pointer(1915, 540);
        tab->window->setPointerLocator([&pointer] { return pointer; });
        tab->window->setPointerInside(true);
        tab->surface->finishAll();
        tab->window->setPointerInside(false);
        QVERIFY(tab->window->isExpanded());
        pointer = QPointF(1500, 540);
        tab->window->setPointerInside(false);
        // The state changes when the narrowing starts; its animation has not been finished here.
        QVERIFY(!tab->window->isExpanded());
        QCOMPARE(tab->surface->animations.constLast().target, QRectF(1910, 517.5, 10, 45));
    }

    void reportsEachClickUntilClosed()
    {
        auto tab = makeTab(QStringLiteral("left"), 45, QRectF(0, 0, 1440, 900));
        tab->window->tap();
        tab->window->tap();
        QCOMPARE(tab->taps, 2);
        tab->window->close();
        // After close() a click is no longer counted and a pointer entering starts no animation.
        tab->window->tap();
        tab->window->setPointerInside(true);
        QCOMPARE(tab->taps, 2);
        QVERIFY(tab->surface->animations.isEmpty());
        QVERIFY(tab->surface->closed);
    }

    void followsItsDisplaysNewFrame()
    {
        auto tab = makeTab(QStringLiteral("right"), 45, QRectF(0, 0, 1440, 900));
        tab->window->setDisplayFrame(QRectF(100, 200, 800, 600));
        // The tab keeps its edge and size: 100 + 800 - 10 = 890 across, 200 + (600 - 45) / 2 =
        // 477.5 down.
        QCOMPARE(tab->window->frame(), QRectF(890, 477.5, 10, 45));
    }
};

TOVRELA_TEST_MAIN(tst_EdgeTabWindow)
#include "tst_EdgeTabWindow.moc"
