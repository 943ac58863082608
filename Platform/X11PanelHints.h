#pragma once

class QWindow;

// The window-manager hints that make a window a panel on X11 (and XWayland): above other
// windows, sticky on all desktops, and skipped by the taskbar and the pager. Before the window
// is mapped they are written as its properties (Qt merges its own states into them when it
// maps the window); on a mapped window they are requested from the window manager with the
// client messages EWMH defines. Elsewhere (offscreen, Wayland without XWayland) nothing happens.
class X11PanelHints
{
public:
    struct Options
    {
        bool allWorkspaces = true;
    };

    // True when the hints could be written (an X11 connection and a native window exist).
    static bool apply(QWindow *window, Options options);
    // Whether the running application talks to an X server.
    static bool isAvailable();
};
