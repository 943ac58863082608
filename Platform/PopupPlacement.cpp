#include "Platform/PopupPlacement.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// `value` moved into [low, high]; `low` when the range is empty (the popup is larger).
double clamped(double value, double low, double high)
{
    return high < low ? low : std::clamp(value, low, high);
}

// The popup's corner on one side of the anchor, slid along that side to stay inside `area`;
// nothing when it does not fit there.
std::optional<QPointF> beside(PopupPlacement::Edge edge, const QRectF &anchor, const QSizeF &size,
    const QRectF &area, double gap)
{
    const double w = size.width();
    const double h = size.height();
    if (w > area.width() || h > area.height())
        return std::nullopt;
    switch (edge) {
    case PopupPlacement::Edge::right: {
        const double x = anchor.right() + gap;
        if (x < area.left() || x + w > area.right())
            return std::nullopt;
        return QPointF(x, clamped(anchor.top(), area.top(), area.bottom() - h));
    }
    case PopupPlacement::Edge::left: {
        const double x = anchor.left() - gap - w;
        if (x < area.left() || x + w > area.right())
            return std::nullopt;
        return QPointF(x, clamped(anchor.top(), area.top(), area.bottom() - h));
    }
    case PopupPlacement::Edge::bottom: {
        const double y = anchor.bottom() + gap;
        if (y < area.top() || y + h > area.bottom())
            return std::nullopt;
        return QPointF(clamped(anchor.left(), area.left(), area.right() - w), y);
    }
    case PopupPlacement::Edge::top: {
        const double y = anchor.top() - gap - h;
        if (y < area.top() || y + h > area.bottom())
            return std::nullopt;
        return QPointF(clamped(anchor.left(), area.left(), area.right() - w), y);
    }
    }
    return std::nullopt;
}

constexpr std::array edges{PopupPlacement::Edge::right, PopupPlacement::Edge::left,
    PopupPlacement::Edge::bottom, PopupPlacement::Edge::top};

} // namespace

PopupPlacement PopupPlacement::place(const QRectF &anchor, const QRectF &window,
    const QSizeF &size, const QRectF &screenArea, double gap)
{
    for (const Edge edge : edges) {
        if (const auto corner = beside(edge, anchor, size, window, gap))
            return {Mode::inWindow, edge, *corner - window.topLeft()};
    }
    // The screen's area; a window off every screen (none known) falls back to the window's.
    const QRectF area = screenArea.isEmpty() ? window : screenArea;
    for (const Edge edge : edges) {
        if (const auto corner = beside(edge, anchor, size, area, gap))
            return {Mode::ownWindow, edge, *corner};
    }
    // Fits beside the anchor nowhere on the screen: right of it, pushed back inside the area
    // (its top-left corner kept visible when the popup is larger than the area).
    const QPointF corner(clamped(anchor.right() + gap, area.left(), area.right() - size.width()),
        clamped(anchor.top(), area.top(), area.bottom() - size.height()));
    return {Mode::ownWindow, Edge::right, corner};
}
