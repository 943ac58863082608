/*
 * Checks the sidebar's stored settings: defaults, two ways of reading the same number, and writes
 * through the shared object. Reads go through static functions, while writes go through setters on
 * the shared instance, which store the value and emit a signal. The tests also write to QSettings
 * directly to stand for values the setters would not produce. All of them use one store, so it is
 * emptied before every test and every data row.
 */
#include "Features/EdgeToggle/SidebarSettings.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

class tst_SidebarSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QSettings().clear(); }

    void defaultsWhenNothingIsStored()
    {
        // Several defaults are true, so an absent key must not simply be read as a false or zero
        // value.
        QVERIFY(SidebarSettings::edgeToggleEnabled());
        QCOMPARE(SidebarSettings::edgePosition(), QStringLiteral("left"));
        QCOMPARE(SidebarSettings::tabHeight(), 45.0);
        QCOMPARE(SidebarSettings::keyboardShortcut(), QStringLiteral("cmd+shift+s"));
        QCOMPARE(SidebarSettings::sidebarWidth(), 380.0);
        QCOMPARE(SidebarSettings::sidebarHeight(), 80.0);
        QVERIFY(!SidebarSettings::dismissOnClickOutside());
        QVERIFY(!SidebarSettings::autoHide());
        QCOMPARE(SidebarSettings::autoHideDelay(), 5.0);
        QCOMPARE(SidebarSettings::sidebarOpacity(), 100.0);
        QVERIFY(!SidebarSettings::hideWhenFocusLost());
        QVERIFY(SidebarSettings::showOnAllWorkspaces());
        QVERIFY(SidebarSettings::showCalendar());
        QVERIFY(!SidebarSettings::useNestedView());
        QCOMPARE(SidebarSettings::splitRatio(), 0.5);
    }

    // The section shows a stored 0 as 0; the panel treats it as absent.
    void plainLookupTreatsZeroAsAbsent_data()
    {
        // "bound" is what the settings section reads, for example sidebarWidth(); "plain" is what
        // the panel reads, for example panelWidth().
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("bound");
        QTest::addColumn<double>("plain");
        QTest::newRow("width 0") << "sidebarWidth" << QVariant(0.0) << 0.0 << 380.0;
        QTest::newRow("height 0") << "sidebarHeight" << QVariant(0.0) << 0.0 << 80.0;
        QTest::newRow("delay 0") << "sidebarAutoHideDelay" << QVariant(0.0) << 0.0 << 5.0;
        // The panel's opacity is a fraction and the section's a percentage, so the fallback is 1.0
        // here and a stored 60 becomes 0.6.
        QTest::newRow("opacity 0") << "sidebarOpacity" << QVariant(0.0) << 0.0 << 1.0;
        QTest::newRow("opacity 60") << "sidebarOpacity" << QVariant(60.0) << 60.0 << 0.6;
        QTest::newRow("width as text") << "sidebarWidth" << QVariant(QStringLiteral("420")) << 420.0 << 420.0;
        // Text that is no number converts to 0, and the panel then treats it as absent, like a
        // stored 0.
        QTest::newRow("width unreadable") << "sidebarWidth" << QVariant(QStringLiteral("wide")) << 0.0 << 380.0;
    }

    void plainLookupTreatsZeroAsAbsent()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(double, bound);
        QFETCH(double, plain);
        QSettings().setValue(key, stored);
        // Pairs each key with its section reader and its panel reader. A row whose key is missing
        // here would get null function pointers from value() and crash when they are called.
        const QHash<QString, std::pair<double (*)(), double (*)()>> readers {
            {QStringLiteral("sidebarWidth"), {&SidebarSettings::sidebarWidth, &SidebarSettings::panelWidth}},
            {QStringLiteral("sidebarHeight"), {&SidebarSettings::sidebarHeight, &SidebarSettings::panelHeightPercent}},
            {QStringLiteral("sidebarAutoHideDelay"), {&SidebarSettings::autoHideDelay, &SidebarSettings::panelAutoHideDelay}},
            {QStringLiteral("sidebarOpacity"), {&SidebarSettings::sidebarOpacity, &SidebarSettings::panelAlpha}},
        };
        // The parentheses call the stored function; first and second are pointers and not values.
        QCOMPARE(readers.value(key).first(), bound);
        QCOMPARE(readers.value(key).second(), plain);
    }

    void writesAreStoredAtOnceAndAnnounced()
    {
        SidebarSettings &settings = SidebarSettings::shared();
        // The spy has to exist before the first setter runs, as it counts only signals emitted
        // after its creation.
        QSignalSpy changed(&settings, &SidebarSettings::valuesChanged);
        settings.setEdgePosition(QStringLiteral("right"));
        settings.setTabHeight(70);
        // Read through a fresh QSettings object, which shows that the setter passed the value on
        // without a separate save step.
        QCOMPARE(QSettings().value(QStringLiteral("edgeTogglePosition")).toString(), QStringLiteral("right"));
        QCOMPARE(QSettings().value(QStringLiteral("edgeToggleHeight")).toDouble(), 70.0);
        // One signal for each of the two setters; changes are not gathered into one.
        QCOMPARE(changed.count(), 2);
        // The same value again changes nothing.
        settings.setTabHeight(70);
        QCOMPARE(changed.count(), 2);
    }

    void aRatioThatIsNotANumberIsNeverStored()
    {
        // 0.6 is stored first because it differs from the default 0.5: a rejected write must leave
        // the old value, not reset it.
        SidebarSettings::shared().setSplitRatio(0.6);
        SidebarSettings::shared().setSplitRatio(std::nan(""));
        SidebarSettings::shared().setSplitRatio(INFINITY);
        QCOMPARE(SidebarSettings::splitRatio(), 0.6);
    }

    // Written by another program or an older version: the reading stays a number.
    void aStoredRatioThatIsNotANumberReadsAsTheDefault()
    {
        // Writes past setSplitRatio(), whose check would refuse the value. The text "nan" converts
        // to a real not-a-number, so the reader needs a check of its own.
        QSettings().setValue(QStringLiteral("sidebarSplitRatio"), QStringLiteral("nan"));
        QCOMPARE(SidebarSettings::splitRatio(), 0.5);
    }

    void valuesSurviveARestart()
    {
        SidebarSettings::shared().setEdgePosition(QStringLiteral("right"));
        SidebarSettings::shared().setSidebarWidth(450);
        SidebarSettings::shared().setAutoHide(true);
        // Pushes pending changes to permanent storage before the same file is opened by its name
        // below.
        QSettings().sync();
        QSettings reopened(QSettings().fileName(), QSettings::NativeFormat);
        QCOMPARE(reopened.value(QStringLiteral("edgeTogglePosition")).toString(), QStringLiteral("right"));
        QCOMPARE(reopened.value(QStringLiteral("sidebarWidth")).toDouble(), 450.0);
        QCOMPARE(reopened.value(QStringLiteral("sidebarAutoHide")).toBool(), true);
    }
};

TOVRELA_TEST_MAIN(tst_SidebarSettings)
#include "tst_SidebarSettings.moc"
