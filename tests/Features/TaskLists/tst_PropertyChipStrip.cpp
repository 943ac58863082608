/*
 * Checks how the chip strip places, cuts, measures and paints its chips. The layout rows give the
 * strip's width in chips instead of pixels: `naturalWidths` measures the chips in a strip without
 * a width and `layout` adds those widths up, so the rows do not depend on the font's metrics.
 * Geometry is read from strips outside any window, straight after a setter, while the painting
 * test shows two strips in a window and reads pixels back from grabs of it. Each test builds its
 * own strips, so the tests can run in any order.
 */
#include "Features/TaskLists/PropertyChipStrip.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>
#include <QQuickWindow>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>

namespace {

// The chips' plates at their natural widths: laid out with no width, nothing wraps or is cut.
QList<qreal> naturalWidths(const QStringList &chips)
{
    PropertyChipStrip strip;
    strip.setChips(chips);
    QList<qreal> widths;
    for (int i = 0; i < chips.size(); ++i)
        widths.append(strip.chipRect(i).width());
    return widths;
}

// Pixels of the image close to the colour.
int pixelsOf(const QImage &image, const QColor &color)
{
    // A channel may differ by up to 39, which lets slightly blended glyph edges count. The colours
    // compared must lie further apart than that: the green plate (32, 160, 32) is not counted as
    // red (255, 0, 0), as its red channel alone is 223 away.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 40
                && std::abs(pixel.green() - color.green()) < 40
                && std::abs(pixel.blue() - color.blue()) < 40)
                ++count;
        }
    }
    return count;
}

} // namespace

class tst_PropertyChipStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The strip's width is what the first `fit` chips need side by side, plus `slack`.
    void layout_data()
    {
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<int>("fit");
        QTest::addColumn<qreal>("slack");
        QTest::addColumn<QList<int>>("lines"); // the line each chip lands on
        QTest::addColumn<int>("cut"); // the chip cut to the strip's width, -1 none
        const QString longNote
            = QStringLiteral("Notes: a note far longer than the strip is wide, it has to be cut");
        QTest::newRow("no chips") << QStringList {} << 0 << 100.0 << QList<int> {} << -1;
        QTest::newRow("two fit exactly") << QStringList {"Status: Pending", "Priority: High"} << 2
                                         << 0.0 << QList<int> {0, 0} << -1;
        // The counterpart of the exact fit above: with -0.25 the second chip misses the line by a
        // quarter pixel and moves down, so the fit is not rounded to whole pixels.
        QTest::newRow("a quarter pixel short wraps")
            << QStringList {"Status: Pending", "Priority: High"} << 2 << -0.25
            << QList<int> {0, 1} << -1;
        QTest::newRow("three on two lines")
            << QStringList {"A: 1", "B: 2", "C: 3"} << 2 << 1.0 << QList<int> {0, 0, 1} << -1;
        // The strip is exactly as wide as the first chip. The last chip is compared with the line
        // being filled only, so lines never go backwards and chips keep their given order.
        QTest::newRow("a narrow chip does not go back to an earlier line")
            << QStringList {"Priority: Medium", "Status: Pending", "A: 1"} << 1 << 0.0
            << QList<int> {0, 1, 2} << -1;
        QTest::newRow("too wide in the middle: a line of its own, cut")
            << QStringList {"A: 1", longNote, "B: 2"} << 1 << 20.0 << QList<int> {0, 1, 2} << 1;
        QTest::newRow("too wide first: no empty line above it")
            << QStringList {longNote, "A: 1"} << 0 << 60.0 << QList<int> {0, 1} << 0;
    }

    void layout()
    {
        QFETCH(QStringList, chips);
        QFETCH(int, fit);
        QFETCH(qreal, slack);
        QFETCH(QList<int>, lines);
        QFETCH(int, cut);
        const QList<qreal> natural = naturalWidths(chips);
        PropertyChipStrip strip;
        const qreal spacing = strip.spacing();
        // For two chips that is both widths, one gap and the slack. The guard keeps `fit` 0 from
        // subtracting a gap.
        qreal width = slack + (fit > 1 ? (fit - 1) * spacing : 0);
        for (int i = 0; i < fit; ++i)
            width += natural.at(i);
        strip.setWidth(width);
        strip.setChips(chips);

        QCOMPARE(strip.chipCount(), chips.size());
        const qreal chipHeight = chips.isEmpty() ? 0 : strip.chipRect(0).height();
        qreal right = 0;
        for (int i = 0; i < chips.size(); ++i) {
            const QRectF rect = strip.chipRect(i);
            QCOMPARE(rect.height(), chipHeight);
            QCOMPARE(rect.y(), lines.at(i) * (chipHeight + spacing));
            const bool startsLine = i == 0 || lines.at(i) != lines.at(i - 1);
            QCOMPARE(rect.x(), startsLine ? 0 : strip.chipRect(i - 1).right() + spacing);
            if (i == cut) {
                QCOMPARE(rect.width(), width);
                QVERIFY(strip.shownText(i).endsWith(QChar(0x2026)));
                // A cut text is a prefix of the full text with the ellipsis (U+2026) in place of
                // the rest, so dropping the last character must leave something the full text
                // starts with.
                QVERIFY(chips.at(i).startsWith(strip.shownText(i).chopped(1)));
            } else {
                QCOMPARE(rect.width(), natural.at(i));
                QCOMPARE(strip.shownText(i), chips.at(i));
            }
            right = std::max(right, rect.right());
        }
        const int lineCount = lines.isEmpty() ? 0 : lines.last() + 1;
        QCOMPARE(strip.implicitHeight(),
            lineCount * chipHeight + std::max(0, lineCount - 1) * spacing);
        // The implicit width is the right edge of the widest line, which need not be the last one.
        QCOMPARE(strip.implicitWidth(), right);
        // One index past the end gives a null rectangle instead of failing.
        QCOMPARE(strip.chipRect(int(chips.size())), QRectF());
    }

    // The implicit height follows the texts, the width, the padding and the font; a value's
    // line breaks do not make a chip taller.
    void heightFollowsChanges()
    {
        PropertyChipStrip strip;
        QSignalSpy heights(&strip, &QQuickItem::implicitHeightChanged);
        const QStringList two {"Status: Pending", "Priority: High"};
        strip.setChips(two);
        const qreal line = strip.implicitHeight();
        QVERIFY(line > 0);
        QCOMPARE(heights.size(), 1);
        // Room for the first chip alone sends the second to a new line, hence two lines and one
        // gap.
        strip.setWidth(strip.chipRect(0).width());
        QCOMPARE(strip.implicitHeight(), 2 * line + strip.spacing());
        strip.setWidth(1000);
        QCOMPARE(strip.implicitHeight(), line);
        strip.setVerticalPadding(5);
        // The padding counts above and below the text: from the initial 2 to 5 adds 3 twice, which
        // is 6.
        QCOMPARE(strip.implicitHeight(), line + 6);
        strip.setVerticalPadding(2);
        strip.setFontPixelSize(20);
        QVERIFY(strip.implicitHeight() > line + 8);
        strip.setFontPixelSize(10);
        strip.setChips({QStringLiteral("Notes: one\nand two")});
        QCOMPARE(strip.implicitHeight(), line);
        QCOMPARE(strip.shownText(0), QStringLiteral("Notes: one and two"));
        strip.setChips({});
        QCOMPARE(strip.implicitHeight(), 0);
        QCOMPARE(strip.implicitWidth(), 0);
    }

    // In a window the strip draws each plate with its text, and draws again when its colours
    // or texts change; strips showing the same chip draw it alike.
    void drawsPlatesAndTexts()
    {
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(300, 100);
        // The content item becomes parent and owner of both strips, so they go away with the
        // window.
        auto *strip = new PropertyChipStrip(window.contentItem());
        auto *twin = new PropertyChipStrip(window.contentItem());
        const QColor red(0xFF, 0, 0);
        const QColor blue(0, 0, 0xFF);
        const QColor plate(0x20, 0xA0, 0x20);
        for (PropertyChipStrip *item : {strip, twin}) {
            item->setWidth(300);
            item->setTextColor(red);
            item->setPlateColor(plate);
            item->setChips({QStringLiteral("Status: Pending")});
        }
        twin->setY(50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Each call grabs a fresh frame, so an image taken after a setter shows whether the strip
        // repainted. The rectangle is mapped to the scene because the twin sits 50 pixels lower.
        const auto chipImage = [&](PropertyChipStrip *item) {
            return window.grabWindow().copy(item->mapRectToScene(item->chipRect(0)).toRect());
        };
        QImage image = chipImage(strip);
        // Beyond the text, inside the rounded corners: the plate.
        QCOMPARE(image.pixelColor(image.width() - 2, image.height() / 2), plate);
        QCOMPARE(image.pixelColor(2, image.height() / 2), plate);
        QVERIFY(pixelsOf(image, red) > 20);
        QCOMPARE(chipImage(twin), image);

        strip->setTextColor(blue);
        image = chipImage(strip);
        QCOMPARE(pixelsOf(image, red), 0);
        QVERIFY(pixelsOf(image, blue) > 20);
        // The twin held the same chip and colours until now, so this catches a colour change
        // leaking from one strip into the other.
        QVERIFY(pixelsOf(chipImage(twin), red) > 20);

        const QColor otherPlate(0xC0, 0xC0, 0x20);
        strip->setPlateColor(otherPlate);
        image = chipImage(strip);
        QCOMPARE(image.pixelColor(image.width() - 2, image.height() / 2), otherPlate);

        strip->setChips({});
        // Forty rows stop short of the twin at y 50. A leftover plate would show up here, since
        // its red of 192 is 63 below white.
        const QImage empty = window.grabWindow().copy(0, 0, 300, 40);
        QCOMPARE(pixelsOf(empty, Qt::white), empty.width() * empty.height());
    }
};

TOVRELA_TEST_MAIN(tst_PropertyChipStrip)
#include "tst_PropertyChipStrip.moc"
