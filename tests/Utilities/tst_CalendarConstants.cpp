/*
 * Checks that the calendar's separator colours are derived from the palette's placeholder text
 * colour, with its alpha scaled down.
 */
#include "Utilities/CalendarConstants.h"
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
        // 200/255 is about 0.784, which gives 196 thousandths for the hour line and 118 for the
        // day line. Rounding hides the limited precision of a stored alpha.
        QCOMPARE(qRound(hour.alphaF() * 1000), qRound(200 / 255.0 * 0.25 * 1000));
        QCOMPARE(qRound(day.alphaF() * 1000), qRound(200 / 255.0 * 0.15 * 1000));
        QGuiApplication::setPalette(original);
    }
};

TOVRELA_TEST_MAIN(tst_CalendarConstants)
#include "tst_CalendarConstants.moc"
