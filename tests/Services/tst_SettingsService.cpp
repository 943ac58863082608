/*
 * Checks that user preferences survive as one JSON text in QSettings, and that bad stored or
 * imported JSON leaves usable values in place. The cases share the default QSettings store, which
 * init() empties. A SettingsService loads from it when constructed and its setters write to it, so
 * building a second service stands for the next start of the program.
 */
#include "Models/JSONCoding.h"
#include "Services/SettingsService.h"
#include "Utilities/Console.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>
#include <QSignalSpy>

class tst_SettingsService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Has to happen before a case builds its service, because the stored value is read in the
    // constructor.
    void init() { QSettings().clear(); }

    void startsFromInitialPreferences()
    {
        const SettingsService service;
        QCOMPARE(service.getCurrentTheme(), AppTheme::system);
        QCOMPARE(service.getDefaultCalendarView(), CalendarViewType::week);
        QVERIFY(service.userPreferences().notifications);
        // Starting with nothing stored must not write the initial values.
        QVERIFY(!QSettings().contains(service.userDefaultsKey()));
    }

    void changesAreSavedAndReloaded()
    {
        {
            SettingsService service;
            QSignalSpy spy(&service, &SettingsService::userPreferencesChanged);
            service.setTheme(AppTheme::dark);
            service.setNotificationsEnabled(false);
            service.setEmailSyncEnabled(false);
            service.setCalendarSyncEnabled(false);
            service.setDefaultCalendarView(CalendarViewType::month);
            // One signal for each of the five setter calls.
            QCOMPARE(spy.count(), 5);
        }
        // Compared as text, so the order of the keys and the compact spacing are part of what is
        // checked.
        QCOMPARE(QSettings().value(QStringLiteral("userPreferences")).toString(),
            QStringLiteral(R"({"theme":"dark","notifications":false,"emailSync":false,)"
                           R"("calendarSync":false,"defaultCalendarView":"month"})"));
        const SettingsService reloaded;
        QCOMPARE(reloaded.getCurrentTheme(), AppTheme::dark);
        QCOMPARE(reloaded.getDefaultCalendarView(), CalendarViewType::month);
        QVERIFY(!reloaded.userPreferences().calendarSync);
    }

    void unreadableStoredValueKeepsDefaults()
    {
        QSettings().setValue(QStringLiteral("userPreferences"), QStringLiteral(R"({"theme":3})"));
        QStringList lines;
        // Set before the service exists, since the message is written while it is being
        // constructed.
        Console::setSink([&lines](const QString &line) { lines << line; });
        const SettingsService service;
        // The sink refers to the local list, so it must not stay set after this function ends.
        Console::setSink({});
        QCOMPARE(service.userPreferences().theme, QStringLiteral("system"));
        QCOMPARE(lines,
            QStringList({"⚠️ Failed to load settings: theme: expected a string but found a "
                         "number"}));
    }

    void importRefusesBadDataAndKeepsState()
    {
        SettingsService service;
        service.setTheme(AppTheme::light);
        // Created after setTheme(), so the signal from that call is not counted.
        QSignalSpy spy(&service, &SettingsService::userPreferencesChanged);
        QVERIFY_THROWS_EXCEPTION(DecodingError, service.importSettings("not json"));
        // Well-formed JSON, but three keys are missing. Its theme must not be taken over on its
        // own, so light stays.
        QVERIFY_THROWS_EXCEPTION(
            DecodingError, service.importSettings(R"({"theme":"dark","notifications":true})"));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(service.getCurrentTheme(), AppTheme::light);
    }

    void exportImportRoundTrip()
    {
        SettingsService source;
        source.setDefaultCalendarView(CalendarViewType::day);
        source.setEmailSyncEnabled(false);
        const std::optional<QByteArray> exported = source.exportSettings();
        QVERIFY(exported);
        // With the store empty the target starts from initial values, and what it shows later can
        // come only from the exported bytes.
        QSettings().clear();
        SettingsService target;
        target.importSettings(*exported);
        QCOMPARE(target.getDefaultCalendarView(), CalendarViewType::day);
        QVERIFY(!target.userPreferences().emailSync);
        // A fresh service reads the store, so this also shows that the import was saved and
        // exports to the same bytes.
        QCOMPARE(SettingsService().exportSettings(), exported);
    }

    void unknownWordsReadAsDefaults()
    {
        SettingsService service;
        service.importSettings(R"({"theme":"Dark","notifications":true,"emailSync":true,)"
                               R"("calendarSync":true,"defaultCalendarView":"agenda"})");
        // The word is kept as it came, while the getters map what they don't know: "Dark" differs
        // from "dark" by its capital and gives system, and "agenda" gives week.
        QCOMPARE(service.userPreferences().theme, QStringLiteral("Dark"));
        QCOMPARE(service.getCurrentTheme(), AppTheme::system);
        QCOMPARE(service.getDefaultCalendarView(), CalendarViewType::week);
    }

    void resetClearsEverything()
    {
        SettingsService service;
        service.setTheme(AppTheme::dark);
        service.setDataCollectionEnabled(true);
        service.setCrashReportingEnabled(false);
        QCOMPARE(QSettings().value(QStringLiteral("crashReportingEnabled")).toBool(), false);
        service.resetToDefaults();
        QCOMPARE(service.getCurrentTheme(), AppTheme::system);
        // These two switches have keys of their own next to the JSON text, so the reset has to
        // remove them as well.
        QVERIFY(!QSettings().contains(QStringLiteral("dataCollectionEnabled")));
        QVERIFY(!QSettings().contains(QStringLiteral("crashReportingEnabled")));
        QCOMPARE(SettingsService().getCurrentTheme(), AppTheme::system);
    }
};

TOVRELA_TEST_MAIN(tst_SettingsService)
#include "tst_SettingsService.moc"
