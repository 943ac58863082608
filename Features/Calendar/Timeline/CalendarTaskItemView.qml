import QtQuick
import QtQuick.Controls
import Tovrela

// One task inside a task block: its status cycles with a click on the symbol (Pending, In
// Progress, Completed, back to Pending), a double click on the title renames it, a click on the
// row opens its properties, and the context menu renames or deletes it. Every change goes to the
// task's one live list (the scheduler), so the Task Lists screen, the file and undo agree. A task
// completed here shows so for a moment, then leaves the block.
Item {
    id: row

    // A row map of TaskBlockScheduler.tasksForBlock.
    required property var task
    required property TaskBlockScheduler scheduler
    readonly property string status: task.status
    readonly property bool isCompleted: status === "Completed"
    readonly property string priorityLevel:
        row.scheduler.rowPriorityLevel(task.priority, task.isImportant)
    property bool isEditingTitle: false
    readonly property bool showCompleteAnimation: task.justCompleted === true
    property bool hovered: hover.hovered

    implicitHeight: 22
    implicitWidth: 200

    function cycleStatus() {
        scheduler.cycleTaskStatus(task.listId, task.taskId)
    }
    function startEditingTitle() {
        titleField.text = task.title
        isEditingTitle = true
        Qt.callLater(() => titleField.forceActiveFocus())
    }
    function saveTitle() {
        const trimmed = titleField.text.trim()
        const listId = task.listId
        const taskId = task.taskId
        const rows = scheduler
        // The rename rebuilds the block's rows, this one included: leave editing first.
        cancelEdit()
        if (trimmed.length > 0)
            rows.renameTask(listId, taskId, trimmed)
    }
    function cancelEdit() {
        isEditingTitle = false
        titleField.text = ""
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: row.showCompleteAnimation ? Qt.alpha(Theme.success, 0.1)
             : row.hovered ? Qt.alpha(Theme.secondaryBackground, 0.8)
             : row.task.isImportant ? Qt.alpha(Theme.warning, 0.05) : "transparent"
        border.width: 1
        border.color: Qt.alpha(TaskBoardRules.colorFromHexText(row.task.listColor), 0.3)
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    HoverHandler { id: hover }

    // A click on the row opens the property editor once no second click follows (a double
    // click on the title renames instead); a right click opens the context menu.
    function openPropertyEditor() {
        propertyEditorLoader.active = true
        const editor = propertyEditorLoader.item
        editor.task = row.scheduler.editableTask(row.task.listId, row.task.taskId)
        editor.taskList = row.scheduler.taskList(row.task.listId)
        if (editor.task)
            editor.open()
    }

    Timer {
        id: singleClick

        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: row.openPropertyEditor()
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton) {
                contextMenuLoader.active = true
                contextMenuLoader.item.popup()
                return
            }
            singleClick.restart()
        }
        onDoubleClicked: mouse => {
            singleClick.stop()
            const onTitle = titleText.mapFromItem(this, mouse.x, mouse.y)
            if (!row.isEditingTitle && titleText.contains(onTitle))
                row.startEditingTitle()
        }
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        spacing: 4

        AbstractButton {
            id: statusButton

            objectName: "statusButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            focusPolicy: Qt.StrongFocus
            Accessible.name: row.scheduler.rowStatusTooltip(row.status)
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: row.scheduler.rowStatusTooltip(row.status)
            onClicked: row.cycleStatus()
            contentItem: SymbolImage {
                objectName: "statusSymbol"
                name: row.scheduler.rowStatusSymbol(row.status)
                size: 12
                color: row.scheduler.rowStatusColor(row.status)
            }
            background: Rectangle {
                radius: 8
                color: "transparent"
                border.width: statusButton.visualFocus ? 1 : 0
                border.color: Theme.accent
            }
        }

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - statusButton.width - priorityDot.width - 12
            height: parent.height

            Text {
                id: titleText

                objectName: "taskTitle"
                visible: !row.isEditingTitle
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: row.task.title
                font.pixelSize: 11
                font.strikeout: row.isCompleted
                color: row.isCompleted ? Theme.secondaryText : Theme.primaryText
                opacity: row.showCompleteAnimation ? 0.6 : 1
                elide: Text.ElideRight
                Behavior on opacity { NumberAnimation { duration: 300 } }
            }
            TextField {
                id: titleField

                objectName: "titleField"
                visible: row.isEditingTitle
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                placeholderText: "Task title"
                font.pixelSize: 11
                padding: 0
                background: null
                color: Theme.primaryText
                Keys.onReturnPressed: row.saveTitle()
                Keys.onEnterPressed: row.saveTitle()
                Keys.onEscapePressed: row.cancelEdit()
            }
        }

        Rectangle {
            id: priorityDot

            objectName: "priorityDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            visible: row.priorityLevel !== ""
            color: row.scheduler.rowPriorityColor(row.priorityLevel)
        }
    }

    // Made on first use: a block shows many rows, and most are never right-clicked or opened.
    Loader {
        id: contextMenuLoader

        active: false
        sourceComponent: Menu {
            MenuItem {
                text: "Edit"
                onTriggered: row.startEditingTitle()
            }
            MenuItem {
                objectName: "deleteItem"
                text: "Delete"
                onTriggered: row.scheduler.deleteTask(row.task.listId, row.task.taskId)
            }
        }
    }

    Loader {
        id: propertyEditorLoader

        active: false
        y: row.height
        sourceComponent: TaskPropertyEditorPopover {
            objectName: "propertyEditor"
            task: null
            taskList: null
            onSaved: edited => {
                row.scheduler.saveEditedTask(edited)
                close()
            }
        }
    }
}
