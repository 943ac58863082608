/*
 * Checks a layout that places items left to right and wraps them into lines, using a spacing of 4
 * both between items and between lines. Each row gives item sizes and a proposed width, and
 * expects the total size and every item's top-left offset.
 */
#include "Features/TaskLists/FlowLayoutEngine.h"
#include "tests/support/TestEnvironment.h"

using Sizes = QList<QSizeF>;
using Points = QList<QPointF>;

class tst_FlowLayoutEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<double>("width"); // negative: no proposal
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<Points>("offsets");
        QTest::newRow("nothing") << Sizes {} << 200.0 << QSizeF(0, 0) << Points {};
        // 100 + 4 + 60 = 164 fills the width exactly and stays on one line. At 163 the second item
        // wraps to y = 20 + 4 = 24.
        QTest::newRow("exactly fits")
            << Sizes {{100, 20}, {60, 16}} << 164.0 << QSizeF(164, 20) << Points {{0, 0}, {104, 0}};
        QTest::newRow("one short wraps")
            << Sizes {{100, 20}, {60, 16}} << 163.0 << QSizeF(100, 40) << Points {{0, 0}, {0, 24}};
        QTest::newRow("no proposal means 300")
            << Sizes {{150, 10}, {146, 10}, {10, 10}} << -1.0 << QSizeF(300, 24)
            << Points {{0, 0}, {154, 0}, {0, 14}};
        // An item too wide for the line wraps even when it comes first. The empty line adds only
        // its spacing, so the first item sits at y = 4 and the second at 4 + 10 + 4 = 18.
        QTest::newRow("zero width, one per line")
            << Sizes {{10, 10}, {20, 12}} << 0.0 << QSizeF(20, 30) << Points {{0, 4}, {0, 18}};
        QTest::newRow("wide item not first")
            << Sizes {{50, 10}, {400, 10}, {30, 10}} << 200.0 << QSizeF(400, 38)
            << Points {{0, 0}, {0, 14}, {0, 28}};
        QTest::newRow("wide item first")
            << Sizes {{400, 10}} << 200.0 << QSizeF(400, 14) << Points {{0, 4}};
        // The next line starts below the tallest item, at 30 + 4 = 34. The total width follows the
        // 200 wide item, beyond the proposed 100.
        QTest::newRow("tallest sets the line")
            << Sizes {{10, 10}, {10, 30}, {200, 5}} << 100.0 << QSizeF(200, 39)
            << Points {{0, 0}, {14, 0}, {0, 34}};
    }

    void layout()
    {
        QFETCH(Sizes, sizes);
        QFETCH(double, width);
        QFETCH(QSizeF, size);
        QFETCH(Points, offsets);
        const auto result = FlowLayoutEngine::layout(
            sizes, width < 0 ? std::nullopt : std::optional<double>(width), 4);
        QCOMPARE(result.size, size);
        QCOMPARE(result.offsets, offsets);
    }
};

TOVRELA_TEST_MAIN(tst_FlowLayoutEngine)
#include "tst_FlowLayoutEngine.moc"
