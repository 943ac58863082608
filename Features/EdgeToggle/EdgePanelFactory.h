#pragma once

#include "Platform/DisplayInfo.h"
#include "Platform/PanelSurface.h"

#include <memory>

class EdgeTabWindow;
class SidebarWindow;

// Makes the windows the edge toggle manager's panels are drawn in, and the settings window.
// The program's factory builds them from QML; tests hand in fakes.
class EdgePanelFactory
{
public:
    virtual ~EdgePanelFactory() = default;

    virtual std::unique_ptr<PanelSurface> createTabSurface(
        EdgeTabWindow *tab, const DisplayInfo &display) = 0;
    virtual std::unique_ptr<PanelSurface> createSidebarSurface(
        SidebarWindow *sidebar, const DisplayInfo &display) = 0;
    // Opens a new settings window; every call opens another one.
    virtual void openSettingsWindow() = 0;
};
