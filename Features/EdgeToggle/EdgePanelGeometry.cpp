/*
 * Works out each frame from the edge, which decides x, and a vertical centre or an existing frame,
 * which decides y. QRectF's right() is exactly left plus width, so subtracting a width from it
 * gives a flush position.
 */
#include "Features/EdgeToggle/EdgePanelGeometry.h"

#include "Features/EdgeToggle/SidebarSettings.h"

QRectF EdgePanelGeometry::tabFrame(
    const QRectF &display, const QString &edge, double width, double height)
{
    const double x = SidebarSettings::isRightEdge(edge) ? display.right() - width : display.left();
    const double y = display.center().y() - height / 2.0;
    return {x, y, width, height};
}

QRectF EdgePanelGeometry::tabFrameAtWidth(const QRectF &current, const QString &edge, double width)
{
    // Widening from 8 to 20 on a right edge at 1920 moves x from 1912 to 1900; on the left edge x
    // stays.
    const double x = SidebarSettings::isRightEdge(edge) ? current.right() - width : current.left();
    return {x, current.top(), width, current.height()};
}

QSizeF EdgePanelGeometry::sidebarSize(const QRectF &display, double width, double heightPercent)
{
    return {width, display.height() * heightPercent / 100.0};
}

QRectF EdgePanelGeometry::sidebarShownFrame(const QRectF &display, const QString &edge, QSizeF size)
{
    const double x = SidebarSettings::isRightEdge(edge) ? display.right() - size.width()
                                                        : display.left();
    return {x, display.center().y() - size.height() / 2.0, size.width(), size.height()};
}

QRectF EdgePanelGeometry::sidebarHiddenFrame(
    const QRectF &display, const QString &edge, QSizeF size)
{
    // With a 300 wide panel on a display from 0 to 1920, x is 1920 on the right and -300 on the
    // left.
    const double x = SidebarSettings::isRightEdge(edge) ? display.right()
                                                        : display.left() - size.width();
    return {x, display.center().y() - size.height() / 2.0, size.width(), size.height()};
}
