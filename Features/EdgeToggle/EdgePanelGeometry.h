#pragma once

#include <QRectF>
#include <QString>

// Where the edge tabs and the sidebar panels stand on a display. Frames are in global
// coordinates; only the edge "right" is the right edge, every other text the left one. Nothing
// is clamped to the display: a tab taller than the display reaches past it.
class EdgePanelGeometry
{
public:
    // A tab of that width, flush with the edge and vertically centred.
    static QRectF tabFrame(const QRectF &display, const QString &edge, double width, double height);
    // The tab's frame at a new width, its display-side edge kept in place.
    static QRectF tabFrameAtWidth(const QRectF &current, const QString &edge, double width);

    // The panel's size from the stored width (points) and height (percent of the display).
    static QSizeF sidebarSize(const QRectF &display, double width, double heightPercent);
    // Flush with the edge, vertically centred.
    static QRectF sidebarShownFrame(const QRectF &display, const QString &edge, QSizeF size);
    // Just beyond the edge, at the shown frame's height.
    static QRectF sidebarHiddenFrame(const QRectF &display, const QString &edge, QSizeF size);
};
