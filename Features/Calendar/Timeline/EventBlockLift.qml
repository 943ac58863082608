import QtQuick
import Tovrela

// The lift of an event block, made the first time it is lifted or selected: the block grows a
// little on a spring while it is moved, casts a shadow while dragged or resized, and glows
// while its popover is open. Drawn under the block's fill and text.
Item {
    id: lift

    // The EventView lifted; the marks are drawn in its look.
    required property Item block

    // Retargeted while it runs, so it keeps its speed, as a behaviour would.
    function grow(moving) {
        spring.to = moving ? 1.02 : 1.0
        if (!spring.running)
            spring.start()
    }

    z: -1
    anchors.fill: parent

    SpringAnimation {
        id: spring

        target: lift.parent
        property: "scale"
        spring: 3
        damping: 0.7
    }

    // Lifted while dragged or resized: a soft shadow two points below.
    Rectangle {
        objectName: "liftShadow"
        visible: lift.block.isLifted()
        y: 2
        width: lift.width
        height: lift.height
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.2)
        border.width: 2
        border.color: Qt.rgba(0, 0, 0, 0.1)
    }
    // Selected (its popover open): a white glow around the outline.
    Rectangle {
        objectName: "selectionGlow"
        visible: lift.block.isShowingPopover
        x: -4
        y: -4
        width: lift.width + 8
        height: lift.height + 8
        radius: 10
        color: "transparent"
        border.width: 4
        border.color: Qt.rgba(1, 1, 1, 0.35)
    }
}
