/*
 * Watches the application's focus window and emits focusLost once each time the watched window
 * loses a focus it had.
 */
#include "Features/Calendar/Editor/PopupWindowFocus.h"

#include <QGuiApplication>

PopupWindowFocus::PopupWindowFocus(QObject *parent) : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
        &PopupWindowFocus::focusWindowChanged);
}

void PopupWindowFocus::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    // A window may already have the focus when it is set; without this its first loss would go
    // unreported.
    m_hadFocus = window && QGuiApplication::focusWindow() == window;
    Q_EMIT windowChanged();
}

void PopupWindowFocus::focusWindowChanged(QWindow *focus)
{
    if (!m_window)
        return;
    if (focus == m_window) {
        m_hadFocus = true;
        return;
    }
    if (m_hadFocus) {
        m_hadFocus = false;
        Q_EMIT focusLost();
    }
}
