import QtQuick
import Tovrela

// Where a drag of an event block puts it, made at the block's first drag: the outline where a
// move lands with its drop time, or the new extent of a resize.
Item {
    id: previews

    // The EventView dragged.
    required property Item block

    readonly property color baseColor: TimelineMath.hexColor(block.blockColor)

    // A move: the block's outline where it lands.
    Rectangle {
        objectName: "movePreview"
        visible: previews.block.isDragging
        x: previews.block.landingOffset.x
        y: previews.block.landingOffset.y
        width: previews.block.width
        height: Math.max(previews.block.height, 20)
        radius: 6
        color: TimelineMath.fade(previews.baseColor, 0.3)
        border.width: 2
        border.color: previews.baseColor
    }
    // A resize: the block's new extent.
    Rectangle {
        visible: previews.block.isResizingTop || previews.block.isResizingBottom
        y: previews.block.topResizeOffset
        width: previews.block.width
        height: TimelineMath.resizePreviewHeight(previews.block.height,
            previews.block.topResizeOffset, previews.block.bottomResizeOffset)
        radius: 6
        color: TimelineMath.fade(previews.baseColor, 0.3)
        border.width: 2
        border.color: previews.baseColor
    }
    // A move's drop indicator travels with the block.
    DragPreviewIndicator {
        visible: previews.block.isDragging && previews.block.dragPreviewTimeSlot !== null
        width: previews.block.width
        x: previews.block.dragOffset.x
        y: previews.block.dragOffset.y
        opacity: 0.6
        previewTime: previews.block.dragPreviewTimeSlot === null ? new Date()
                                                                 : previews.block.dragPreviewTimeSlot
    }
}
