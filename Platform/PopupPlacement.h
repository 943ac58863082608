#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where a popup anchored beside an item goes. Inside the item's window when it fits there
// beside the anchor (right, left, below, above, in that order); otherwise as a window of its
// own beside the anchor on the screen, kept inside the screen's available area (panels and
// docks left free). All rectangles are in global coordinates.
struct PopupPlacement
{
    enum class Mode { inWindow, ownWindow };
    enum class Edge { right, left, bottom, top };

    Mode mode = Mode::inWindow;
    // The anchor's side the popup lies on; for a popup that fits nowhere beside the anchor, the
    // side it was pushed from.
    Edge edge = Edge::right;
    // The popup's top-left corner: in the window's coordinates for inWindow, global for
    // ownWindow.
    QPointF position;

    bool operator==(const PopupPlacement &) const = default;

    static constexpr double defaultGap = 8.0;

    static PopupPlacement place(const QRectF &anchor, const QRectF &window, const QSizeF &size,
        const QRectF &screenArea, double gap = defaultGap);
};
