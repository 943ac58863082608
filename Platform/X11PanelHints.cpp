/*
 * Asks an X11 window manager to keep a window above others, out of the taskbar and pager, and on
 * every desktop if wanted. apply() picks the route by visibility: it writes the properties of a
 * hidden window itself, but for a visible one sends messages to the root window, as the window
 * manager then owns that state. Without an X11 connection, or in a build without xcb, both public
 * functions return false and nothing is changed.
 */
#include "Platform/X11PanelHints.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstring>
#include <vector>

namespace {

// Waits for the server's answer, so each name costs a round trip. The atom is created if it does
// not exist yet, and XCB_ATOM_NONE comes back only when the request fails. The reply belongs to
// the caller and must be freed.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

xcb_connection_t *x11Connection()
{
    if (!qGuiApp)
        return nullptr;
    // Null when Qt runs on another platform, such as Wayland.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t *connection)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Takes the root of the first screen; `rem` is 0 when the setup lists none.
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

void sendToRoot(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window,
    xcb_atom_t type, uint32_t d0, uint32_t d1, uint32_t d2)
{
    xcb_client_message_event_t event;
    // The event is sent as raw bytes, so fields left unset must be zero rather than stack
    // contents.
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    // The meaning depends on `type`: for _NET_WM_STATE an action and up to two states, for
    // _NET_WM_DESKTOP the desktop number first.
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = 1; // a normal application
    xcb_send_event(connection, 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
}

uint32_t currentDesktop(xcb_connection_t *connection, xcb_window_t root)
{
    const xcb_atom_t atom = internAtom(connection, "_NET_CURRENT_DESKTOP");
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, root, atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    uint32_t desktop = 0;
    // The format and length are checked before reading 32 bits; a missing or odd property leaves
    // desktop 0. Freeing a null reply is harmless.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        desktop = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
    free(reply);
    return desktop;
}

} // namespace
#endif

bool X11PanelHints::isAvailable()
{
#if QT_CONFIG(xcb)
    return x11Connection() != nullptr;
#else
    return false;
#endif
}

bool X11PanelHints::apply(QWindow *window, Options options)
{
#if QT_CONFIG(xcb)
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return false;
    // winId() creates the native window if there is none yet, so hints can be set before the first
    // showing.
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(connection);
    if (!id || root == XCB_WINDOW_NONE)
        return false;

    const xcb_atom_t wmState = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t above = internAtom(connection, "_NET_WM_STATE_ABOVE");
    const xcb_atom_t sticky = internAtom(connection, "_NET_WM_STATE_STICKY");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = internAtom(connection, "_NET_WM_STATE_SKIP_PAGER");
    const xcb_atom_t desktop = internAtom(connection, "_NET_WM_DESKTOP");
    const uint32_t allDesktops = 0xFFFFFFFFu;

    if (!window->isVisible()) {
        // Unmapped: the window manager reads the properties when the window is mapped.
        std::vector<xcb_atom_t> states {above, skipTaskbar, skipPager};
        if (options.allWorkspaces)
            states.push_back(sticky);
        // Replacing the whole list also clears a sticky state left from an earlier showing.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, wmState, XCB_ATOM_ATOM, 32,
            uint32_t(states.size()), states.data());
        // Without the property the window manager picks the desktop, and an earlier request for
        // all desktops does not linger.
        if (options.allWorkspaces)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop,
                XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
        else
            xcb_delete_property(connection, id, desktop);
    } else {
        const uint32_t add = 1;
        const uint32_t remove = 0;
        sendToRoot(connection, root, id, wmState, add, above, 0);
        // One message can carry two states, so these share one; a 0 in the last place means no
        // second state.
        sendToRoot(connection, root, id, wmState, add, skipTaskbar, skipPager);
        sendToRoot(connection, root, id, wmState, options.allWorkspaces ? add : remove, sticky, 0);
        // When the panel leaves all desktops it is put on the current one, so it stays in front of
        // the user.
        sendToRoot(connection, root, id, desktop,
            options.allWorkspaces ? allDesktops : currentDesktop(connection, root), 0, 0);
    }
    // xcb buffers requests, so they might otherwise wait unsent. The true returned next means they
    // were issued, not that the window manager followed them.
    xcb_flush(connection);
    return true;
#else
    Q_UNUSED(window)
    Q_UNUSED(options)
    return false;
#endif
}
