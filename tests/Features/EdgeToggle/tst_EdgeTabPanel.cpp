/*
 * Clicks a real tab window at several points across its width and expects one tap for each click.
 * The QML factory makes the surface, the test takes the window out of it, widens the tab as if the
 * pointer had entered, and only then clicks.
 */
#include "Features/EdgeToggle/EdgeTabWindow.h"
#include "Features/EdgeToggle/QmlEdgePanelFactory.h"
#include "Platform/GuiScreenProvider.h"
#include "Platform/WindowPanelSurface.h"
#include "tests/support/TestEnvironment.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>

// The real tab window as the program makes it, clicked where a pointer pushed to the edge lands.
class tst_EdgeTabPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aClickAnywhereOnTheWideTabOpens_data()
    {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<int>("x");
        // The tab is 24 pixels wide under the pointer, its bar drawn in the middle 10.
        QTest::newRow("left, at the display edge") << "left" << 0;
        // The bar starts at (24 - 10) / 2 = 7 and ends before 17, so 6 and 17 are the nearest
        // pixels beside it; 0 and 23 are the outermost ones.
        QTest::newRow("left, beside the bar") << "left" << 6;
        QTest::newRow("left, on the bar") << "left" << 12;
        QTest::newRow("left, towards the middle") << "left" << 23;
        QTest::newRow("right, at the display edge") << "right" << 23;
        QTest::newRow("right, beside the bar") << "right" << 17;
        QTest::newRow("right, towards the middle") << "right" << 0;
    }

    void aClickAnywhereOnTheWideTabOpens()
    {
        QFETCH(QString, edge);
        QFETCH(int, x);
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const DisplayInfo display {GuiScreenProvider::idOf(screen), QRectF(screen->geometry())};
        // The panels' engine outlives the tab's window.
        QmlEdgePanelFactory factory;
        int taps = 0;
        PanelAnimationDurations instant;
        // Without a duration the widening need not be waited out as an animation.
        instant.tabWidth = 0;
        EdgeTabWindow tab(display, 80, 10, 24, edge, [&taps] { ++taps; }, instant);
        tab.setSurface(factory.createTabSurface(&tab, display));
        auto *surface = dynamic_cast<WindowPanelSurface *>(tab.surface());
        QVERIFY(surface);
        auto *window = qobject_cast<QQuickWindow *>(surface->window());
        QVERIFY(window);
        tab.orderFront();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        tab.setPointerInside(true);
        // The click must wait for the full width: at 10 pixels the content would not reach x = 23.
        QTRY_COMPARE(window->contentItem()->width(), 24.0);
        // Half of the tab's height of 80; only x varies.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(x, 40));
        QTRY_COMPARE(taps, 1);
    }
};

TOVRELA_TEST_MAIN(tst_EdgeTabPanel)
#include "tst_EdgeTabPanel.moc"
