import QtQuick
import QtQuick.Controls
import Tovrela

// The inside of a task block below its header: an optional field for a new task of the block's
// list and one row per task the scheduler packed into this block.
Item {
    id: list

    // The block's event.
    required property calendarEventGadget event
    required property TaskBlockScheduler scheduler
    // The block's colour, for the new-task field.
    property color baseColor: Theme.accent
    property bool showingNewTaskField: false
    readonly property string listId: scheduler ? scheduler.blockListId(event) : ""
    // The height of the field and the rows together.
    readonly property real contentHeight: column.height
    readonly property var rows: {
        const revision = scheduler ? scheduler.revision : 0
        return scheduler ? scheduler.tasksForBlock(event) : []
    }

    function toggleNewTaskField() {
        showingNewTaskField = !showingNewTaskField
        if (showingNewTaskField)
            Qt.callLater(() => newTaskField.forceActiveFocus())
        else
            newTaskField.text = ""
    }
    function addNewTask() {
        const title = newTaskField.text.trim()
        if (title.length === 0)
            return
        if (scheduler.addTask(listId, title))
            newTaskField.text = ""
        // The field stays open for the next task.
        newTaskField.forceActiveFocus()
    }

    clip: true

    Flickable {
        anchors.fill: parent
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column

            width: parent.width
            spacing: 1

            Rectangle {
                visible: list.showingNewTaskField
                width: parent.width
                height: 22
                radius: 4
                color: Qt.alpha(list.baseColor, 0.3)

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    spacing: 4

                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "circle"
                        size: 10
                        color: Qt.rgba(1, 1, 1, 0.8)
                    }
                    TextField {
                        id: newTaskField

                        objectName: "newTaskField"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 20
                        placeholderText: "New task..."
                        font.pixelSize: 11
                        padding: 0
                        background: null
                        color: "white"
                        Keys.onReturnPressed: list.addNewTask()
                        Keys.onEnterPressed: list.addNewTask()
                        Keys.onEscapePressed: {
                            list.showingNewTaskField = false
                            newTaskField.text = ""
                        }
                    }
                }
            }

            Repeater {
                model: list.rows

                CalendarTaskItemView {
                    required property var modelData

                    width: column.width
                    task: modelData
                    scheduler: list.scheduler
                }
            }
        }
    }
}
