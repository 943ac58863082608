/*
 * Turns the input stream into one flag that holds until a later press changes it. The
 * application-wide filter raises it on a key press other than a bare modifier and lowers it on a
 * mouse, touch or tablet press. It only observes: the events go on to their receivers.
 */
#include "App/FocusVisibility.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {
bool isModifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}
} // namespace

FocusVisibility::FocusVisibility(QObject *parent)
    : QObject(parent)
{
    // Every window's input passes through the application, so one filter sees it all.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

FocusVisibility::~FocusVisibility()
{
    // With the application object already gone there is nothing left to detach from.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool FocusVisibility::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Holding Ctrl to click is still the mouse.
        if (!isModifierOnly(static_cast<QKeyEvent *>(event)->key()))
            setKeyboardActive(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setKeyboardActive(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusVisibility::setKeyboardActive(bool active)
{
    // One press can pass the filter more than once, for the window and then for an item in it, so
    // repeats must stay silent.
    if (m_keyboardActive == active)
        return;
    m_keyboardActive = active;
    emit keyboardActiveChanged();
}
