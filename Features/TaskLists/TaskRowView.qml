import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// One row of the task table: selection box, title cell (status, title, priority badge, tags,
// star, property chips) and a cell per property, lined up under the table's columns. Everything
// it shows comes from the table's row and from the task's property model, both reading the
// list's live model; every edit goes back through them, built from the current task.
Rectangle {
    id: rowView

    required property string taskId
    required property string title
    required property string statusSymbol
    required property string statusColor
    required property bool isCompleted
    required property bool isImportant
    required property string priorityBadge
    required property var tagChips
    required property string tagOverflowText
    required property var displayedProperties
    // The task as a value, for the chips and the editor's first look.
    required property var task
    required property var taskList
    required property TaskListDetailViewModel viewModel
    // The table's column widths by definition id.
    required property var columnWidths
    required property bool isSelected
    required property bool isHovered
    required property string editingTaskId
    required property string editingKey
    required property bool isFocused
    readonly property alias properties: propertyModel

    signal toggleSelection
    signal updateTask(var task)
    signal updateTitle(string title)
    signal toggleImportant
    signal deleteTask
    signal duplicateTask
    signal startEditing(string key)
    signal endEditing
    signal rapidEntry

    function isEditing(key) {
        return editingTaskId === taskId && editingKey === key
    }

    function openEditor() {
        editorPopover.open()
    }

    implicitHeight: Math.max(44, titleCell.implicitHeight + 12)
    color: {
        switch (backgroundRole) {
        case "selected": return Qt.rgba(0x8C / 255, 0xD9 / 255, 0x7B / 255, 0.1)
        case "hovered": return Theme.secondaryBackground
        case "important": return Qt.rgba(0xF9 / 255, 0xA8 / 255, 0x25 / 255, 0.05)
        }
        return "transparent"
    }
    readonly property string backgroundRole: isSelected ? "selected" : isHovered ? "hovered"
                                                       : isImportant ? "important" : ""

    TaskPropertyModel {
        id: propertyModel

        viewModel: rowView.viewModel
        taskId: rowView.taskId
        columnWidths: rowView.columnWidths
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
            // The title column is at least 200 wide with its padding, as the header's.
            Layout.minimumWidth: 200 - 24
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 4

            RowLayout {
                spacing: 8
                Layout.fillWidth: true

                SymbolImage {
                    objectName: "statusSymbol"
                    name: rowView.statusSymbol
                    size: 16
                    color: Theme[rowView.statusColor]
                }

                Loader {
                    objectName: "titleLoader"
                    Layout.fillWidth: true
                    // The badge and the tags give way before the title vanishes.
                    Layout.minimumWidth: Math.min(implicitWidth, 72)
                    sourceComponent: rowView.isEditing("title") ? titleField : titleText
                }

                Rectangle {
                    objectName: "priorityBadge"
                    visible: rowView.priorityBadge !== ""
                    implicitWidth: badgeText.implicitWidth + 12
                    implicitHeight: badgeText.implicitHeight + 4
                    radius: 4
                    color: Theme.secondaryBackground

                    Text {
                        id: badgeText
                        x: 6
                        y: 2
                        text: rowView.priorityBadge
                        font.pixelSize: Theme.captionSize - 1
                        color: Theme.secondaryText
                    }
                }

                Row {
                    visible: rowView.tagChips.length > 0 || rowView.tagOverflowText !== ""
                    spacing: 4
                    clip: true
                    // A layout item shrinks only when it may fill; it never grows past its chips.
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.maximumWidth: implicitWidth

                    Repeater {
                        model: rowView.tagChips
                        delegate: TagChip {
                            required property var modelData
                            name: modelData.name
                            tagColor: modelData.color
                        }
                    }
                    Text {
                        visible: rowView.tagOverflowText !== ""
                        text: rowView.tagOverflowText
                        font.pixelSize: Theme.captionSize - 1
                        color: Theme.secondaryText
                    }
                }

                SymbolImage {
                    objectName: "importanceStar"
                    name: rowView.isImportant ? "star.fill" : "star"
                    size: 14
                    color: rowView.isImportant ? Theme.warning : Theme.secondaryText
                    opacity: rowView.isImportant ? 1 : 0.5

                    ToolTip.visible: starArea.containsMouse
                    ToolTip.delay: 500
                    ToolTip.text: rowView.isImportant ? "Remove important flag" : "Mark as important"

                    MouseArea {
                        id: starArea
                        anchors.fill: parent
                        anchors.margins: -4
                        hoverEnabled: true
                        onClicked: rowView.toggleImportant()
                    }
                }
            }

            PropertiesFlowLayout {
                objectName: "propertyChips"
                visible: rowView.displayedProperties.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                properties: rowView.displayedProperties
                task: rowView.task
            }

        }

        Repeater {
            id: cellRepeater

            model: propertyModel
            delegate: RowLayout {
                id: column

                required property var model
                readonly property Item cellItem: cellLoader.item

                spacing: 0
                Layout.fillHeight: true

                ColumnDivider {}

                Loader {
                    id: cellLoader

                    objectName: "cell_" + column.model.name
                    Layout.preferredWidth: column.model.columnWidth
                    Layout.maximumWidth: column.model.columnWidth
                    Layout.fillHeight: true
                    clip: true
                    sourceComponent: {
                        switch (column.model.cell) {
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
                            cellModel: column.model
                            isEditing: rowView.isEditing(column.model.definitionId)
                            onEndEditingRequested: rowView.endEditing()
                        }
                    }
                    Component {
                        id: numberCell
                        NumberPropertyCell {
                            cellModel: column.model
                            isEditing: rowView.isEditing(column.model.definitionId)
                            onEndEditingRequested: rowView.endEditing()
                        }
                    }
                    Component {
                        id: dateCell
                        DatePropertyCell {
                            cellModel: column.model
                        }
                    }
                    Component {
                        id: selectCell
                        SelectPropertyCell {
                            cellModel: column.model
                        }
                    }
                    Component {
                        id: checkboxCell
                        CheckboxPropertyCell {
                            cellModel: column.model
                        }
                    }
                    Component {
                        id: plainCell
                        Text {
                            leftPadding: 12
                            rightPadding: 12
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: column.model.displayText
                            color: column.model.hasValue ? Theme.primaryText : Theme.secondaryText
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
            text: rowView.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: rowView.isCompleted ? Theme.secondaryText : Theme.primaryText
            font.strikeout: rowView.isCompleted
        }
    }

    // The typed title is stored once, when Return or a click elsewhere ends the edit; an
    // emptied title stores nothing and the previous one stays.
    Component {
        id: titleField

        TextField {
            id: field

            readonly property bool hasTitle: text.trim() !== ""

            objectName: "titleField"
            background: null
            padding: 0
            color: Theme.primaryText
            placeholderText: "Task title"
            text: rowView.title
            Component.onCompleted: {
                if (rowView.isFocused)
                    forceActiveFocus()
            }
            onAccepted: {
                if (hasTitle) {
                    rowView.updateTitle(text)
                    rowView.endEditing()
                    rowView.rapidEntry()
                } else {
                    rowView.endEditing()
                }
            }
            onActiveFocusChanged: {
                if (!activeFocus && rowView.isEditing("title")) {
                    if (hasTitle)
                        rowView.updateTitle(text)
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
        task: rowView.task
        taskList: rowView.taskList
        viewModel: rowView.viewModel
        onSaved: edited => rowView.updateTask(edited)
    }

    component ColumnDivider: Rectangle {
        Layout.preferredWidth: 1
        Layout.preferredHeight: 20
        Layout.alignment: Qt.AlignVCenter
        Layout.leftMargin: 0
        color: Qt.rgba(1, 1, 1, 0.12)
    }
}
