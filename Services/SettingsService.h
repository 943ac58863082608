#pragma once

#include "Models/UserPreferences.h"
#include "Services/CalendarViewType.h"
#include "Utilities/AppTheme.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

// Holds the user's preferences and keeps them in the settings store as one JSON value under
// userDefaultsKey. Every change is saved at once. Nothing in the program reads the preferences
// yet; the service exists so they have one owner when something does.
class SettingsService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(UserPreferences userPreferences READ userPreferences NOTIFY userPreferencesChanged)

public:
    // Starts from the stored preferences, or the initial ones when none are stored.
    explicit SettingsService(QObject *parent = nullptr);

    const UserPreferences &userPreferences() const { return m_userPreferences; }
    const QString &userDefaultsKey() const { return m_userDefaultsKey; }

    // A stored value that cannot be read leaves the preferences as they are and is reported
    // on the console; it is replaced only by the next save.
    void loadSettings();
    void saveSettings();

    void setTheme(AppTheme theme);
    // A stored theme word this build does not know reads as following the system.
    AppTheme getCurrentTheme() const;
    void setNotificationsEnabled(bool enabled);
    void setEmailSyncEnabled(bool enabled);
    void setCalendarSyncEnabled(bool enabled);
    void setDefaultCalendarView(CalendarViewType view);
    // A stored view word this build does not know reads as the week page.
    CalendarViewType getDefaultCalendarView() const;
    // Kept beside the preferences, which have no field for them.
    void setDataCollectionEnabled(bool enabled);
    void setCrashReportingEnabled(bool enabled);

    // The preferences' JSON form.
    std::optional<QByteArray> exportSettings() const;
    // Takes preferences in the exported form; throws DecodingError and changes nothing when
    // the data is not such a form.
    void importSettings(const QByteArray &data);
    void resetToDefaults();

Q_SIGNALS:
    void userPreferencesChanged();

private:
    void apply(const UserPreferences &preferences);

    UserPreferences m_userPreferences;
    QString m_userDefaultsKey = QStringLiteral("userPreferences");
};
