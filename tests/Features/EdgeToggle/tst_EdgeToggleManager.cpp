#include "App/AppDelegate.h"
#include "App/MenuCommands.h"
#include "Features/EdgeToggle/EdgeToggleManager.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>
#include <QtTest>

class tst_EdgeToggleManager : public QObject
{
    Q_OBJECT

    static QVariant stored() { return QSettings().value(EdgeToggleManager::enabledKey()); }

private Q_SLOTS:
    void init() { QSettings().remove(EdgeToggleManager::enabledKey()); }

    void installAndUninstallStoreTheChoice()
    {
        EdgeToggleManager &manager = EdgeToggleManager::shared();
        QVERIFY(EdgeToggleManager::isEnabled());
        manager.uninstall();
        QVERIFY(!manager.isInstalled());
        QCOMPARE(stored(), QVariant(false));
        QVERIFY(!EdgeToggleManager::isEnabled());
        manager.install();
        QVERIFY(manager.isInstalled());
        QCOMPARE(stored(), QVariant(true));
    }

    // The launch installs the tabs whatever the setting said before.
    void launchInstallsEvenWhenSwitchedOff()
    {
        QSettings().setValue(EdgeToggleManager::enabledKey(), false);
        EdgeToggleManager::shared().uninstall();
        AppDelegate delegate;
        delegate.setStartsUpdateController(false);
        delegate.applicationDidFinishLaunching(nullptr);
        QVERIFY(EdgeToggleManager::shared().isInstalled());
        QCOMPARE(stored(), QVariant(true));
    }

    void menuToggleInstallsAndRemovesTheTabs()
    {
        MenuCommands commands;
        EdgeToggleManager::shared().install();
        QSignalSpy changed(&commands, &MenuCommands::edgeToggleEnabledChanged);
        commands.setEdgeToggleEnabled(false);
        QVERIFY(!EdgeToggleManager::shared().isInstalled());
        QCOMPARE(stored(), QVariant(false));
        commands.setEdgeToggleEnabled(true);
        QVERIFY(EdgeToggleManager::shared().isInstalled());
        QCOMPARE(stored(), QVariant(true));
        // The managers' own writes match the value that caused them: one change each.
        QCOMPARE(changed.count(), 2);
    }
};

TOVRELA_TEST_MAIN(tst_EdgeToggleManager)
#include "tst_EdgeToggleManager.moc"
