/*
 * Drives a window from a frame kept in fractional pixels. Direct and animated moves both end in
 * applyGeometry(), which records the frame and rounds it for the window. m_completion belongs to
 * the animation now running and is dropped uncalled when setFrame() or close() cuts that animation
 * short. The window is held by a QPointer, so the methods check that it still exists before using
 * it.
 */
#include "Platform/WindowPanelSurface.h"

#include "Platform/X11PanelHints.h"

#include <cmath>

WindowPanelSurface::WindowPanelSurface(QWindow *window, Focus focus, bool allWorkspaces)
    : m_window(window), m_allWorkspaces(allWorkspaces)
{
    Qt::WindowFlags flags
        = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (focus == Focus::never)
        flags |= Qt::WindowDoesNotAcceptFocus;
    m_window->setFlags(flags);
    m_frame = QRectF(m_window->geometry());
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { applyGeometry(value.toRectF()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // Moved out before the call, because the completion may start another animation, which
        // stores its own completion in the same member.
        auto completion = std::move(m_completion);
        m_completion = nullptr;
        if (completion)
            completion();
    });
    connect(m_window, &QWindow::activeChanged, this,
        [this] { reportActiveChanged(m_window && m_window->isActive()); });
}

WindowPanelSurface::~WindowPanelSurface()
{
    // No animation step may reach the window while it is being deleted. If it is already gone the
    // pointer is null, and deleting null does nothing.
    m_animation.stop();
    delete m_window.data();
}

QRectF WindowPanelSurface::frame() const
{
    return m_frame;
}

void WindowPanelSurface::applyGeometry(const QRectF &frame)
{
    // Stored unrounded and even without a window, so frame() and the next animation start from the
    // exact value.
    m_frame = frame;
    if (!m_window)
        return;
    // Whole pixels, rounded the same way for position and far edge, so a panel flush with an
    // edge stays flush.
    const int left = int(std::lround(frame.left()));
    const int top = int(std::lround(frame.top()));
    const int right = int(std::lround(frame.right()));
    const int bottom = int(std::lround(frame.bottom()));
    // The size comes from the rounded edges: 10.4 to 110.6 becomes 10 to 111, width 101, whereas
    // rounding the width 100.2 would end the panel at 110. At least one pixel remains in each
    // direction.
    m_window->setGeometry(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

void WindowPanelSurface::setFrame(const QRectF &frame)
{
    // Without this, the next step of a running animation would overwrite the new frame.
    m_animation.stop();
    m_completion = nullptr;
    applyGeometry(frame);
}

void WindowPanelSurface::animateFrame(const QRectF &target, double seconds,
    QEasingCurve::Type easing, std::function<void()> completion)
{
    // Stopping a running animation does not report it finished; its owner ignores it anyway.
    m_animation.stop();
    m_completion = std::move(completion);
    // With no duration the completion runs before this method returns, so callers must be ready
    // for it at once.
    if (seconds <= 0.0) {
        applyGeometry(target);
        auto done = std::move(m_completion);
        m_completion = nullptr;
        if (done)
            done();
        return;
    }
    // Starts from wherever an interrupted animation left the panel, so it does not jump.
    m_animation.setStartValue(m_frame);
    m_animation.setEndValue(target);
    m_animation.setDuration(int(std::lround(seconds * 1000.0)));
    m_animation.setEasingCurve(easing);
    m_animation.start();
}

void WindowPanelSurface::orderFront()
{
    if (!m_window)
        return;
    if (!m_window->isVisible()) {
        // X11PanelHints::apply() acts by visibility: this call writes properties for the window
        // manager to read on mapping, the one after showing sends it requests.
        X11PanelHints::apply(m_window, {m_allWorkspaces});
        m_window->setVisible(true);
        // Some window managers drop states set before mapping; asking again is harmless.
        X11PanelHints::apply(m_window, {m_allWorkspaces});
    }
    m_window->raise();
}

void WindowPanelSurface::orderOut()
{
    if (m_window)
        m_window->setVisible(false);
}

bool WindowPanelSurface::isOrderedIn() const
{
    return m_window && m_window->isVisible();
}

void WindowPanelSurface::makeKey()
{
    if (m_window && m_window->isVisible())
        m_window->requestActivate();
}

void WindowPanelSurface::setContentAlpha(double alpha)
{
    if (m_window)
        m_window->setOpacity(alpha);
}

void WindowPanelSurface::setOnAllWorkspaces(bool all)
{
    // For a hidden window the value is only remembered; orderFront() applies it at the next
    // showing.
    if (m_allWorkspaces == all)
        return;
    m_allWorkspaces = all;
    if (m_window && m_window->isVisible())
        X11PanelHints::apply(m_window, {m_allWorkspaces});
}

void WindowPanelSurface::close()
{
    m_animation.stop();
    m_completion = nullptr;
    if (m_window)
        m_window->close();
}
