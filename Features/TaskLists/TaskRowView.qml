import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// One row of the task table: selection box, title cell (status, title, priority badge, tags,
// star, property chips) and a cell per property, lined up under the table's columns. The row
// edits its own copy of the task, which follows the table's task, and reports every edit.
Rectangle {
    id: rowView

    required property var task
    required property var taskList
    // The table's columns: maps with definitionId, name, typeName and width.
    required property var columns
    required property bool isSelected
    required property bool isHovered
    required property string editingTaskId
    required property string editingKey
    required property bool isFocused
    readonly property alias rowModel: taskRow
    readonly property string taskId: task.id

    signal toggleSelection
    signal updateTask(var task)
    signal deleteTask
    signal duplicateTask
    signal startEditing(string key)
    signal endEditing
    signal rapidEntry(var task)

    function isEditing(key) {
        return editingTaskId === taskId && editingKey === key
    }

    function openEditor() {
        taskRow.prepareEditor()
        editorPopover.open()
    }

    implicitHeight: Math.max(44, titleCell.implicitHeight + 12)
    color: {
        switch (taskRow.revision >= 0 && backgroundRole) {
        case "selected": return Qt.rgba(0x8C / 255, 0xD9 / 255, 0x7B / 255, 0.1)
        case "hovered": return Theme.secondaryBackground
        case "important": return Qt.rgba(0xF9 / 255, 0xA8 / 255, 0x25 / 255, 0.05)
        }
        return "transparent"
    }
    readonly property string backgroundRole: isSelected ? "selected" : isHovered ? "hovered"
                                                       : taskRow.isImportant ? "important" : ""

    TaskRowModel {
        id: taskRow

        task: rowView.task
        taskList: rowView.taskList
        onUpdated: edited => rowView.updateTask(edited)
    }

    // One handler tells single clicks (the editor) from double clicks (editing the title or a
    // text or number cell in place), so the first click of a double click opens nothing.
    function doubleClickAt(x, y) {
        const inTitle = titleCell.mapFromItem(rowView, x, y)
        if (titleCell.contains(inTitle)) {
            startEditing("title")
            return
        }
        for (let i = 0; i < cellRepeater.count; ++i) {
            const cell = cellRepeater.itemAt(i).cellItem
            if (cell && cell.editKey !== undefined && cell.contains(cell.mapFromItem(rowView, x, y))) {
                startEditing(cell.editKey)
                return
            }
        }
    }

    property double lastTapTime: 0
    property double ignoreTapsUntil: 0

    Timer {
        id: singleClickTimer

        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: rowView.openEditor()
    }

    TapHandler {
        objectName: "rowTap"
        onTapped: eventPoint => {
            const now = Date.now()
            if (now < rowView.ignoreTapsUntil)
                return
            if (singleClickTimer.running && now - rowView.lastTapTime < singleClickTimer.interval) {
                singleClickTimer.stop()
                // The rest of a double click's events are no new click.
                rowView.ignoreTapsUntil = now + singleClickTimer.interval
                rowView.doubleClickAt(eventPoint.position.x, eventPoint.position.y)
            } else {
                singleClickTimer.restart()
            }
            rowView.lastTapTime = now
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.preferredWidth: 40
            Layout.fillHeight: true

            SymbolImage {
                objectName: "selectionBox"
                anchors.centerIn: parent
                name: rowView.isSelected ? "checkmark.square.fill" : "square"
                size: 16
                color: rowView.isSelected ? Theme.accent : Theme.secondaryText
                Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.InOutQuad } }
            }
            MouseArea {
                objectName: "selectionArea"
                anchors.fill: parent
                onClicked: rowView.toggleSelection()
            }
        }

        ColumnDivider {}

        ColumnLayout {
            id: titleCell

            objectName: "titleCell"
            Layout.fillWidth: true
            Layout.minimumWidth: 200
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 4

            RowLayout {
                spacing: 8
                Layout.fillWidth: true

                SymbolImage {
                    objectName: "statusSymbol"
                    name: taskRow.statusSymbol
                    size: 16
                    color: Theme[taskRow.statusColorRole]
                }

                Loader {
                    objectName: "titleLoader"
                    Layout.fillWidth: true
                    sourceComponent: rowView.isEditing("title") ? titleField : titleText
                }

                Rectangle {
                    objectName: "priorityBadge"
                    visible: taskRow.priorityBadge !== ""
                    implicitWidth: badgeText.implicitWidth + 12
                    implicitHeight: badgeText.implicitHeight + 4
                    radius: 4
                    color: Theme.secondaryBackground

                    Text {
                        id: badgeText
                        x: 6
                        y: 2
                        text: taskRow.priorityBadge
                        font.pixelSize: Theme.captionSize - 1
                        color: Theme.secondaryText
                    }
                }

                Row {
                    visible: taskRow.tagChips.length > 0 || taskRow.tagOverflowText !== ""
                    spacing: 4

                    Repeater {
                        model: taskRow.tagChips
                        delegate: TagChip {
                            required property var modelData
                            name: modelData.name
                            tagColor: modelData.color
                        }
                    }
                    Text {
                        visible: taskRow.tagOverflowText !== ""
                        text: taskRow.tagOverflowText
                        font.pixelSize: Theme.captionSize - 1
                        color: Theme.secondaryText
                    }
                }

                SymbolImage {
                    objectName: "importanceStar"
                    name: taskRow.isImportant ? "star.fill" : "star"
                    size: 14
                    color: taskRow.isImportant ? Theme.warning : Theme.secondaryText
                    opacity: taskRow.isImportant ? 1 : 0.5

                    ToolTip.visible: starArea.containsMouse
                    ToolTip.delay: 500
                    ToolTip.text: taskRow.isImportant ? "Remove important flag" : "Mark as important"

                    MouseArea {
                        id: starArea
                        anchors.fill: parent
                        anchors.margins: -4
                        hoverEnabled: true
                        onClicked: {
                            taskRow.toggleImportant()
                            taskRow.report()
                        }
                    }
                }
            }

            PropertiesFlowLayout {
                objectName: "propertyChips"
                visible: taskRow.displayedProperties.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                properties: taskRow.displayedProperties
                task: taskRow.localTask
            }

        }

        Repeater {
            id: cellRepeater

            model: rowView.columns
            delegate: RowLayout {
                id: column

                required property var modelData
                readonly property Item cellItem: cellLoader.item
                readonly property string cellKind: {
                    switch (modelData.typeName) {
                    case "Text": case "URL": case "Email": case "Phone": return "text"
                    case "Number": return "number"
                    case "Date": return "date"
                    case "Select": return "select"
                    case "Checkbox": return "checkbox"
                    }
                    return "none"
                }

                spacing: 0
                Layout.fillHeight: true

                ColumnDivider {}

                Loader {
                    id: cellLoader

                    objectName: "cell_" + column.modelData.name
                    Layout.preferredWidth: column.modelData.width
                    Layout.maximumWidth: column.modelData.width
                    Layout.fillHeight: true
                    clip: true
                    sourceComponent: {
                        switch (column.cellKind) {
                        case "text": return textCell
                        case "number": return numberCell
                        case "date": return dateCell
                        case "select": return selectCell
                        case "checkbox": return checkboxCell
                        }
                        return plainCell
                    }

                    Component {
                        id: textCell
                        TextPropertyCell {
                            rowModel: taskRow
                            definitionId: column.modelData.definitionId
                            name: column.modelData.name
                            isEditing: rowView.isEditing(column.modelData.definitionId)
                            onEndEditingRequested: rowView.endEditing()
                        }
                    }
                    Component {
                        id: numberCell
                        NumberPropertyCell {
                            rowModel: taskRow
                            definitionId: column.modelData.definitionId
                            name: column.modelData.name
                            isEditing: rowView.isEditing(column.modelData.definitionId)
                            onEndEditingRequested: rowView.endEditing()
                        }
                    }
                    Component {
                        id: dateCell
                        DatePropertyCell {
                            rowModel: taskRow
                            definitionId: column.modelData.definitionId
                        }
                    }
                    Component {
                        id: selectCell
                        SelectPropertyCell {
                            rowModel: taskRow
                            definitionId: column.modelData.definitionId
                        }
                    }
                    Component {
                        id: checkboxCell
                        CheckboxPropertyCell {
                            rowModel: taskRow
                            definitionId: column.modelData.definitionId
                        }
                    }
                    Component {
                        id: plainCell
                        Text {
                            leftPadding: 12
                            rightPadding: 12
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: taskRow.revision >= 0 && taskRow.cellDisplayText(column.modelData.definitionId)
                            color: taskRow.revision >= 0 && taskRow.cellHasValue(column.modelData.definitionId)
                                   ? Theme.primaryText : Theme.secondaryText
                        }
                    }
                }
            }
        }

        ColumnDivider {}

        Item {
            Layout.preferredWidth: 80
        }
    }

    Component {
        id: titleText

        Text {
            objectName: "titleText"
            text: taskRow.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: taskRow.isCompleted ? Theme.secondaryText : Theme.primaryText
            font.strikeout: taskRow.isCompleted
        }
    }

    Component {
        id: titleField

        TextField {
            id: field

            objectName: "titleField"
            background: null
            padding: 0
            color: Theme.primaryText
            placeholderText: "Task title"
            text: taskRow.title
            Component.onCompleted: {
                if (rowView.isFocused)
                    forceActiveFocus()
            }
            onTextEdited: taskRow.setTitle(text)
            onAccepted: {
                if (taskRow.hasTitle()) {
                    taskRow.report()
                    rowView.endEditing()
                    rowView.rapidEntry(taskRow.localTask)
                } else {
                    rowView.endEditing()
                }
            }
            onActiveFocusChanged: {
                if (!activeFocus && rowView.isEditing("title")) {
                    if (taskRow.hasTitle())
                        taskRow.report()
                    rowView.endEditing()
                }
            }
            Connections {
                target: rowView
                function onIsFocusedChanged() {
                    if (rowView.isFocused)
                        field.forceActiveFocus()
                }
            }
        }
    }

    TaskPropertyEditorPopover {
        id: editorPopover

        objectName: "editorPopover"
        y: rowView.height
        x: 40
        task: taskRow.localTask
        taskList: rowView.taskList
        onSaved: edited => {
            taskRow.applyEdited(edited)
            taskRow.report()
        }
    }

    component ColumnDivider: Rectangle {
        Layout.preferredWidth: 1
        Layout.preferredHeight: 20
        Layout.alignment: Qt.AlignVCenter
        Layout.leftMargin: 0
        color: Qt.rgba(1, 1, 1, 0.12)
    }
}
