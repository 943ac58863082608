/*
 * Moves one tab's surface between a narrow and a wide frame as the pointer comes and goes, and
 * hands clicks to a callback. Width changes go through setPointerInside: a leave that the
 * pointer's real position contradicts is held back, and a timer then polls until the pointer is
 * outside and repeats the leave. Closing is final, and later pointer reports and clicks have no
 * effect.
 */
#include "Features/EdgeToggle/EdgeTabWindow.h"

#include "Features/EdgeToggle/EdgePanelGeometry.h"
#include "Features/EdgeToggle/SidebarSettings.h"

EdgeTabWindow::EdgeTabWindow(const DisplayInfo &display, double height, double collapsedWidth,
    double expandedWidth, const QString &edge, std::function<void()> onTap,
    PanelAnimationDurations durations, QObject *parent)
    : QObject(parent), m_display(display), m_height(height), m_collapsedWidth(collapsedWidth),
      m_expandedWidth(expandedWidth), m_edge(edge), m_onTap(std::move(onTap)),
      m_durations(durations), m_pointerWatch(new ClockTimer(this))
{
    m_pointerWatch->setInterval(pointerWatchInterval);
    connect(m_pointerWatch, &ClockTimer::timeout, this, &EdgeTabWindow::narrowIfPointerGone);
}

bool EdgeTabWindow::isRightEdge() const
{
    return SidebarSettings::isRightEdge(m_edge);
}

void EdgeTabWindow::setSurface(std::unique_ptr<PanelSurface> surface)
{
    m_surface = std::move(surface);
    if (m_surface)
        m_surface->setFrame(
            EdgePanelGeometry::tabFrame(m_display.frame, m_edge, m_collapsedWidth, m_height));
}

QRectF EdgeTabWindow::frame() const
{
    return m_surface ? m_surface->frame() : QRectF();
}

void EdgeTabWindow::setPointerInside(bool inside)
{
    // An enter ends the watch even if the tab is already wide, because a leave can be expected
    // again.
    if (inside)
        m_pointerWatch->stop();
    if (!m_surface || m_isClosed || m_isExpanded == inside)
        return;
    if (!inside && m_pointerLocator && m_surface->frame().contains(m_pointerLocator())) {
        // No further leave may come: the window moved under the pointer, or another window
        // now lies over the tab.
        m_pointerWatch->start();
        return;
    }
    m_pointerWatch->stop();
    m_isExpanded = inside;
    Q_EMIT isExpandedChanged();
    const double width = inside ? m_expandedWidth : m_collapsedWidth;
    // The target comes from the surface's present frame, so the height and the edge touching the
    // display stay put.
    m_surface->animateFrame(EdgePanelGeometry::tabFrameAtWidth(m_surface->frame(), m_edge, width),
        m_durations.tabWidth, QEasingCurve::InOutQuad, nullptr);
}

void EdgeTabWindow::narrowIfPointerGone()
{
    // Nothing is left to narrow or to measure with, so the timer stops itself.
    if (!m_isExpanded || m_isClosed || !m_surface || !m_pointerLocator) {
        m_pointerWatch->stop();
        return;
    }
    if (!m_surface->frame().contains(m_pointerLocator()))
        setPointerInside(false);
}

void EdgeTabWindow::tap()
{
    if (m_isClosed)
        return;
    // The click may open the sidebar over the tab, and the window system need not tell the tab
    // that the pointer is now over another window.
    if (m_isExpanded)
        m_pointerWatch->start();
    if (m_onTap)
        m_onTap();
}

void EdgeTabWindow::orderFront()
{
    if (m_surface && !m_isClosed)
        m_surface->orderFront();
}

void EdgeTabWindow::close()
{
    if (m_isClosed)
        return;
    // Set before the surface closes, so a pointer report arriving during the close is ignored.
    m_isClosed = true;
    m_pointerWatch->stop();
    if (m_surface)
        m_surface->close();
}

void EdgeTabWindow::setDisplayFrame(const QRectF &frame)
{
    if (m_display.frame == frame)
        return;
    // Stored even without a surface, because setSurface places the tab from it later.
    m_display.frame = frame;
    if (!m_surface)
        return;
    // A wide tab stays wide on the new frame, and it is placed there without animation.
    const double width = m_isExpanded ? m_expandedWidth : m_collapsedWidth;
    m_surface->setFrame(EdgePanelGeometry::tabFrame(m_display.frame, m_edge, width, m_height));
    Q_EMIT frameChanged();
}
