#pragma once

#include <Qt>

// The two pointer shapes the calendar and sidebar views show on hover. Views set them with a
// HoverHandler, e.g. `HoverHandler { cursorShape: Qt.SizeVerCursor }`: Qt Quick swaps the
// shape in while the pointer is inside and restores the previous one on leaving, which is the
// push-on-enter, pop-on-leave behaviour the views rely on, without a shared cursor stack that a
// missed leave could leave unbalanced.
class Cursors
{
public:
    Cursors() = delete;

    // Event block resize edges and the sidebar divider.
    static constexpr Qt::CursorShape resizeUpDown = Qt::SizeVerCursor;
    // List column headers and the sidebar divider.
    static constexpr Qt::CursorShape pointingHand = Qt::PointingHandCursor;
};
