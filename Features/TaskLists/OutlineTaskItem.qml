import QtQuick
import Tovrela

// One task line of the outline: status button, sub-list folder, title, importance and
// priority marks, and the hover actions. It shows the model row, so it follows every change.
Rectangle {
    id: line

    required property var model
    required property string title
    required property string status
    required property string priority
    required property bool isImportant
    required property string childListId
    required property string childListColorHex
    readonly property string taskId: model.id
    property TaskListDetailViewModel columnViewModel: null
    property TaskListsViewModel viewModel: null
    property int depth: 1
    property bool isHovered: hover.hovered
    readonly property bool isCompleted: status === "Completed"

    objectName: "outlineTask_" + title
    height: lineRow.implicitHeight + 8
    radius: 4
    color: isHovered ? Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                               Theme.secondaryBackground.b, 0.2)
                     : "transparent"

    HoverHandler { id: hover }

    // Space moves the status on, I marks the task important or not, Delete deletes it.
    activeFocusOnTab: true
    Accessible.role: Accessible.TreeItem
    Accessible.name: title
    Keys.onSpacePressed: TaskBoardRules.cycleStatus(line.columnViewModel, line.taskId)
    Keys.onDeletePressed: line.columnViewModel.deleteTaskItem(line.taskId)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_I && !(event.modifiers & ~Qt.KeypadModifier)) {
            TaskBoardRules.toggleImportance(line.columnViewModel, line.taskId)
            event.accepted = true
        }
    }

    FocusRing { spread: 0 }

    Row {
        id: lineRow

        anchors.verticalCenter: parent.verticalCenter
        x: 12
        spacing: 8

        Item { width: 20 * line.depth; height: 1 }

        Item {
            objectName: "outlineStatusButton"
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter

            SymbolImage {
                anchors.centerIn: parent
                name: TaskBoardRules.statusSymbol(line.status)
                size: 14
                color: TaskBoardRules.statusColor(line.status)
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: TaskBoardRules.cycleStatus(line.columnViewModel, line.taskId)
            }
        }

        SymbolImage {
            visible: line.childListId !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: "folder.fill"
            size: 12
            color: TaskBoardRules.colorFromHexText(line.childListColorHex !== ""
                                                   ? line.childListColorHex
                                                   : Theme.defaultCategoryColorHex)
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: line.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: line.isCompleted ? Theme.secondaryText : Theme.primaryText
            font.pixelSize: 13
            font.weight: line.childListId !== "" ? Font.Medium : Font.Normal
            font.strikeout: line.isCompleted
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        SymbolImage {
            visible: line.isImportant
            anchors.verticalCenter: parent.verticalCenter
            name: "star.fill"
            size: 10
            color: Theme.warning
        }

        SymbolImage {
            visible: TaskBoardRules.prioritySymbol(line.priority) !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: TaskBoardRules.prioritySymbol(line.priority)
            size: 10
            color: TaskBoardRules.priorityColor(line.priority)
        }

        Row {
            visible: line.isHovered
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter

            RowActionButton {
                visible: line.childListId === ""
                symbol: "folder.badge.plus"
                symbolSize: 11
                tip: "Convert to Sub-List"
                onActivated: line.columnViewModel.toggleSubList(line.taskId, true, line.viewModel)
            }
            RowActionButton {
                symbol: "trash"
                symbolSize: 11
                tint: Theme.destructive
                onActivated: line.columnViewModel.deleteTaskItem(line.taskId)
            }
        }
    }
}
