#pragma once

// How long the panels' slides take, in seconds. Tests shorten or record them; the defaults are
// the panels' own.
struct PanelAnimationDurations
{
    double slideIn = 0.3;
    double slideOut = 0.24;
    double resize = 0.3;
    double tabWidth = 0.15;
    // The pause after a show before the sidebar takes keyboard focus.
    double makeKeyDelay = 0.1;
};
