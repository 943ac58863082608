#pragma once

#include "Platform/PanelSurface.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QWindow>

// A panel surface over a real window: frameless, always on top, a tool window (no taskbar
// entry), with the window manager's panel hints. A tab never takes keyboard focus; the
// sidebar takes it when asked (makeKey), so its fields can be typed in.
class WindowPanelSurface : public QObject, public PanelSurface
{
    Q_OBJECT

public:
    enum class Focus { never, whenAsked };

    // Takes ownership of the window.
    WindowPanelSurface(QWindow *window, Focus focus, bool allWorkspaces);
    ~WindowPanelSurface() override;

    QWindow *window() const { return m_window; }

    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    void animateFrame(const QRectF &target, double seconds, QEasingCurve::Type easing,
        std::function<void()> completion) override;
    void orderFront() override;
    void orderOut() override;
    bool isOrderedIn() const override;
    void makeKey() override;
    void setContentAlpha(double alpha) override;
    void setOnAllWorkspaces(bool all) override;
    void close() override;

private:
    void applyGeometry(const QRectF &frame);

    QPointer<QWindow> m_window;
    QVariantAnimation m_animation;
    std::function<void()> m_completion;
    QRectF m_frame;
    bool m_allWorkspaces = true;
};
