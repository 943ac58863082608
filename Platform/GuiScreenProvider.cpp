/*
 * Reports Qt's screens as DisplayInfo values and turns changes to them into ScreenProvider's
 * signals. The constructor connects to the application, then to each screen already present, and
 * last hooks into X11 events where they exist. Display data is read afresh on each call rather
 * than cached, and screenForId finds only ids that match a screen still connected.
 */
#include "Platform/GuiScreenProvider.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

GuiScreenProvider::GuiScreenProvider(QObject *parent) : ScreenProvider(parent)
{
    auto *app = qGuiApp;
    if (!app)
        return;
    // A screen that arrives later needs its own geometry connection, so it is watched before the
    // change is announced.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watchScreen(screen);
        Q_EMIT displaysChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &ScreenProvider::displaysChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreenProvider::displaysChanged);
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    watchWorkspaces();
}

GuiScreenProvider::~GuiScreenProvider()
{
    // The atom is nonzero only once watchWorkspaces has gone on to install the filter; the
    // application may already be gone.
    if (qGuiApp && m_currentDesktopAtom)
        qGuiApp->removeNativeEventFilter(this);
}

void GuiScreenProvider::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenProvider::displaysChanged);
}

// A screen "DP-1" at address 0x5a10 gets the id "DP-1@5a10".
QString GuiScreenProvider::idOf(const QScreen *screen)
{
    // The name alone may repeat (two outputs of one model); the object lives as long as the
    // display is connected, so its address tells them apart.
    return screen->name() + QLatin1Char('@')
        + QString::number(reinterpret_cast<quintptr>(screen), 16);
}

QScreen *GuiScreenProvider::screenForId(const QString &id)
{
    // Ids are compared as text and the address in them is never turned back into a pointer, so a
    // stale id cannot lead to a deleted screen.
    for (QScreen *screen : QGuiApplication::screens()) {
        if (idOf(screen) == id)
            return screen;
    }
    return nullptr;
}

QList<DisplayInfo> GuiScreenProvider::displays() const
{
    QList<DisplayInfo> result;
    for (QScreen *screen : QGuiApplication::screens())
        result.push_back({idOf(screen), QRectF(screen->geometry())});
    return result;
}

std::optional<DisplayInfo> GuiScreenProvider::mainDisplay() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return DisplayInfo {idOf(screen), QRectF(screen->geometry())};
}

QPointF GuiScreenProvider::pointerPosition() const
{
    return QPointF(QCursor::pos());
}

void GuiScreenProvider::watchWorkspaces()
{
#if QT_CONFIG(xcb)
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Null on platforms other than X11, such as Wayland; the atom then stays 0 and workspace
    // switches go unreported.
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    if (!it.rem)
        return;
    m_rootWindow = it.data->root;
    static const char name[] = "_NET_CURRENT_DESKTOP";
    // The 0 lets the server create the atom if it does not exist yet, so a window manager started
    // later still matches; the length leaves out the terminating null.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
    if (!atom)
        return;
    m_currentDesktopAtom = atom->atom;
    free(atom);
    // Add property changes to the events Qt already asked for on the root, never replace them.
    xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, m_rootWindow), nullptr);
    const uint32_t mask = (attributes ? attributes->your_event_mask : 0)
        | XCB_EVENT_MASK_PROPERTY_CHANGE;
    free(attributes);
    xcb_change_window_attributes(connection, m_rootWindow, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    qGuiApp->installNativeEventFilter(this);
#endif
}

bool GuiScreenProvider::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#if QT_CONFIG(xcb)
    if (eventType != "xcb_generic_event_t" || !m_currentDesktopAtom)
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit marks an event sent through SendEvent; with it masked off, 156 reads as 28,
    // XCB_PROPERTY_NOTIFY.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
    if (property->window == m_rootWindow && property->atom == m_currentDesktopAtom)
        Q_EMIT workspaceChanged();
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
#endif
    return false;
}
