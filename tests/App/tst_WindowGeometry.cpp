/*
 * Checks how a window's saved frame is kept in QSettings and brought back. A table of cases gives
 * clamped() a frame and a list of screens and compares the rectangle it returns. The other tests
 * follow the stored values: a WindowGeometry attached to a live QWindow writes under two keys,
 * load() reads them back as an optional, and initialProperties() turns the result into a property
 * map. QSettings is the state the tests share, so it is emptied before each run.
 */
#include "App/WindowGeometry.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>
#include <QWindow>
#include <QtTest>

using Screens = QList<QRect>;

class tst_WindowGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, so a frame saved by one
    // test cannot answer another's load().
    void init() { QSettings().clear(); }

    void theFrameLandsOnAScreenThatExistsNow_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<QRect>("expected");
        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 2560, 1440);
        QTest::newRow("fits where it was") << QRect(100, 80, 1200, 800) << Screens {left, right}
                                           << QRect(100, 80, 1200, 800);
        QTest::newRow("on the second screen")
            << QRect(2100, 100, 1200, 800) << Screens {left, right} << QRect(2100, 100, 1200, 800);
        // The right edge has to come inside 1920, so x becomes 1920 - 1200 = 720; y and the size
        // stay.
        QTest::newRow("second screen unplugged")
            << QRect(2100, 100, 1200, 800) << Screens {left} << QRect(720, 100, 1200, 800);
        // The frame spans x 1500 to 2700: 420 pixels on the left screen, 780 on the right. The
        // right one wins and x moves up to its edge, 1920.
        QTest::newRow("mostly on the screen it overlaps most")
            << QRect(1500, 100, 1200, 800) << Screens {left, right}
            << QRect(1920, 100, 1200, 800);
        QTest::newRow("above and left of every screen")
            << QRect(-500, -300, 1200, 800) << Screens {left} << QRect(0, 0, 1200, 800);
        QTest::newRow("larger than the screen now")
            << QRect(0, 0, 2560, 1440) << Screens {QRect(0, 0, 1280, 720)}
            << QRect(0, 0, 1280, 720);
        // The usable area starts at y 32, so the frame moves down by 32 and keeps its height.
        QTest::newRow("a panel keeps the top") << QRect(200, 0, 1000, 700)
                                               << Screens {QRect(0, 32, 1920, 1048)}
                                               << QRect(200, 32, 1000, 700);
    }

    void theFrameLandsOnAScreenThatExistsNow()
    {
        QFETCH(QRect, saved);
        QFETCH(Screens, screens);
        QFETCH(QRect, expected);
        QCOMPARE(WindowGeometry::clamped(saved, screens), expected);
    }

    void nothingStoredKeepsTheDefaults()
    {
        QVERIFY(!WindowGeometry::load(QSettings(), {QRect(0, 0, 1920, 1080)}));
    }

    void aWindowComesBackAsItWasLeft()
    {
        const Screens screens {QRect(0, 0, 1920, 1080)};
        {
            QWindow window;
            window.setGeometry(150, 120, 1000, 700);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            WindowGeometry kept(&window);
            window.setGeometry(160, 130, 1010, 710);
            // The write may come after the geometry change, hence the polling. The window's own
            // geometry is the reference, since a window system may place it elsewhere than asked.
            QTRY_COMPARE(QSettings().value(WindowGeometry::frameKey()).toRect(),
                window.geometry());
            QCOMPARE(QSettings().value(WindowGeometry::maximizedKey()).toBool(), false);
        }
        std::optional<WindowGeometry::Saved> saved = WindowGeometry::load(QSettings(), screens);
        QVERIFY(saved);
        QCOMPARE(saved->frame.size(), QSize(1010, 710));
        QVERIFY(!saved->maximized);

        // Maximised: the state is kept, and the frame to come back to stays the normal one.
        {
            QWindow window;
            window.setGeometry(saved->frame);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            WindowGeometry kept(&window);
            // Maximising changes the window's geometry too; the size check below fails if that
            // larger frame replaces the stored 1010 x 710.
            window.showMaximized();
            QTRY_VERIFY(QSettings().value(WindowGeometry::maximizedKey()).toBool());
            kept.save();
        }
        saved = WindowGeometry::load(QSettings(), screens);
        QVERIFY(saved && saved->maximized);
        QCOMPARE(saved->frame.size(), QSize(1010, 710));
        const QVariantMap properties = WindowGeometry::initialProperties(*saved);
        QCOMPARE(properties.value("visibility").toInt(), int(QWindow::Maximized));
        QCOMPARE(properties.value("width").toInt(), 1010);
    }
};

TOVRELA_TEST_MAIN(tst_WindowGeometry)
#include "tst_WindowGeometry.moc"
