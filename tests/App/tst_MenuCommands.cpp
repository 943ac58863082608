/*
 * Checks the state behind the menu items: one stored setting, and requests that go out as signals
 * for others to act on. Settings are cleared before each test, so each one starts from the
 * defaults.
 */
#include "App/MenuCommands.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class tst_MenuCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QSettings().clear(); }

    void edgeToggleSettingIsStored()
    {
        MenuCommands commands;
        // With nothing stored, the toggle counts as enabled.
        QVERIFY(commands.edgeToggleEnabled());
        QSignalSpy changed(&commands, &MenuCommands::edgeToggleEnabledChanged);
        commands.setEdgeToggleEnabled(false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QSettings().value(QStringLiteral("edgeToggleEnabled")), QVariant(false));
        // A second object has seen none of the calls above, so it can know the value only from the
        // settings.
        QVERIFY(!MenuCommands().edgeToggleEnabled());
        commands.setEdgeToggleEnabled(true);
        QCOMPARE(QSettings().value(QStringLiteral("edgeToggleEnabled")), QVariant(true));
        QCOMPARE(changed.count(), 2);
    }

    void undoAndRedoAskOnlyWhenPossible()
    {
        MenuCommands commands;
        QSignalSpy undo(&commands, &MenuCommands::undoRequested);
        QSignalSpy redo(&commands, &MenuCommands::redoRequested);
        commands.undo();
        commands.redo();
        QCOMPARE(undo.count() + redo.count(), 0);
        commands.setCanUndo(true);
        commands.setCanRedo(true);
        commands.undo();
        // Two redo calls give two signals: a request does not reset the flag, which stays as last
        // set through setCanRedo.
        commands.redo();
        commands.redo();
        QCOMPARE(undo.count(), 1);
        QCOMPARE(redo.count(), 2);
    }

    // Each choice of "Edge Toggle Settings..." asks for another window.
    void settingsItemAsksEveryTime()
    {
        MenuCommands commands;
        QVERIFY(commands.edgeToggleSettingsAvailable());
        QSignalSpy requested(&commands, &MenuCommands::edgeToggleSettingsRequested);
        commands.showEdgeToggleSettings();
        commands.showEdgeToggleSettings();
        QCOMPARE(requested.count(), 2);
    }
};

TOVRELA_TEST_MAIN(tst_MenuCommands)
#include "tst_MenuCommands.moc"
