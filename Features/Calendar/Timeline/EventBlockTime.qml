import QtQuick

// An event block's time, on the title's line after it, elided at the block's edge; made the
// first time the block is tall enough for it and the title leaves it room.
Text {
    // The EventBlockLook it is drawn in.
    required property Item look

    objectName: "blockTime"
    visible: !look.block.isTaskBlock && look.block.showsTimeRange && width > 0
    x: 4 + look.titleWidth() + 6
    y: 2
    width: Math.min(implicitWidth, Math.max(0, look.timeRoom()))
    text: look.block.shownTimeRange()
    font.pixelSize: 10
    color: Qt.rgba(1, 1, 1, 0.8)
    elide: Text.ElideRight
}
