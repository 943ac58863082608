/*
 * Keeps one UserPreferences value in memory and mirrors it as JSON text in QSettings. The setters
 * for preference fields copy that value, change one field and hand the copy to apply, which import
 * and reset also use, so signalling and saving happen in one place. Two further flags bypass this
 * path and sit under keys of their own.
 */
#include "Services/SettingsService.h"

#include "Models/JSONCoding.h"
#include "Utilities/Console.h"

#include <QSettings>

namespace {

const QString dataCollectionKey = QStringLiteral("dataCollectionEnabled");
const QString crashReportingKey = QStringLiteral("crashReportingEnabled");

} // namespace

SettingsService::SettingsService(QObject *parent) : QObject(parent)
{
    loadSettings();
}

void SettingsService::loadSettings()
{
    const QVariant stored = QSettings().value(m_userDefaultsKey);
    if (!stored.isValid())
        return;
    // Decoding finishes before the assignment, so a DecodingError leaves the old preferences whole
    // and sends no signal.
    try {
        m_userPreferences = JSONDecoder().decode<UserPreferences>(stored.toString().toUtf8());
        Q_EMIT userPreferencesChanged();
    } catch (const DecodingError &error) {
        Console::print(QStringLiteral("⚠️ Failed to load settings: ") + error.description());
    }
}

void SettingsService::saveSettings()
{
    QSettings().setValue(
        m_userDefaultsKey, QString::fromUtf8(JSONEncoder().encode(m_userPreferences)));
}

// The signal goes out before the write, so a directly connected slot sees the new value here while
// the store may still hold the old one. Nothing compares old and new: setting the same value
// signals and writes again.
void SettingsService::apply(const UserPreferences &preferences)
{
    m_userPreferences = preferences;
    Q_EMIT userPreferencesChanged();
    saveSettings();
}

void SettingsService::setTheme(AppTheme theme)
{
    UserPreferences preferences = m_userPreferences;
    preferences.theme = rawValue(theme);
    apply(preferences);
}

AppTheme SettingsService::getCurrentTheme() const
{
    return fromRawValue<AppTheme>(m_userPreferences.theme).value_or(AppTheme::system);
}

void SettingsService::setNotificationsEnabled(bool enabled)
{
    UserPreferences preferences = m_userPreferences;
    preferences.notifications = enabled;
    apply(preferences);
}

void SettingsService::setEmailSyncEnabled(bool enabled)
{
    UserPreferences preferences = m_userPreferences;
    preferences.emailSync = enabled;
    apply(preferences);
}

void SettingsService::setCalendarSyncEnabled(bool enabled)
{
    UserPreferences preferences = m_userPreferences;
    preferences.calendarSync = enabled;
    apply(preferences);
}

void SettingsService::setDefaultCalendarView(CalendarViewType view)
{
    UserPreferences preferences = m_userPreferences;
    preferences.defaultCalendarView = rawValue(view);
    apply(preferences);
}

CalendarViewType SettingsService::getDefaultCalendarView() const
{
    return fromRawValue<CalendarViewType>(m_userPreferences.defaultCalendarView)
        .value_or(CalendarViewType::week);
}

void SettingsService::setDataCollectionEnabled(bool enabled)
{
    QSettings().setValue(dataCollectionKey, enabled);
}

void SettingsService::setCrashReportingEnabled(bool enabled)
{
    QSettings().setValue(crashReportingKey, enabled);
}

std::optional<QByteArray> SettingsService::exportSettings() const
{
    return JSONEncoder().encode(m_userPreferences);
}

// A decoder exception passes to the caller before apply runs.
void SettingsService::importSettings(const QByteArray &data)
{
    apply(JSONDecoder().decode<UserPreferences>(data));
}

void SettingsService::resetToDefaults()
{
    QSettings settings;
    // apply writes just the JSON value, so the two separate flags have to be removed here.
    settings.remove(dataCollectionKey);
    settings.remove(crashReportingKey);
    apply(UserPreferences());
}
