#pragma once

#include "Features/EdgeToggle/EdgePanelFactory.h"
#include "tests/fakes/FakePanelSurface.h"

#include <QHash>
#include <QPointer>

class EdgeTabWindow;
class SidebarWindow;

// Hands out fake surfaces and remembers which panel got which, so a test can reach the surface
// of any tab or sidebar. Counts the settings windows it was asked for.
class FakeEdgePanelFactory : public EdgePanelFactory
{
public:
    std::unique_ptr<PanelSurface> createTabSurface(EdgeTabWindow *tab, const DisplayInfo &) override
    {
        auto surface = std::make_unique<FakePanelSurface>();
        tabSurfaces.insert(tab, surface.get());
        return surface;
    }
    std::unique_ptr<PanelSurface> createSidebarSurface(
        SidebarWindow *sidebar, const DisplayInfo &) override
    {
        auto surface = std::make_unique<FakePanelSurface>();
        sidebarSurfaces.insert(sidebar, surface.get());
        ++sidebarsMade;
        return surface;
    }
    void openSettingsWindow() override { ++settingsWindowsOpened; }

    QHash<const EdgeTabWindow *, FakePanelSurface *> tabSurfaces;
    QHash<const SidebarWindow *, FakePanelSurface *> sidebarSurfaces;
    int sidebarsMade = 0;
    int settingsWindowsOpened = 0;
};
