#pragma once

#include <QEasingCurve>
#include <QRectF>

#include <functional>

// A panel on screen as the edge tabs and the floating sidebar drive it: a frameless window
// that stays above others, shows on every workspace, takes no taskbar entry and, when shown,
// does not activate the application. The real one wraps a window; tests use a fake that
// records frames and lets them finish animations in any order.
class PanelSurface
{
public:
    virtual ~PanelSurface() = default;

    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF &frame) = 0;
    // Moves the frame to the target over the given seconds. A later animation or setFrame()
    // takes over from the current frame; the completion of an animation that was taken over
    // may still be reported, so callers tell their own completions apart.
    virtual void animateFrame(const QRectF &target, double seconds, QEasingCurve::Type easing,
        std::function<void()> completion) = 0;

    // Shows the panel and brings it to the front without activating the application.
    virtual void orderFront() = 0;
    // Hides the panel; it keeps its frame.
    virtual void orderOut() = 0;
    virtual bool isOrderedIn() const = 0;
    // Gives the panel keyboard focus.
    virtual void makeKey() = 0;
    virtual void setContentAlpha(double alpha) = 0;
    // On every workspace (the window manager's sticky state), or on the current one only.
    virtual void setOnAllWorkspaces(bool all) = 0;
    virtual void close() = 0;

    // Called when the panel gains (true) or loses (false) keyboard focus.
    void setActiveChangedHandler(std::function<void(bool)> handler)
    {
        m_activeChanged = std::move(handler);
    }

protected:
    void reportActiveChanged(bool active)
    {
        if (m_activeChanged)
            m_activeChanged(active);
    }

private:
    std::function<void(bool)> m_activeChanged;
};
