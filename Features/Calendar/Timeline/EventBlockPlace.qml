import QtQuick

// An event block's place, on the title's line after the time, elided at the block's edge.
Text {
    // The EventBlockLook it is drawn in.
    required property Item look
    readonly property Item time: look.timeText

    objectName: "eventLocation"
    visible: look.showsPlace() && width > 0
    x: time !== null && time.visible ? time.x + time.width + 6 : 4 + look.titleWidth() + 6
    y: 2
    width: Math.min(implicitWidth, Math.max(0, look.width - 4 - x))
    text: look.block.location
    font.pixelSize: 10
    color: Qt.rgba(1, 1, 1, 0.7)
    elide: Text.ElideRight
}
