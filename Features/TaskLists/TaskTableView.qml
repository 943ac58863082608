import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// One list as a table: a header with the select-all box and a heading per column, a row per
// displayed task, and the add-task row. It runs on the list's live view model (the task
// store's), so every edit made here is saved, undoable and seen by every other view of the
// list. Rows are reordered by dragging; only drags of this table's own rows are accepted.
Item {
    id: table

    required property TaskListDetailViewModel viewModel
    readonly property TaskTableModel tableModel: TaskTableModel {
        viewModel: table.viewModel
    }
    readonly property string dragKey: "application/x-tovrela-task"

    Component.onCompleted: tableModel.initializeColumnWidths()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    ListView {
        id: rows

        objectName: "taskRows"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickDirection
        // A press and drag on a row reorders it, so the list does not flick; the wheel and the
        // scroll bars move it.
        interactive: false
        contentWidth: Math.max(width, table.tableModel.minTableWidth)
        model: table.tableModel
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        header: Column {
            width: rows.contentWidth

            Rectangle {
                width: parent.width
                height: 44
                color: Theme.secondaryBackground

                RowLayout {
                    anchors.fill: parent
                    spacing: 0

                    Item {
                        Layout.preferredWidth: 40
                        Layout.fillHeight: true

                        SymbolImage {
                            objectName: "selectAllBox"
                            anchors.centerIn: parent
                            name: table.tableModel.selectAllIcon
                            size: 16
                            color: Theme.secondaryText
                        }
                        MouseArea {
                            objectName: "selectAllArea"
                            anchors.fill: parent
                            onClicked: table.tableModel.toggleSelectAll()
                        }
                    }
                    HeaderDivider {}
                    Text {
                        text: qsTr("Title")
                        font.pixelSize: Theme.captionSize
                        font.weight: Font.Medium
                        color: Theme.secondaryText
                        leftPadding: 12
                        rightPadding: 12
                        Layout.fillWidth: true
                        Layout.minimumWidth: 200
                    }
                    Repeater {
                        model: table.tableModel.columns
                        delegate: RowLayout {
                            id: heading

                            required property var modelData
                            spacing: 0

                            HeaderDivider {}
                            // Exactly as wide as the column's cells, the padding included.
                            RowLayout {
                                objectName: "columnHeading_" + heading.modelData.name
                                Layout.preferredWidth: heading.modelData.width - 24
                                Layout.maximumWidth: heading.modelData.width - 24
                                Layout.leftMargin: 12
                                Layout.rightMargin: 12
                                spacing: 4
                                clip: true

                                SymbolImage {
                                    name: heading.modelData.icon
                                    size: 12
                                    color: Theme.secondaryText
                                }
                                Text {
                                    text: heading.modelData.name
                                    font.pixelSize: Theme.captionSize
                                    font.weight: Font.Medium
                                    color: Theme.secondaryText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                    HeaderDivider {}
                    Text {
                        text: qsTr("Actions")
                        font.pixelSize: Theme.captionSize
                        font.weight: Font.Medium
                        color: Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.6)
                        Layout.preferredWidth: 80
                        leftPadding: 12
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.12)
            }
            Column {
                objectName: "emptyView"
                visible: table.tableModel.count === 0
                width: parent.width
                topPadding: 40
                bottomPadding: 40
                spacing: 12

                SymbolImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "magnifyingglass"
                    size: 28
                    color: Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.6)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("No tasks match your search")
                    font.pixelSize: Theme.bodySize
                    color: Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.6)
                }
            }
        }

        delegate: Item {
            id: slot

            required property var task
            required property string taskId
            required property bool isSelected
            required property string title
            required property string statusSymbol
            required property string statusColor
            required property bool isCompleted
            required property bool isImportant
            required property string priorityBadge
            required property var tagChips
            required property string tagOverflowText
            required property var displayedProperties
            required property int index

            width: rows.contentWidth
            height: rowView.implicitHeight + 1
            objectName: "taskRow_" + index

            TaskRowView {
                id: rowView

                objectName: "taskRowView"
                width: parent.width
                height: implicitHeight
                opacity: table.tableModel.draggedTaskId === slot.taskId ? 0.5 : 1.0
                taskId: slot.taskId
                title: slot.title
                statusSymbol: slot.statusSymbol
                statusColor: slot.statusColor
                isCompleted: slot.isCompleted
                isImportant: slot.isImportant
                priorityBadge: slot.priorityBadge
                tagChips: slot.tagChips
                tagOverflowText: slot.tagOverflowText
                displayedProperties: slot.displayedProperties
                task: slot.task
                taskList: table.tableModel.taskList
                viewModel: table.viewModel
                columnWidths: table.tableModel.columnWidths
                isSelected: slot.isSelected
                isHovered: table.tableModel.hoveredTaskId === slot.taskId
                editingTaskId: table.tableModel.editingTaskId
                editingKey: table.tableModel.editingKey
                isFocused: table.tableModel.focusedTaskId === slot.taskId
                onToggleSelection: table.tableModel.toggleSelection(slot.taskId)
                onUpdateTask: edited => table.tableModel.updateTask(edited)
                onUpdateTitle: title => table.tableModel.setTitle(slot.taskId, title)
                onToggleImportant: table.tableModel.toggleImportant(slot.taskId)
                onDeleteTask: table.tableModel.deleteTask(slot.taskId)
                onDuplicateTask: table.tableModel.duplicateTask(slot.taskId)
                onStartEditing: key => table.tableModel.startEditing(slot.taskId, key)
                onEndEditing: table.tableModel.endEditing()
                onRapidEntry: table.tableModel.handleRapidEntry(slot.taskId)

                HoverHandler {
                    onHoveredChanged: {
                        if (hovered)
                            table.tableModel.hoveredTaskId = slot.taskId
                        else if (table.tableModel.hoveredTaskId === slot.taskId)
                            table.tableModel.hoveredTaskId = ""
                    }
                }

                DragHandler {
                    id: dragHandler

                    objectName: "rowDrag"
                    target: null
                    xAxis.enabled: false
                    onActiveChanged: {
                        if (active) {
                            table.tableModel.beginDrag(slot.taskId)
                        } else {
                            if (dragProxy.Drag.active)
                                dragProxy.Drag.drop()
                            table.tableModel.endDrag()
                        }
                    }
                    onCanceled: table.tableModel.endDrag()
                }

                Item {
                    id: dragProxy

                    width: 1
                    height: 1
                    x: dragHandler.centroid.position.x
                    y: dragHandler.centroid.position.y
                    Drag.active: dragHandler.active
                    Drag.keys: [table.dragKey]
                    Drag.mimeData: ({ "text/plain": slot.taskId })
                    Drag.source: slot
                }
            }

            DropArea {
                objectName: "rowDrop"
                anchors.fill: parent
                keys: [table.dragKey]
                onEntered: drag => {
                    if (drag.source !== slot)
                        table.tableModel.dragEnter(slot.taskId)
                }
                onDropped: drop => {
                    if (table.tableModel.drop())
                        drop.accept(Qt.MoveAction)
                }
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.12)
            }
        }

        footer: Rectangle {
            id: addRow

            width: rows.contentWidth
            height: 44
            color: Qt.rgba(0x14 / 255, 0x25 / 255, 0x14 / 255, 0.5)

            function focusField() {
                if (newTaskLoader.item && newTaskLoader.item.objectName === "newTaskField")
                    newTaskLoader.item.forceActiveFocus()
            }

            RowLayout {
                anchors.fill: parent
                spacing: 0

                Item { Layout.preferredWidth: 40 }
                HeaderDivider {}

                Loader {
                    id: newTaskLoader

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 200
                    sourceComponent: table.tableModel.isCreatingNewTask ? newTaskField : newTaskButton
                }
            }

            Component {
                id: newTaskButton

                Item {
                    objectName: "newTaskButton"

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12

                        SymbolImage {
                            name: "plus.circle"
                            size: 14
                            color: Theme.secondaryText
                        }
                        Text {
                            text: qsTr("New Task")
                            color: Theme.secondaryText
                            Layout.fillWidth: true
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: table.tableModel.beginNewTask()
                    }
                }
            }

            Component {
                id: newTaskField

                TextField {
                    id: field

                    objectName: "newTaskField"
                    leftPadding: 12
                    background: null
                    color: Theme.primaryText
                    placeholderText: qsTr("Task title")
                    Component.onCompleted: forceActiveFocus()
                    onAccepted: {
                        if (table.tableModel.createNewTask(text)) {
                            text = ""
                            if (table.tableModel.rapidEntryMode)
                                forceActiveFocus()
                        }
                    }
                    Keys.onEscapePressed: {
                        text = ""
                        table.tableModel.cancelNewTask()
                    }
                }
            }
        }
    }

    WheelHandler {
        target: null
        onWheel: event => {
            const step = 40
            const dy = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * step
            const dx = event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.angleDelta.x / 120 * step
            const maxY = rows.originY + Math.max(0, rows.contentHeight - rows.height)
            const maxX = rows.originX + Math.max(0, rows.contentWidth - rows.width)
            rows.contentY = Math.max(rows.originY, Math.min(maxY, rows.contentY - dy))
            rows.contentX = Math.max(rows.originX, Math.min(maxX, rows.contentX - dx))
        }
    }

    Connections {
        target: table.tableModel
        // Rapid entry: the add-task field takes the next title; bring it into view.
        function onFocusRequested(taskId) {
            rows.positionViewAtEnd()
            if (rows.footerItem)
                rows.footerItem.focusField()
        }
    }

    component HeaderDivider: Rectangle {
        Layout.preferredWidth: 1
        Layout.preferredHeight: 20
        Layout.alignment: Qt.AlignVCenter
        color: Qt.rgba(1, 1, 1, 0.12)
    }
}
