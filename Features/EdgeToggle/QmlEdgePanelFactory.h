#pragma once

#include "Features/EdgeToggle/EdgePanelFactory.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QWindow;

// The program's panels: each tab, sidebar and settings window is a QML window of the module,
// made by an engine of the panels' own (so a panel never depends on the main window's
// lifetime) and driven through a window panel surface.
class QmlEdgePanelFactory : public EdgePanelFactory
{
public:
    QmlEdgePanelFactory();
    ~QmlEdgePanelFactory() override;

    std::unique_ptr<PanelSurface> createTabSurface(
        EdgeTabWindow *tab, const DisplayInfo &display) override;
    std::unique_ptr<PanelSurface> createSidebarSurface(
        SidebarWindow *sidebar, const DisplayInfo &display) override;
    void openSettingsWindow() override;

private:
    QQmlEngine &engine();
    QWindow *createWindow(const QString &file, const QVariantMap &properties);

    std::unique_ptr<QQmlEngine> m_engine;
};
