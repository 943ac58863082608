/*
 * Carries a window's frame and maximised flag from one run to the next through the settings. At
 * start, load() reads them and fits the frame to the present screens, and initialProperties()
 * turns the result into values for the QML window. An instance then watches the window, restarts a
 * timer on each change and saves when it runs out or the application quits. It holds a plain
 * pointer to the window, which must outlive it.
 */
#include "App/WindowGeometry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

qint64 area(const QRect &rect)
{
    // Widening before the multiplication keeps large areas from overflowing int. Frames that don't
    // meet intersect in an empty rectangle and count as 0.
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

} // namespace

std::optional<WindowGeometry::Saved> WindowGeometry::load(
    const QSettings &settings, const QList<QRect> &screens)
{
    const QRect frame = settings.value(frameKey()).toRect();
    if (frame.isEmpty() || screens.isEmpty())
        return std::nullopt;
    return Saved {clamped(frame, screens), settings.value(maximizedKey()).toBool()};
}

QRect WindowGeometry::clamped(const QRect &frame, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return frame;
    QRect screen = screens.constFirst();
    qint64 best = 0;
    for (const QRect &each : screens) {
        const qint64 shared = area(each.intersected(frame));
        // Strictly greater, so on a tie the earlier screen wins, and without any overlap the first
        // one stays chosen.
        if (shared > best) {
            best = shared;
            screen = each;
        }
    }
    // Shrinking comes first: with a frame larger than the screen, the upper bounds below would
    // fall under the lower ones, which std::clamp doesn't allow.
    const QSize size = frame.size().boundedTo(screen.size());
    // On a screen from 0 to 1920, a frame 800 wide at x 1800 moves to 1120. The bound uses left
    // plus width because QRect::right() is one pixel less.
    const int x = std::clamp(frame.x(), screen.left(), screen.left() + screen.width() - size.width());
    const int y
        = std::clamp(frame.y(), screen.top(), screen.top() + screen.height() - size.height());
    return QRect(QPoint(x, y), size);
}

QVariantMap WindowGeometry::initialProperties(const Saved &saved)
{
    QVariantMap properties {
        {QStringLiteral("x"), saved.frame.x()},
        {QStringLiteral("y"), saved.frame.y()},
        {QStringLiteral("width"), saved.frame.width()},
        {QStringLiteral("height"), saved.frame.height()},
    };
    if (saved.maximized)
        properties.insert(QStringLiteral("visibility"), int(QWindow::Maximized));
    return properties;
}

QList<QRect> WindowGeometry::availableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    return areas;
}

WindowGeometry::WindowGeometry(
    QWindow *window, const std::optional<Saved> &restored, QObject *parent)
    : QObject(parent), m_window(window)
{
    if (restored && !restored->maximized) {
        m_placeToRestore = restored->frame.topLeft();
        window->installEventFilter(this);
    }
    m_maximized = window->windowStates().testFlag(Qt::WindowMaximized);
    // A window that starts maximised or full-screen has no normal geometry to read, so the stored
    // frame is carried on and not overwritten by the screen-filling one.
    if (!m_maximized && !window->windowStates().testFlag(Qt::WindowFullScreen))
        m_normalFrame = window->geometry();
    else
        m_normalFrame = QSettings().value(frameKey()).toRect();
    // Many changes come in a burst while the user drags or resizes: they are written once it
    // settles.
    auto *settle = new QTimer(this);
    settle->setSingleShot(true);
    // Each start() begins the wait anew: changes at 0, 200 and 400 ms lead to one save at 900 ms.
    settle->setInterval(500);
    connect(settle, &QTimer::timeout, this, &WindowGeometry::save);
    // The state is read only once it settled: a window manager may report a maximised
    // window's new size before its new state.
    const auto changed = [settle] { settle->start(); };
    connect(window, &QWindow::xChanged, settle, changed);
    connect(window, &QWindow::yChanged, settle, changed);
    connect(window, &QWindow::widthChanged, settle, changed);
    connect(window, &QWindow::heightChanged, settle, changed);
    connect(window, &QWindow::windowStateChanged, settle, changed);
    // Saves at once on quitting, since a wait still running would not finish.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowGeometry::save);
}

WindowGeometry::~WindowGeometry() = default;

bool WindowGeometry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()
        && m_placeToRestore) {
        const QPoint place = *m_placeToRestore;
        // Cleared along with the filter, so later exposures, such as after minimising, don't pull
        // the window back.
        m_placeToRestore.reset();
        m_window->removeEventFilter(this);
        // Once the window manager has framed the window, a move places its content exactly.
        QTimer::singleShot(100, this, [this, place] {
            // Checked when the delay ends, because the window may have been maximised or minimised
            // meanwhile; such a window is left alone.
            if (m_window->windowStates() == Qt::WindowNoState && m_window->position() != place)
                m_window->setPosition(place);
        });
    }
    return QObject::eventFilter(watched, event);
}

void WindowGeometry::noteChange()
{
    const Qt::WindowStates states = m_window->windowStates();
    m_maximized = states.testFlag(Qt::WindowMaximized);
    // The frame to come back to is the one the window has when it is neither maximised,
    // full-screen nor minimised.
    if (!m_maximized && !states.testFlag(Qt::WindowFullScreen)
        && !states.testFlag(Qt::WindowMinimized) && m_window->isVisible())
        m_normalFrame = m_window->geometry();
}

void WindowGeometry::save()
{
    noteChange();
    // Without a known normal frame nothing is written, not even the maximised flag; load() would
    // reject an empty frame anyway.
    if (m_normalFrame.isEmpty())
        return;
    QSettings settings;
    settings.setValue(frameKey(), m_normalFrame);
    settings.setValue(maximizedKey(), m_maximized);
}
