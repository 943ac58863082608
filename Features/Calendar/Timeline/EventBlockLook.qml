import QtQuick
import Tovrela

// How an event block looks: its fill, and the title with the time and the place beside it, or
// a task block's header and rows; the marks at its foot. Parts that only some blocks show (the
// place, a task block's header, the foot marks) are made when they first show, then kept.
Rectangle {
    id: look

    // The EventView drawn.
    required property Item block
    readonly property bool showsFootMarks: !block.isTaskBlock && (block.isLocal
        || (block.showsStatusRow && (block.isHappeningNow || block.isRecurring
                                     || block.status === "tentative" || block.status === "cancelled")))
    readonly property bool showsPlace: !block.isTaskBlock && block.showsLocation
    // Made the first time they show, then kept; each follows when it shows itself.
    property Item taskHeader: null
    property Item place: null
    property Item footMarks: null

    function made(part, wanted, file) {
        return part !== null || !wanted ? part
            : Qt.createComponent(file).createObject(look, {look: look})
    }
    function makeShownParts() {
        taskHeader = made(taskHeader, block.isTaskBlock, "EventBlockTaskHeader.qml")
        place = made(place, showsPlace, "EventBlockPlace.qml")
        footMarks = made(footMarks, showsFootMarks, "EventBlockFootMarks.qml")
    }

    // The block's own height, at least 20 points, less two points above and below. The block
    // grows about its centre as it is lifted.
    x: block.dragOffset.x
    y: block.dragOffset.y + 2
    width: block.width
    height: Math.max(block.height, 20) - 4
    radius: 6
    color: TimelineMath.fade(block.baseColor, block.isTaskBlock ? 0.15 : 0.9)
    border.width: block.isShowingPopover ? 3 : block.isLifted ? 2 : (block.isTaskBlock ? 1 : 0)
    // Without a border (most blocks) its colour is not worked out.
    border.color: block.isShowingPopover ? "white"
        : block.isLifted ? Theme.accent
        : block.isTaskBlock ? TimelineMath.fade(block.baseColor, 0.3) : "transparent"

    Component.onCompleted: makeShownParts()
    Connections {
        target: look.block
        function onIsTaskBlockChanged() { look.makeShownParts() }
    }
    onShowsPlaceChanged: makeShownParts()
    onShowsFootMarksChanged: makeShownParts()

    // An ordinary event: the title first; the time and the place share what it leaves on its
    // line, elided at the block's edge rather than drawn past it.
    Text {
        id: title

        visible: !look.block.isTaskBlock
        x: 4
        y: 2
        // The whole line: a width taken from its own implicit width would loop through the
        // wrapping. What it covers of the line is `titleWidth`.
        width: look.width - 8
        text: look.block.title
        font.pixelSize: 12
        font.weight: Font.Medium
        color: "white"
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
    Text {
        id: time

        objectName: "blockTime"
        visible: !look.block.isTaskBlock && look.block.showsTimeRange && width > 0
        x: title.x + look.titleWidth + 6
        y: 2
        width: Math.min(implicitWidth, Math.max(0, look.width - 8 - look.titleWidth - 6))
        text: look.block.shownTimeRange
        font.pixelSize: 10
        color: Qt.rgba(1, 1, 1, 0.8)
        elide: Text.ElideRight
    }
    // What the title covers of its line; the time, then the place, follow it there.
    readonly property real titleWidth: Math.min(title.implicitWidth, title.width)
    readonly property Text timeText: time
}
