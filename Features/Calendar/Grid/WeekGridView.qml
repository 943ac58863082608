import QtQuick
import QtQuick.Controls
import Tovrela

// The scrolling 24-hour body of the week page: hour labels, one column per day, hour lines
// and day separators, today's tint, the current-time line and the drag layer that turns a
// press-and-drag on an empty part of a day into a new event, or into a task block while a
// list colour is chosen. One point per minute.
ScrollView {
    id: grid

    required property var days
    property bool includeCurrentTimeIndicator: true
    property bool taskListCreationEnabled: false
    property string selectedTaskListId: ""
    property string selectedColor: ""
    property string selectedListName: ""
    // Whether anyone receives the results; without a receiver the drag layer is absent.
    property bool handlesEventCreation: true
    property bool handlesTaskBlockCreation: true
    // Builds one day's content; it gets `date` and is framed to the day width.
    property Component dayContent

    readonly property real hourHeight: TimelineMath.hourHeight
    readonly property real labelWidth: TimelineMath.hourLabelWidth
    readonly property real dayWidth: (availableWidth - labelWidth) / 7
    readonly property bool dragLayerPresent: taskListCreationEnabled ? handlesTaskBlockCreation
                                                                    : handlesEventCreation
    // The lines, the hour labels and each column are drawn into layers once the grid has been
    // scrolled, so that a scroll moves images. Until then nothing moves but the opening scroll:
    // the page's first frames (and a week change) draw the blocks once, straight to the window,
    // instead of first into column-high textures that the renderer sets up for that.
    property bool layered: false
    readonly property alias creationManager: creationManager
    readonly property alias taskListCreationManager: taskListCreationManager
    readonly property Flickable flickable: contentItem

    signal eventCreated(calendarEventGadget event)
    signal taskBlockCreated(calendarEventGadget event, string taskListId)

    clip: true
    // The scroll bar gets a strip of its own at the right edge instead of lying over the last
    // day's blocks; the header and the all-day strip leave the same room (their trailing inset).
    rightPadding: ScrollBar.vertical.visible ? ScrollBar.vertical.width : 0
    contentWidth: availableWidth
    contentHeight: hourHeight * 24
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn

    EventCreationManager { id: creationManager }
    TaskListEventCreationManager { id: taskListCreationManager }
    CurrentTimeTicker { id: ticker; alignedToMinute: true }

    // Opens with 13:00 at 13/24 of the visible height, each time the grid comes on screen.
    function scrollToInitialPosition() {
        initialScroll.to = TimelineMath.weekGridInitialOffset(contentHeight, height)
        initialScroll.restart()
    }

    NumberAnimation {
        id: initialScroll

        target: grid.flickable
        property: "contentY"
        duration: 300
        easing.type: Easing.OutQuad
    }

    Component.onCompleted: Qt.callLater(scrollToInitialPosition)

    Connections {
        target: grid.flickable
        enabled: !grid.layered

        function onContentYChanged() {
            if (!initialScroll.running)
                grid.layered = true
        }
    }

    Item {
        id: content

        objectName: "weekGrid"
        width: grid.availableWidth
        height: grid.hourHeight * 24

        // The columns below stay from week to week: each reads its day from `days` by index,
        // so a new week gives them new dates instead of new columns.

        // 1: today's tint.
        Repeater {
            model: grid.days.length

            Rectangle {
                required property int index
                readonly property var modelData: grid.days[index]

                x: grid.labelWidth + grid.dayWidth * index
                width: grid.dayWidth
                height: content.height
                color: TimelineMath.isToday(modelData) ? Qt.rgba(1, 1, 1, 0.03) : "transparent"
            }
        }

        // 2: the drag layer, one area per day; the day is the column of the press.
        Repeater {
            model: grid.dragLayerPresent ? grid.days.length : 0

            MouseArea {
                id: dayArea

                required property int index
                readonly property var modelData: grid.days[index]

                objectName: "dragLayer" + index
                x: grid.labelWidth + grid.dayWidth * index
                width: grid.dayWidth
                height: content.height
                preventStealing: true

                function change(mouse) {
                    const useTaskBlock = grid.taskListCreationEnabled && grid.selectedColor !== ""
                    const manager = useTaskBlock ? taskListCreationManager : creationManager
                    if (!manager.isCreating) {
                        const start = TimelineMath.weekGridDragStart(modelData, pressY, grid.hourHeight)
                        if (isNaN(start.getTime()))
                            return
                        if (useTaskBlock)
                            taskListCreationManager.startCreating(start, grid.selectedTaskListId,
                                grid.selectedColor, grid.selectedListName)
                        else
                            creationManager.startCreating(start)
                    } else {
                        const end = TimelineMath.weekGridDragEnd(modelData, mouse.y, grid.hourHeight)
                        if (!isNaN(end.getTime()))
                            manager.updateCreating(end)
                    }
                }

                property real pressY: 0

                onPressed: mouse => { pressY = mouse.y; change(mouse) }
                onPositionChanged: mouse => change(mouse)
                onReleased: {
                    if (!grid.taskListCreationEnabled) {
                        const event = creationManager.finish()
                        if (event.isValid)
                            grid.eventCreated(event)
                    } else {
                        const block = taskListCreationManager.finish()
                        if (block.isValid)
                            grid.taskBlockCreated(block, block.taskListId)
                    }
                }
                onCanceled: {
                    creationManager.cancelCreating()
                    taskListCreationManager.finish()
                }
            }
        }

        // 3 and 4: hour lines and day separators, drawn once into a layer after a scroll. Whole
        // pixels: a half-pixel line at a fractional x (the day width is rarely whole) drew as
        // nothing.
        Item {
            width: content.width
            height: content.height
            layer.enabled: grid.layered

            Repeater {
                model: 25

                Rectangle {
                    required property int index

                    y: Math.round(index * grid.hourHeight)
                    width: content.width
                    height: 1
                    color: TimelineMath.fade(Theme.secondaryText, 0.2)
                }
            }

            Repeater {
                model: 8

                Rectangle {
                    required property int index

                    x: Math.round(grid.labelWidth + grid.dayWidth * index)
                    width: 1
                    height: content.height
                    color: TimelineMath.fade(Theme.secondaryText, 0.12)
                }
            }
        }

        // 5: the current-time line, redrawn at each minute.
        Item {
            id: currentTimeLine

            objectName: "currentTimeLine"
            visible: grid.includeCurrentTimeIndicator
            y: TimelineMath.currentTimeOffset(ticker.now, grid.hourHeight)
            width: content.width
            z: 5

            Rectangle { width: parent.width; height: 0.5; color: "red" }
            Rectangle { x: -3; y: -3; width: 6; height: 6; radius: 3; color: "red" }
        }

        // 6: the preview of a creation.
        PreviewEventView {
            objectName: "creationPreview"
            days: grid.days
            dayWidth: grid.dayWidth
            z: 6
            visible: dayIndex >= 0 && (creationManager.hasPreview || taskListCreationManager.hasPreview)
            start: creationManager.hasPreview ? creationManager.previewStart
                                              : taskListCreationManager.previewStart
            end: creationManager.hasPreview ? creationManager.previewEnd
                                            : taskListCreationManager.previewEnd
        }

        // 7: hour labels and the days' content, in front.
        Column {
            z: 7
            layer.enabled: grid.layered
            Repeater {
                model: 24

                Item {
                    required property int index

                    width: grid.labelWidth
                    height: grid.hourHeight

                    Text {
                        objectName: "weekHourLabel_" + parent.index
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        y: 2
                        width: grid.labelWidth - 4
                        horizontalAlignment: Text.AlignRight
                        text: TimelineMath.hourLabel(parent.index)
                        font.pixelSize: 10
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 7
                        color: Theme.color("#8CD97B")
                    }
                }
            }
        }
        Repeater {
            model: grid.dayContent ? grid.days.length : 0

            Loader {
                required property int index
                readonly property var modelData: grid.days[index]

                objectName: "dayColumnHost" + index
                readonly property bool moving: item !== null && item.moving === true

                z: moving ? 8 : 7
                x: grid.labelWidth + grid.dayWidth * index
                width: grid.dayWidth
                height: content.height
                // A column's blocks do not change while the grid scrolls: drawn once into a
                // layer, a scroll only moves the layer. A layer clips to the column, so not
                // while one of its blocks is moved into another day.
                layer.enabled: grid.layered && !moving
                sourceComponent: grid.dayContent
                onLoaded: item.date = Qt.binding(() => modelData)
            }
        }
    }
}
