/*
 * Checks where a 400 x 420 editor is placed relative to a block, given the window and the
 * available screen area. Each row gives the geometry and the expected mode, edge and position; the
 * test calls place once and compares all three. It then converts the position to global
 * coordinates and checks two general rules: the editor stays inside its area where it can, and it
 * does not cover the block. Only rectangles are involved, so no window is opened.
 */
#include "Platform/PopupPlacement.h"

#include <QTest>

// Makes both enums known to the meta-type system, through which test tables store and fetch their
// columns.
Q_DECLARE_METATYPE(PopupPlacement::Mode)
Q_DECLARE_METATYPE(PopupPlacement::Edge)

class tst_PopupPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A 400 x 420 editor beside an event block. The screen is 1600 x 1000 with a 30-point panel
    // at the top, so its available area starts at y 30.
    void place_data()
    {
        QTest::addColumn<QRectF>("window");
        QTest::addColumn<QRectF>("anchor");
        QTest::addColumn<QRectF>("screenArea");
        QTest::addColumn<PopupPlacement::Mode>("mode");
        QTest::addColumn<PopupPlacement::Edge>("edge");
        // In the window's coordinates inside it, global for an own window.
        QTest::addColumn<QPointF>("position");

        const QRectF screen(0, 30, 1600, 970);
        // Spans x 100 to 1500 and y 60 to 960 in global coordinates; the rows subtract 100 and 60
        // to get positions inside it.
        const QRectF mainWindow(100, 60, 1400, 900);
        using Mode = PopupPlacement::Mode;
        using Edge = PopupPlacement::Edge;

        // The gap to the block is 8: 500 + 190 + 8 = 698, and the editor ends at 1098, well before
        // 1500.
        QTest::newRow("week grid: right of the block, inside")
            << mainWindow << QRectF(500, 300, 190, 60) << screen << Mode::inWindow << Edge::right
            << QPointF(698 - 100, 300 - 60);
        // On the right the editor would end at 1498 + 400 = 1898, past 1500, so it goes left: 1300
        // - 8 - 400 = 892.
        QTest::newRow("last day column: left of the block, inside")
            << mainWindow << QRectF(1300, 300, 190, 60) << screen << Mode::inWindow << Edge::left
            << QPointF(892 - 100, 300 - 60);
        // Starting at y 900 it would end at 1320; the lowest start that fits is 960 - 420 = 540,
        // or 480 inside the window.
        QTest::newRow("late block: slid up to the window's bottom edge")
            << mainWindow << QRectF(500, 900, 190, 45) << screen << Mode::inWindow << Edge::right
            << QPointF(598, 960 - 420 - 60);
        QTest::newRow("block scrolled half out at the top: slid down into the window")
            << mainWindow << QRectF(500, 20, 190, 120) << screen << Mode::inWindow << Edge::right
            << QPointF(598, 0);
        // Neither side has 400 points free. Below, 300 + 60 + 8 = 368 leaves enough height, and x
        // slides from 1210 back to 1200 so that the editor ends at 1600.
        QTest::newRow("pane as wide as the editor: below the block, inside")
            << QRectF(1200, 30, 400, 970) << QRectF(1210, 300, 380, 60) << screen << Mode::inWindow
            << Edge::bottom << QPointF(0, 368 - 30);
        // Below it would end at 868 + 420 = 1288, past 1000, so the editor goes above the block.
        QTest::newRow("block at the bottom of such a pane: above it, inside")
            << QRectF(1200, 30, 400, 970) << QRectF(1200, 800, 400, 60) << screen << Mode::inWindow
            << Edge::top << QPointF(0, 800 - 8 - 420 - 30);
        // The pane is 350 wide and cannot hold 400, hence an own window, whose position is global.
        QTest::newRow("narrow sidebar at the right edge: own window left of the block")
            << QRectF(1250, 30, 350, 970) << QRectF(1300, 300, 290, 60) << screen << Mode::ownWindow
            << Edge::left << QPointF(1300 - 8 - 400, 300);
        QTest::newRow("narrow sidebar at the left edge: own window right of the block")
            << QRectF(0, 30, 350, 970) << QRectF(50, 400, 290, 60) << screen << Mode::ownWindow
            << Edge::right << QPointF(348, 400);
        QTest::newRow("small window: own window beside the block")
            << QRectF(50, 50, 320, 300) << QRectF(60, 60, 100, 40) << screen << Mode::ownWindow
            << Edge::right << QPointF(168, 60);
        // The height from the block would be 0, which lies under the panel, so it is raised to 30.
        QTest::newRow("own window kept below the top panel")
            << QRectF(1300, 0, 300, 200) << QRectF(1310, 0, 200, 40) << screen << Mode::ownWindow
            << Edge::left << QPointF(902, 30);
        QTest::newRow("own window kept above the screen's bottom edge")
            << QRectF(0, 700, 300, 300) << QRectF(10, 900, 200, 60) << screen << Mode::ownWindow
            << Edge::right << QPointF(218, 1000 - 420);
        // No edge has room: right ends at 1108, left starts at -308, below ends at 928, above
        // starts at -328. The right edge is kept and x is pushed back to 800 - 400 = 400, over the
        // block.
        QTest::newRow("beside the block nowhere on the screen: pushed inside it")
            << QRectF(0, 0, 700, 500) << QRectF(100, 100, 600, 400) << QRectF(0, 0, 800, 600)
            << Mode::ownWindow << Edge::right << QPointF(400, 100);
        // Aligning the far edge would give 300 - 400 = -100; the top left corner takes precedence,
        // so the result is 0.
        QTest::newRow("editor larger than the screen: its corner stays on the screen")
            << QRectF(0, 0, 300, 300) << QRectF(10, 10, 50, 50) << QRectF(0, 0, 300, 300)
            << Mode::ownWindow << Edge::right << QPointF(0, 0);
        // An empty screen rectangle means unknown, and the window's rectangle is used as the limit
        // instead.
        QTest::newRow("screen unknown: the window's area")
            << QRectF(0, 0, 300, 300) << QRectF(10, 10, 50, 50) << QRectF() << Mode::ownWindow
            << Edge::right << QPointF(0, 0);
    }

    void place()
    {
        QFETCH(QRectF, window);
        QFETCH(QRectF, anchor);
        QFETCH(QRectF, screenArea);
        QFETCH(PopupPlacement::Mode, mode);
        QFETCH(PopupPlacement::Edge, edge);
        QFETCH(QPointF, position);

        const PopupPlacement placement
            = PopupPlacement::place(anchor, window, QSizeF(400, 420), screenArea);
        QCOMPARE(placement.mode, mode);
        QCOMPARE(placement.edge, edge);
        QCOMPARE(placement.position, position);

        // Wherever it goes, the editor lies wholly inside the area it was placed in whenever it
        // can, and never over the block when it fits beside it.
        const QRectF global(mode == PopupPlacement::Mode::inWindow
                ? placement.position + window.topLeft() : placement.position,
            QSizeF(400, 420));
        // Mirrors that fallback, so the row with the unknown screen is measured against the
        // window.
        const QRectF area = mode == PopupPlacement::Mode::inWindow
            ? window : (screenArea.isEmpty() ? window : screenArea);
        // An area smaller than the editor cannot contain it, so such rows are checked by their
        // expected position alone.
        if (area.width() >= 400 && area.height() >= 420) {
            QVERIFY2(area.contains(global), qPrintable(QStringLiteral("outside its area")));
            // The exception is found by the row's name, so the text here and in the table must
            // change together.
            if (QTest::currentDataTag() != QByteArray("beside the block nowhere on the screen: pushed inside it"))
                QVERIFY(!global.intersects(anchor));
        }
    }
};

QTEST_APPLESS_MAIN(tst_PopupPlacement)
#include "tst_PopupPlacement.moc"
