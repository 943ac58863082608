/*
 * Holds the expected symbol, color and color role for five task statuses and checks them against
 * TaskStatusStyle in its default, table and block presentations. The same row is then checked
 * through TaskBoardRules and TaskBlockScheduler, which take the status as raw text, so a change to
 * one look must show up in each of these readers. A last test covers text that matches no status.
 */
#include "Features/Calendar/Rooms/TaskBlockScheduler.h"
#include "Features/TaskLists/TaskBoardRules.h"
#include "Features/TaskLists/TaskStatusStyle.h"
#include "Utilities/ColorTheme.h"
#include "tests/support/TestEnvironment.h"

// Needed for the status column, whose values pass through the meta-type system.
Q_DECLARE_METATYPE(TaskStatus)

namespace {

// The color is taken by value, so the caller's theme color keeps its own alpha. QColor equality
// includes alpha, so a wrong opacity fails the comparison.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

// The one table of status looks, and every view's reader of it.
class tst_TaskStatusStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The three symbol columns differ in two rows: in progress has its own block symbol, and
    // blocked has its own table symbol. The two color columns differ for pending alone.
    void looks_data()
    {
        QTest::addColumn<TaskStatus>("status");
        QTest::addColumn<QString>("listSymbol");
        QTest::addColumn<QString>("tableSymbol");
        QTest::addColumn<QString>("blockSymbol");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("blockColor");
        QTest::addColumn<QString>("colorRole");
        // In a block, pending is drawn at 80% of the secondary text color's opacity; elsewhere it
        // uses the color unchanged.
        QTest::newRow("pending") << TaskStatus::pending << "circle"
                                 << "circle"
                                 << "circle" << ColorTheme::secondaryText()
                                 << withAlpha(ColorTheme::secondaryText(), 0.8) << "secondaryText";
        // The filled inset circle belongs to the block look, while list and table share the arrow.
        QTest::newRow("in progress")
            << TaskStatus::inProgress << "arrow.clockwise.circle"
            << "arrow.clockwise.circle"
            << "circle.inset.filled" << ColorTheme::info() << ColorTheme::info() << "info";
        QTest::newRow("completed") << TaskStatus::completed << "checkmark.circle.fill"
                                   << "checkmark.circle.fill"
                                   << "checkmark.circle.fill" << ColorTheme::success()
                                   << ColorTheme::success() << "success";
        // Shares its color and role with pending, so outside blocks the symbol is what tells the
        // two apart. Its block color stays at full strength.
        QTest::newRow("cancelled") << TaskStatus::cancelled << "xmark.circle"
                                   << "xmark.circle"
                                   << "xmark.circle" << ColorTheme::secondaryText()
                                   << ColorTheme::secondaryText() << "secondaryText";
        // The table shows a triangle where list and block show a circle. The row model's test
        // expects the same triangle.
        QTest::newRow("blocked") << TaskStatus::blocked << "exclamationmark.circle"
                                 << "exclamationmark.triangle"
                                 << "exclamationmark.circle" << ColorTheme::warning()
                                 << ColorTheme::warning() << "warning";
    }

    void looks()
    {
        QFETCH(TaskStatus, status);
        QFETCH(QString, listSymbol);
        QFETCH(QString, tableSymbol);
        QFETCH(QString, blockSymbol);
        QFETCH(QColor, color);
        QFETCH(QColor, blockColor);
        QFETCH(QString, colorRole);
        using Presentation = TaskStatusStyle::Presentation;
        // Called without a presentation, symbol() and color() must give the list look.
        QCOMPARE(TaskStatusStyle::symbol(status), listSymbol);
        QCOMPARE(TaskStatusStyle::symbol(status, Presentation::table), tableSymbol);
        QCOMPARE(TaskStatusStyle::symbol(status, Presentation::block), blockSymbol);
        QCOMPARE(TaskStatusStyle::color(status), color);
        // There is no separate column for table colors, because the table uses the list's color
        // for all five statuses.
        QCOMPARE(TaskStatusStyle::color(status, Presentation::table), color);
        QCOMPARE(TaskStatusStyle::color(status, Presentation::block), blockColor);
        QCOMPARE(TaskStatusStyle::colorRole(status), colorRole);

        // The board's rows, the outline's lines and the calendar block rows read the same table.
        const QString raw = rawValue(status);
        // Passing raw text also tests its way back to a status. If "in progress" were not
        // recognised it would fall back to pending and fail here with "circle".
        QCOMPARE(TaskBoardRules::statusSymbol(raw), listSymbol);
        QCOMPARE(TaskBoardRules::statusColor(raw), color);
        // The scheduler answers with the block look, so pending must come back with the reduced
        // opacity here, unlike on the board.
        QCOMPARE(TaskBlockScheduler::rowStatusSymbol(raw), blockSymbol);
        QCOMPARE(TaskBlockScheduler::rowStatusColor(raw), blockColor);
    }

    void unknownTextReadsAsPending()
    {
        // The text overloads fall back to pending instead of failing or returning nothing: "Done"
        // gives the plain circle, not the checkmark of a completed task.
        QCOMPARE(TaskStatusStyle::symbol(QStringLiteral("Done")), QStringLiteral("circle"));
        // The default presentation applies to text as well, so the color comes back without the
        // block's 0.8 alpha.
        QCOMPARE(TaskStatusStyle::color(QStringLiteral("pending")), ColorTheme::secondaryText());
    }
};

TOVRELA_TEST_MAIN(tst_TaskStatusStyle)
#include "tst_TaskStatusStyle.moc"
