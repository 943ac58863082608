import QtQuick
import QtQuick.Controls
import Tovrela

// A task block's inside: its title, the add button and its time, over the tasks packed into it.
Column {
    id: taskBlockColumn

    // The EventBlockLook it is drawn in.
    required property Item look
    readonly property Item block: look.block

    visible: block.isTaskBlock
    x: 4
    y: 2
    width: look.width - 8
    height: look.height - 4
    spacing: 2

    Row {
        width: parent.width
        spacing: 4

        // The title keeps up to half the row (all of it that it needs when the time does
        // not fit beside it); the time takes the rest, elided.
        Text {
            id: headerTitle

            readonly property real room: Math.max(0, parent.width - 22)

            text: taskBlockColumn.block.title
            width: Math.max(0, timeText.visible
                ? Math.max(Math.min(implicitWidth, room / 2), room - timeText.implicitWidth - 4)
                : room)
            font.pixelSize: 12
            font.weight: Font.Medium
            color: "white"
            elide: Text.ElideRight
        }
        AbstractButton {
            objectName: "addTaskButton"
            width: 16
            height: 16
            enabled: taskBlockColumn.block.viewModel !== null
            Accessible.name: "Add new task"
            ToolTip.visible: hovered
            ToolTip.text: "Add new task"
            onClicked: taskList.toggleNewTaskField()
            contentItem: SymbolImage {
                name: "plus.circle.fill"
                size: 12
                color: Qt.rgba(1, 1, 1, 0.8)
            }
            background: null
        }
        Text {
            id: timeText

            visible: taskBlockColumn.block.showsTimeRange
            text: taskBlockColumn.block.shownTimeRange()
            width: Math.max(0, Math.min(implicitWidth, headerTitle.room - headerTitle.width - 4))
            font.pixelSize: 10
            color: Qt.rgba(1, 1, 1, 0.8)
            elide: Text.ElideRight
        }
    }
    // From the lists' live models, through the calendar's task blocks.
    TaskBlockTaskList {
        id: taskList

        objectName: "taskBlockTaskList"
        visible: taskBlockColumn.block.viewModel !== null && taskBlockColumn.block.showsTaskRows
        width: parent.width
        // No taller than its rows, so a click below them reaches the block.
        height: Math.min(Math.max(0, taskBlockColumn.height - 20), contentHeight)
        event: taskBlockColumn.block.event
        scheduler: taskBlockColumn.block.viewModel ? taskBlockColumn.block.viewModel.taskBlocks : null
        baseColor: TimelineMath.hexColor(taskBlockColumn.block.blockColor)
    }
}
