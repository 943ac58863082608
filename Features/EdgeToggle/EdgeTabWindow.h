#pragma once

#include "Features/EdgeToggle/PanelAnimationDurations.h"
#include "Platform/DisplayInfo.h"
#include "Platform/PanelSurface.h"
#include "Utilities/Clock.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// The thin tab on one display's edge: flush with the edge and vertically centred, it widens
// under the pointer (its display-side edge kept in place) and reports a click on its bar.
class EdgeTabWindow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the edge toggle manager")
    Q_PROPERTY(QString edge READ edge CONSTANT)
    Q_PROPERTY(bool isRightEdge READ isRightEdge CONSTANT)
    Q_PROPERTY(double collapsedWidth READ collapsedWidth CONSTANT)
    Q_PROPERTY(double tabHeight READ tabHeight NOTIFY frameChanged)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY isExpandedChanged)

public:
    // How often a wide tab that was not told of a leave looks where the pointer is, in seconds.
    static constexpr double pointerWatchInterval = 0.1;

    EdgeTabWindow(const DisplayInfo &display, double height, double collapsedWidth,
        double expandedWidth, const QString &edge, std::function<void()> onTap,
        PanelAnimationDurations durations = {}, QObject *parent = nullptr);

    void setSurface(std::unique_ptr<PanelSurface> surface);
    // Where the pointer is, in global coordinates. A tab on the right edge moves as it widens,
    // and the window system may then report the pointer leaving although it stays on the tab;
    // such a leave is ignored, and the tab watches the pointer until it is really elsewhere.
    // A window opened over the tab (its own sidebar) also takes the pointer from it without a
    // later leave; the watch narrows the tab there too.
    void setPointerLocator(std::function<QPointF()> locator) { m_pointerLocator = std::move(locator); }
    PanelSurface *surface() const { return m_surface.get(); }

    QString edge() const { return m_edge; }
    bool isRightEdge() const;
    double collapsedWidth() const { return m_collapsedWidth; }
    double expandedWidth() const { return m_expandedWidth; }
    double tabHeight() const { return m_height; }
    bool isExpanded() const { return m_isExpanded; }
    DisplayInfo display() const { return m_display; }
    QRectF frame() const;
    bool isClosed() const { return m_isClosed; }

    // The pointer entered (true) or left (false) the panel.
    Q_INVOKABLE void setPointerInside(bool inside);
    // A click on the bar.
    Q_INVOKABLE void tap();

    void orderFront();
    void close();
    // The display moved or changed size: the tab stands on the new frame's edge.
    void setDisplayFrame(const QRectF &frame);

Q_SIGNALS:
    void frameChanged();
    void isExpandedChanged();

private:
    void narrowIfPointerGone();

    DisplayInfo m_display;
    double m_height;
    double m_collapsedWidth;
    double m_expandedWidth;
    QString m_edge;
    std::function<void()> m_onTap;
    std::function<QPointF()> m_pointerLocator;
    PanelAnimationDurations m_durations;
    std::unique_ptr<PanelSurface> m_surface;
    // Runs while the tab is wide and no leave is to be expected.
    ClockTimer *m_pointerWatch;
    bool m_isExpanded = false;
    bool m_isClosed = false;
};
