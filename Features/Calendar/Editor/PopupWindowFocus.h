#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// Tells a popup window that the keyboard focus went to another window, the way a click
// outside it shows: the application's focus window is followed directly, because a window's
// own "active" stays true while its transient parent has the focus.
class PopupWindowFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit PopupWindowFocus(QObject *parent = nullptr);

    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);

Q_SIGNALS:
    void windowChanged();
    // The window had the focus and another window (or none) has it now.
    void focusLost();

private:
    void focusWindowChanged(QWindow *focus);

    QPointer<QWindow> m_window;
    bool m_hadFocus = false;
};
