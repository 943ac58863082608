import QtQuick
import QtQuick.Controls
import Tovrela

// One task of a column. Every change is built by the rules from the task the list's view
// model holds now, so the row keeps no copy that could go stale; the texts it shows come from
// the model row.
Item {
    id: row

    required property string taskId
    required property string title
    required property string status
    required property string priority
    required property bool isImportant
    required property string childListId
    required property string childListColorHex
    property TaskListDetailViewModel columnViewModel: null
    // The chips ("Status: In Progress") as the task's model row gives them.
    property var propertyChips: []
    readonly property var chips: isCompact ? [] : propertyChips
    property bool isCompact: false
    property bool canConvert: true

    property bool isHovered: hover.hovered
    // Whether the row had the keyboard focus when its editor or menu opened; it takes it back
    // when they close, in every kind of window.
    property bool focusBeforePopup: false
    property bool isEditingTitle: false
    readonly property bool showingTaskPropertyEditor:
        propertyEditorLoader.item ? propertyEditorLoader.item.opened : false
    readonly property bool isCompleted: status === "Completed"
    readonly property bool hasChildList: childListId !== ""

    signal deleteRequested()
    // Tab from the row's last control goes on to the next row, Shift+Tab from the row to the
    // previous one: the column knows its rows' order.
    signal stepRequested(bool forward)
    signal convertToSubListRequested()
    signal navigateToChildRequested()
    // Sent whenever the row opens the property editor.
    signal editPropertiesRequested(string taskId)

    function toggleStatus() {
        TaskBoardRules.cycleStatus(columnViewModel, taskId)
    }

    function toggleImportance() {
        TaskBoardRules.toggleImportance(columnViewModel, taskId)
    }

    // The row's last control, for Shift+Tab coming back from below.
    function focusLastControl(reason) {
        starButton.forceActiveFocus(reason)
    }

    // The field is made for the edit, with the current title, and goes with it.
    function startEditingTitle() {
        isEditingTitle = true
        focusTimer.restart()
    }

    function commitTitle() {
        const text = titleFieldLoader.item ? titleFieldLoader.item.text : title
        isEditingTitle = false
        // The field would keep the focus and take Ctrl+Z for itself.
        row.forceActiveFocus()
        TaskBoardRules.renameTask(columnViewModel, taskId, text)
    }

    function cancelTitle() {
        isEditingTitle = false
        row.forceActiveFocus()
    }

    // Back from the editor or the menu, unless what they did moved the focus on.
    function takeFocusBack() {
        const window = Window.window
        if (focusBeforePopup && window
                && (window.activeFocusItem === null || window.activeFocusItem === window.contentItem))
            forceActiveFocus()
    }

    function openPropertyEditor() {
        if (!columnViewModel)
            return
        const task = columnViewModel.editableTask(taskId)
        if (task === undefined || task === null)
            return
        editPropertiesRequested(taskId)
        const editor = propertyEditor()
        editor.task = task
        editor.taskList = columnViewModel.editableTaskList()
        focusBeforePopup = activeFocus
        editor.open()
    }

    objectName: "taskRow_" + title
    implicitHeight: content.implicitHeight + (isCompact ? 12 : 20)
    // Keys on the focused row: Return opens the task's editor, Space moves its status on, I
    // marks it important or not, F2 edits the title, Delete deletes and the menu key opens the
    // row's menu; Tab goes on to the star. While the title is edited, the keys belong to the
    // field.
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Keys.enabled: !isEditingTitle
    Keys.onReturnPressed: openPropertyEditor()
    Keys.onEnterPressed: openPropertyEditor()
    Keys.onSpacePressed: toggleStatus()
    Keys.onDeletePressed: deleteRequested()
    Keys.onTabPressed: (event) => {
        if (event.modifiers & Qt.ShiftModifier)
            stepRequested(false)
        else
            starButton.forceActiveFocus(Qt.TabFocusReason)
    }
    Keys.onBacktabPressed: stepRequested(false)
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_I && !(event.modifiers & ~Qt.KeypadModifier)) {
            toggleImportance()
            event.accepted = true
        } else if (event.key === Qt.Key_F2) {
            startEditingTitle()
            event.accepted = true
        } else if (event.key === Qt.Key_Menu) {
            focusBeforePopup = true
            contextMenu().popup(row, 16, row.height)
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        color: row.isHovered ? Qt.rgba(Theme.secondaryBackground.r,
                                       Theme.secondaryBackground.g,
                                       Theme.secondaryBackground.b, 0.6)
                             : "transparent"
    }

    HoverHandler { id: hover }

    FocusRing { spread: 0; cornerRadius: 0 }

    // Clicks on the row itself: one opens the property editor, two on the title edit it. The
    // single click waits out the double-click time so that a double click does not open both.
    MouseArea {
        objectName: "rowArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) {
                row.contextMenu().popup()
                return
            }
            singleClick.restart()
        }
        onDoubleClicked: (mouse) => {
            singleClick.stop()
            const p = mapToItem(titleText, mouse.x, mouse.y)
            if (!row.isEditingTitle && p.x >= 0 && p.x <= titleText.width && p.y >= 0
                    && p.y <= titleText.height)
                row.startEditingTitle()
        }
    }

    Timer {
        id: singleClick

        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: row.openPropertyEditor()
    }

    Timer {
        id: focusTimer

        interval: 100
        onTriggered: if (titleFieldLoader.item) titleFieldLoader.item.forceActiveFocus()
    }

    Row {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: row.isCompact ? 10 : 16
        anchors.rightMargin: row.isCompact ? 10 : 16
        spacing: 10

        Item {
            objectName: "statusButton"
            width: row.isCompact ? 16 : 20
            height: width
            anchors.verticalCenter: parent.verticalCenter

            SymbolImage {
                anchors.centerIn: parent
                name: TaskBoardRules.statusSymbol(row.status)
                size: row.isCompact ? 14 : 18
                color: TaskBoardRules.statusColor(row.status)
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                Accessible.role: Accessible.Button
                Accessible.name: row.status
                onClicked: row.toggleStatus()
            }
        }

        Column {
            id: textBlock

            width: content.width - x - trailing.width - content.spacing
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter

            Row {
                id: titleLine

                width: textBlock.width
                spacing: 6

                Item {
                    objectName: "childListMarker"
                    visible: row.hasChildList
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter

                    SymbolImage {
                        anchors.centerIn: parent
                        name: "folder.fill"
                        size: 12
                        color: TaskBoardRules.colorFromHexText(row.childListColorHex !== ""
                                                               ? row.childListColorHex
                                                               : Theme.defaultCategoryColorHex)
                    }

                    MouseArea {
                        id: markerArea

                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: row.navigateToChildRequested()
                    }

                    ToolTip.visible: markerArea.containsMouse
                    ToolTip.text: "Open sub-list"
                    ToolTip.delay: 500
                }

                Text {
                    id: titleText

                    objectName: "titleText"
                    visible: !row.isEditingTitle
                    width: Math.min(implicitWidth, titleLine.width - (row.hasChildList ? 20 : 0))
                    text: row.title
                    textFormat: Text.PlainText
                    color: row.isCompleted ? Theme.secondaryText : Theme.primaryText
                    font.pixelSize: row.isCompact ? 12 : 14
                    font.weight: row.hasChildList ? Font.Medium : Font.Normal
                    font.strikeout: row.isCompleted
                    maximumLineCount: row.isCompact ? 1 : 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }

                // Made only while the title is edited: a field in every row costs more than
                // the rest of the row.
                Loader {
                    id: titleFieldLoader

                    active: row.isEditingTitle
                    visible: active
                    width: titleLine.width - (row.hasChildList ? 20 : 0)
                    sourceComponent: TextField {
                        objectName: "titleField"
                        width: titleFieldLoader.width
                        // A copy, not a binding: a change arriving while the user types does
                        // not overwrite what they typed.
                        Component.onCompleted: text = row.title
                        placeholderText: "Task title"
                        font.pixelSize: row.isCompact ? 12 : 14
                        background: null
                        color: Theme.primaryText
                        padding: 0
                        Keys.onReturnPressed: row.commitTitle()
                        Keys.onEnterPressed: row.commitTitle()
                        Keys.onEscapePressed: row.cancelTitle()
                    }
                }
            }

            Flow {
                objectName: "propertyChips"
                visible: row.chips.length > 0
                width: textBlock.width
                spacing: 4

                Repeater {
                    model: row.chips
                    delegate: Rectangle {
                        required property string modelData

                        objectName: "propertyChip"
                        implicitWidth: chipLabel.implicitWidth + 12
                        implicitHeight: chipLabel.implicitHeight + 4
                        width: implicitWidth
                        height: implicitHeight
                        radius: 4
                        color: Qt.rgba(0x8C / 255, 0xD9 / 255, 0x7B / 255, 0.15)

                        Text {
                            id: chipLabel

                            x: 6
                            y: 2
                            text: parent.modelData
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.captionSize
                            color: Theme.spring
                        }
                    }
                }
            }
        }

        Row {
            id: trailing

            spacing: 4
            anchors.verticalCenter: parent.verticalCenter

            SymbolImage {
                objectName: "priorityIndicator"
                visible: !row.isCompact && row.priority !== "Medium"
                anchors.verticalCenter: parent.verticalCenter
                name: TaskBoardRules.prioritySymbol(row.priority)
                size: 12
                color: TaskBoardRules.priorityColor(row.priority)
            }

            Row {
                objectName: "hoverActions"
                // Hidden, the actions keep their place: the title and chips keep their width
                // and the row its height, so rows do not jump under the pointer.
                opacity: row.isHovered ? 1 : 0
                enabled: row.isHovered
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter

                RowActionButton {
                    objectName: "convertButton"
                    visible: row.canConvert
                    symbol: row.hasChildList ? "folder.badge.minus" : "folder.badge.plus"
                    tint: row.hasChildList ? Theme.warning : Theme.accent
                    tip: row.hasChildList ? "Convert back to Task" : "Convert to Sub-List"
                    onActivated: {
                        if (row.hasChildList)
                            row.convertBackDialog().open()
                        else
                            row.convertToSubListRequested()
                    }
                }

                RowActionButton {
                    objectName: "deleteButton"
                    symbol: "trash"
                    tint: Theme.destructive
                    tip: "Delete Task"
                    onActivated: row.deleteRequested()
                }
            }

            Item {
                id: starButton

                objectName: "starButton"
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter

                // Reached through its row (Tab) and the column (Shift+Tab from below): in the
                // window's own chain it would come after the add-task row.
                Accessible.role: Accessible.CheckBox
                Accessible.checkable: true
                Accessible.checked: row.isImportant
                Accessible.name: "Important"
                Keys.onReturnPressed: row.toggleImportance()
                Keys.onEnterPressed: row.toggleImportance()
                Keys.onSpacePressed: row.toggleImportance()
                Keys.onTabPressed: (event) => {
                    if (event.modifiers & Qt.ShiftModifier)
                        row.forceActiveFocus(Qt.BacktabFocusReason)
                    else
                        row.stepRequested(true)
                }
                Keys.onBacktabPressed: row.forceActiveFocus(Qt.BacktabFocusReason)

                FocusRing {}

                SymbolImage {
                    anchors.centerIn: parent
                    name: row.isImportant ? "star.fill" : "star"
                    size: row.isCompact ? 10 : 12
                    color: row.isImportant ? Theme.warning
                                           : Qt.rgba(Theme.secondaryText.r,
                                                     Theme.secondaryText.g,
                                                     Theme.secondaryText.b, 0.5)
                }

                MouseArea {
                    id: starArea

                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: row.toggleImportance()
                }

                ToolTip.visible: starArea.containsMouse
                                 || starButton.activeFocus && FocusVisibility.keyboardActive
                ToolTip.text: row.isImportant ? "Remove important flag" : "Mark as important"
                ToolTip.delay: 500
            }
        }
    }

    // The menu, the confirmation and the editor are made when first opened: built for every
    // row up front they cost more than the rows themselves.
    Loader { id: contextMenuLoader; active: false; sourceComponent: contextMenuComponent }
    Loader { id: convertBackLoader; active: false; sourceComponent: convertBackComponent }
    Loader { id: propertyEditorLoader; active: false; sourceComponent: propertyEditorComponent }

    function contextMenu() {
        contextMenuLoader.active = true
        return contextMenuLoader.item
    }

    function convertBackDialog() {
        convertBackLoader.active = true
        return convertBackLoader.item
    }

    function propertyEditor() {
        propertyEditorLoader.active = true
        return propertyEditorLoader.item
    }

    Component {
        id: contextMenuComponent

        Menu {
            id: contextMenu

            objectName: "taskContextMenu"
            onClosed: row.takeFocusBack()

            MenuItem {
                text: row.hasChildList ? "Convert back to Task" : "Convert to Sub-List"
                onTriggered: {
                    if (row.hasChildList)
                        row.convertBackDialog().open()
                    else if (row.canConvert)
                        row.convertToSubListRequested()
                }
            }
            MenuSeparator {}
            MenuItem {
                text: "Duplicate"
                onTriggered: TaskBoardRules.duplicateTask(row.columnViewModel, row.taskId)
            }
            MenuItem {
                text: "Edit Properties"
                onTriggered: row.openPropertyEditor()
            }
            MenuSeparator {}
            MenuItem {
                text: "Delete"
                onTriggered: row.deleteRequested()
            }
        }
    }

    Component {
        id: convertBackComponent

        Dialog {
            id: convertBackDialog

            objectName: "convertBackDialog"
            focus: true
            // It starts on Cancel: Return right after it opens converts nothing.
            onOpened: cancelConvertButton.forceActiveFocus()
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            palette.window: Theme.secondaryBackground
            palette.windowText: Theme.primaryText
            palette.base: Theme.groupedBackground
            palette.text: Theme.primaryText
            palette.button: Theme.groupedBackground
            palette.buttonText: Theme.primaryText
            palette.placeholderText: Theme.secondaryText
            title: "Convert back to Task?"

            Label {
                width: 320
                wrapMode: Text.Wrap
                text: "This will convert the sub-list back to a regular task. Any items in the sub-list will be preserved at the same level."
            }

            footer: DialogButtonBox {
                DialogButton {
                    objectName: "confirmConvertButton"
                    text: "Convert to Task"
                    DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                    onClicked: {
                        convertBackDialog.close()
                        row.convertToSubListRequested()
                    }
                }
                DialogButton {
                    id: cancelConvertButton

                    objectName: "cancelConvertButton"
                    text: "Cancel"
                    DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                    onClicked: convertBackDialog.close()
                }
            }
        }
    }

    Component {
        id: propertyEditorComponent

        TaskPropertyEditorPopover {
            id: propertyEditor

            objectName: "propertyEditor"
            y: row.height
            x: 16
            // Filled from the list's view model each time the editor opens, so it never starts
            // from an older copy of the task.
            task: null
            taskList: null
            viewModel: row.columnViewModel
            onClosed: row.takeFocusBack()
            onSaved: edited => {
                if (row.columnViewModel)
                    row.columnViewModel.saveEditedTask(edited)
            }
        }
    }
}
