#include "Features/EdgeToggle/EdgeToggleManager.h"

#include <QSettings>

EdgeToggleManager &EdgeToggleManager::shared()
{
    static EdgeToggleManager *instance = new EdgeToggleManager();
    return *instance;
}

bool EdgeToggleManager::isEnabled()
{
    return QSettings().value(enabledKey(), true).toBool();
}

void EdgeToggleManager::setInstalled(bool installed)
{
    if (m_isInstalled == installed)
        return;
    m_isInstalled = installed;
    Q_EMIT isInstalledChanged();
}

void EdgeToggleManager::install()
{
    setInstalled(true);
    QSettings().setValue(enabledKey(), true);
}

void EdgeToggleManager::uninstall()
{
    setInstalled(false);
    QSettings().setValue(enabledKey(), false);
}

void EdgeToggleManager::showSettings()
{
    // No settings window exists yet; the menu item that calls this stays disabled.
}
