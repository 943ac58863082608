import QtQuick
import Tovrela

// How an event block looks: its fill, and the title with the time and the place beside it, or
// a task block's header and rows; the marks at its foot. Parts that only some blocks show (the
// time, the place, a task block's header, the foot marks) are made when they first show, then
// kept. What follows the block's drag and selection (the look's offset and its outline) is set
// up with the lift, or with a task block's header, whose outline it is.
Rectangle {
    id: look

    // The EventView drawn.
    required property Item block
    // The parts the block asks for now, one bit each: a task block's header (1), the time (2,
    // once its line has room for it), the place (4), the foot marks (8). A change makes the
    // parts not made yet.
    readonly property int shownParts: block.isTaskBlock ? 1
        : (block.showsTimeRange && timeRoom() > 0 ? 2 : 0) | (block.showsLocation ? 4 : 0)
          | (block.isLocal || (block.showsStatusRow && (block.isHappeningNow || block.isRecurring
                               || block.status === "tentative" || block.status === "cancelled"))
             ? 8 : 0)
    // Made the first time they show, then kept; each follows when it shows itself.
    property Item taskHeader: null
    property Item timeText: null
    property Item place: null
    property Item footMarks: null
    property bool outlined: false

    function showsPlace() {
        return (shownParts & 4) !== 0
    }
    function showsFootMarks() {
        return (shownParts & 8) !== 0
    }
    // What the title covers of its line; the time, then the place, follow it there. A title
    // that wraps covers the whole line. Its implicit width is not read: that lays every title
    // out a second time, unwrapped, and a week of thousands of blocks then held about a third
    // more memory.
    function titleWidth() {
        return title.lineCount > 1 ? title.width : Math.min(title.contentWidth, title.width)
    }
    // What the title leaves of its line for the time. None until the title is laid out: read
    // while the block is made, a title with no width yet would seem to leave the whole line.
    function timeRoom() {
        if (title.text !== "" && title.contentWidth <= 0)
            return 0
        return width - 8 - titleWidth() - 6
    }

    function made(part, wanted, file) {
        return part !== null || !wanted ? part
            : Qt.createComponent(file).createObject(look, {look: look})
    }
    function makeShownParts() {
        taskHeader = made(taskHeader, (shownParts & 1) !== 0, "EventBlockTaskHeader.qml")
        timeText = made(timeText, (shownParts & 2) !== 0, "EventBlockTime.qml")
        place = made(place, showsPlace(), "EventBlockPlace.qml")
        footMarks = made(footMarks, showsFootMarks(), "EventBlockFootMarks.qml")
        if (taskHeader)
            outline()
    }
    // The border of a lifted, selected or task block; none on the others (most blocks).
    function outline() {
        if (outlined)
            return
        outlined = true
        border.width = Qt.binding(() => block.isShowingPopover ? 3 : block.isLifted() ? 2
                                      : block.isTaskBlock ? 1 : 0)
        border.color = Qt.binding(() => block.isShowingPopover ? "white"
            : block.isLifted() ? Theme.accent
            : block.isTaskBlock ? TimelineMath.hexColor(block.blockColor, 0.3) : "transparent")
    }
    // From the block's first lift, the look travels with its drag.
    function followLift() {
        x = Qt.binding(() => block.dragOffset.x)
        y = Qt.binding(() => block.dragOffset.y + 2)
        outline()
    }

    // The block's own height, at least 20 points, less two points above and below. The block
    // grows about its centre as it is lifted.
    y: 2
    width: block.width
    height: Math.max(block.height, 20) - 4
    radius: 6
    color: TimelineMath.hexColor(block.blockColor, block.isTaskBlock ? 0.15 : 0.9)

    Component.onCompleted: makeShownParts()
    onShownPartsChanged: makeShownParts()

    // An ordinary event: the title first; the time and the place share what it leaves on its
    // line, elided at the block's edge rather than drawn past it.
    Text {
        id: title

        visible: !look.block.isTaskBlock
        x: 4
        y: 2
        // The whole line: a width taken from its own implicit width would loop through the
        // wrapping. What it covers of the line is titleWidth().
        width: look.width - 8
        text: look.block.title
        font.pixelSize: 12
        font.weight: Font.Medium
        color: "white"
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
}
