#pragma once

#include <QObject>
#include <QString>

// The edge tabs at the screen edges that open the floating sidebar. It owns the setting
// "edgeToggleEnabled" (true when absent): installing the tabs stores true, removing them false.
// The tab panels, the floating sidebar and the settings window are not built yet, so install()
// and uninstall() only record the choice and showSettings() has no window to open.
class EdgeToggleManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isInstalled READ isInstalled NOTIFY isInstalledChanged)

public:
    static EdgeToggleManager &shared();
    static QString enabledKey() { return QStringLiteral("edgeToggleEnabled"); }
    // The stored setting, true when absent.
    static bool isEnabled();

    bool isInstalled() const { return m_isInstalled; }
    // Whether showSettings() can open anything; the menu disables its item otherwise.
    bool hasSettingsWindow() const { return false; }

    Q_INVOKABLE void install();
    Q_INVOKABLE void uninstall();
    Q_INVOKABLE void showSettings();

Q_SIGNALS:
    void isInstalledChanged();

private:
    EdgeToggleManager() = default;
    void setInstalled(bool installed);

    bool m_isInstalled = false;
};
