#include "Utilities/CalendarConstants.h"
#include "Utilities/Cursors.h"
#include "tests/support/TestEnvironment.h"

#include <QGuiApplication>
#include <QPalette>

class tst_CalendarConstants : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void separatorsFollowThePalette()
    {
        const QPalette original = QGuiApplication::palette();
        QPalette palette = original;
        palette.setColor(QPalette::PlaceholderText, QColor(200, 190, 170, 200));
        QGuiApplication::setPalette(palette);

        const QColor hour = CalendarConstants::hourSeparatorColor();
        const QColor day = CalendarConstants::daySeparatorColor();
        QCOMPARE(hour.rgb(), QColor(200, 190, 170).rgb());
        QCOMPARE(qRound(hour.alphaF() * 1000), qRound(200 / 255.0 * 0.25 * 1000));
        QCOMPARE(qRound(day.alphaF() * 1000), qRound(200 / 255.0 * 0.15 * 1000));
        QGuiApplication::setPalette(original);
    }

    void gridGeometry()
    {
        // One minute per point: the drag arithmetic of the event blocks depends on it.
        QCOMPARE(CalendarConstants::hourHeight * 24, 1440.0);
        QCOMPARE(CalendarConstants::hourLabelWidth, 46.0);
        QCOMPARE(CalendarConstants::scrollbarWidth, 15.0);
        QCOMPARE(Cursors::resizeUpDown, Qt::SizeVerCursor);
        QCOMPARE(Cursors::pointingHand, Qt::PointingHandCursor);
    }
};

TOVRELA_TEST_MAIN(tst_CalendarConstants)
#include "tst_CalendarConstants.moc"
