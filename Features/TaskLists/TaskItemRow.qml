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
        madePropertyEditor ? madePropertyEditor.opened : false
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
    }

    function commitTitle() {
        const text = titleField ? titleField.text : title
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
        editor.viewModel = columnViewModel
        editor.y = height
        focusBeforePopup = activeFocus
        editor.open()
    }

    objectName: "taskRow_" + title
    implicitHeight: Math.max(statusSize, textBlockHeight) + (isCompact ? 12 : 20)
    // Keys on the focused row: Return opens the task's editor, Space moves its status on, I
    // marks it important or not, F2 edits the title, Delete deletes and the menu key opens the
    // row's menu; Tab goes on to the star. While the title is edited, the keys belong to the
    // field.
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Keys.enabled: !isEditingTitle
    Keys.onPressed: (event) => {
        event.accepted = true
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            openPropertyEditor()
            break
        case Qt.Key_Space:
            toggleStatus()
            break
        case Qt.Key_Delete:
            deleteRequested()
            break
        case Qt.Key_Backtab:
            stepRequested(false)
            break
        case Qt.Key_Tab:
            if (event.modifiers & Qt.ShiftModifier)
                stepRequested(false)
            else
                starButton.forceActiveFocus(Qt.TabFocusReason)
            break
        case Qt.Key_I:
            if (event.modifiers & ~Qt.KeypadModifier)
                event.accepted = false
            else
                toggleImportance()
            break
        case Qt.Key_F2:
            startEditingTitle()
            break
        case Qt.Key_Menu:
            focusBeforePopup = true
            contextMenu().popup(row, 16, row.height)
            break
        default:
            event.accepted = false
        }
    }

    // A row at rest is its texts and symbols, placed by hand: a board shows many rows, and
    // positioners, mouse areas, tooltips and focus rings in every one of them cost more
    // memory than the texts. What the pointer works with is made while it is over the row,
    // the focus rings while the row or its star has the focus.
    readonly property real sideMargin: isCompact ? 10 : 16
    readonly property real statusSize: isCompact ? 16 : 20
    readonly property real textX: sideMargin + statusSize + 10
    readonly property real hoverActionsWidth: canConvert ? 44 : 20
    readonly property bool showsPriority: !isCompact && priority !== "Medium"
    readonly property real trailingWidth: (showsPriority ? 16 : 0) + hoverActionsWidth + 20
    readonly property real textWidth: width - textX - sideMargin - 10 - trailingWidth
    readonly property real titleLineHeight: Math.max(titleText.height, hasChildList ? 14 : 0)
    // From the chips, not the strip's visibility: hiding the board hides the strip too, and the
    // rows must keep their heights.
    readonly property bool showsChips: chips.length > 0
    readonly property real textBlockHeight: titleLineHeight + (showsChips ? 4 + chipStrip.height : 0)
    readonly property real textTop: Math.round((height - textBlockHeight) / 2)
    // The control under the pointer: "status", "marker", "star" or "".
    readonly property string pointerPart: rowArea.containsMouse
        ? partAt(rowArea.mouseX, rowArea.mouseY) : ""

    // The control at a point of the row, with a little room around the small symbols.
    function partAt(x, y) {
        const within = (item, room) => item.visible && x >= item.x - room
            && x <= item.x + item.width + room && y >= item.y - room
            && y <= item.y + item.height + room
        if (x >= sideMargin && x <= sideMargin + statusSize
                && Math.abs(y - height / 2) <= statusSize / 2)
            return "status"
        if (within(childMarker, 1))
            return "marker"
        if (within(starButton, (16 - starButton.width) / 2))
            return "star"
        return ""
    }

    function activatePart(part) {
        switch (part) {
        case "status":
            toggleStatus()
            return true
        case "marker":
            navigateToChildRequested()
            return true
        case "star":
            toggleImportance()
            return true
        }
        return false
    }

    // What the parts made on demand place themselves by.
    readonly property Item childMarkerItem: childMarker
    readonly property Item starItem: starButton
    readonly property Item titleItem: titleText
    // Hidden, the actions keep their place: the title and chips keep their width and the row
    // its height, so rows do not jump under the pointer.
    readonly property real hoverActionsX: starButton.x - 4 - hoverActionsWidth

    // The parts only some moments need (the pointer over the row, the keyboard on it, a title
    // edit, a menu, a dialog, the editor) come from their own files and are made then: a
    // component held by every row would cost more memory than the row's texts.
    property Item pointerParts: null
    property QtObject focusParts: null
    property Item titleField: null
    property Menu madeContextMenu: null
    property Dialog madeConvertBackDialog: null
    property Popup madePropertyEditor: null
    readonly property bool hasFocusWithin: activeFocus || starButton.activeFocus

    function makePart(file, properties) {
        const component = Qt.createComponent(file)
        const part = component.status === Component.Ready
            ? component.createObject(row, properties) : null
        if (!part)
            console.error(file + ": " + component.errorString())
        return part
    }

    // The part while it is wanted: the one there is, or a new one; gone when it is not.
    function partWhile(wanted, part, file) {
        if (wanted)
            return part || makePart(file, { row: row })
        if (part)
            part.destroy()
        return null
    }

    onIsHoveredChanged: {
        pointerParts = partWhile(isHovered, pointerParts, "TaskRowPointerParts.qml")
    }
    onHasFocusWithinChanged: {
        focusParts = partWhile(hasFocusWithin, focusParts, "TaskRowFocusParts.qml")
    }
    onIsEditingTitleChanged: {
        titleField = partWhile(isEditingTitle, titleField, "TaskRowTitleField.qml")
    }

    HoverHandler { id: hover }

    SymbolImage {
        id: statusSymbol

        objectName: "statusButton"
        x: row.sideMargin + (row.statusSize - size) / 2
        y: Math.round((row.height - size) / 2)
        name: TaskBoardRules.statusSymbol(row.status)
        size: row.isCompact ? 14 : 18
        color: TaskBoardRules.statusColor(row.status)
        Accessible.role: Accessible.Button
        Accessible.name: row.status
    }

    SymbolImage {
        id: childMarker

        objectName: "childListMarker"
        visible: row.hasChildList
        x: row.textX + 1
        y: row.textTop + Math.round((row.titleLineHeight - size) / 2)
        name: "folder.fill"
        size: 12
        color: TaskBoardRules.colorFromHexText(row.childListColorHex !== ""
                                               ? row.childListColorHex
                                               : Theme.defaultCategoryColorHex)
    }

    Text {
        id: titleText

        readonly property real space: row.textWidth - (row.hasChildList ? 20 : 0)

        objectName: "titleText"
        visible: !row.isEditingTitle
        x: row.textX + (row.hasChildList ? 20 : 0)
        y: row.textTop + Math.round((row.titleLineHeight - height) / 2)
        width: Math.min(implicitWidth, space)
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

    PropertyChipStrip {
        id: chipStrip

        objectName: "propertyChips"
        visible: row.showsChips
        x: row.textX
        y: row.textTop + row.titleLineHeight + 4
        width: row.textWidth
        chips: row.chips
        fontPixelSize: Theme.captionSize
        textColor: Theme.spring
        plateColor: Qt.rgba(0x8C / 255, 0xD9 / 255, 0x7B / 255, 0.15)
    }

    SymbolImage {
        objectName: "priorityIndicator"
        // An urgent task keeps the symbol's place but shows none.
        visible: row.showsPriority && name !== ""
        x: row.hoverActionsX - 4 - size
        y: Math.round((row.height - size) / 2)
        name: TaskBoardRules.prioritySymbol(row.priority)
        size: 12
        color: TaskBoardRules.priorityColor(row.priority)
    }

    // Reached through its row (Tab) and the column (Shift+Tab from below): in the window's own
    // chain it would come after the add-task row.
    SymbolImage {
        id: starButton

        objectName: "starButton"
        x: row.width - row.sideMargin - 16 + (16 - size) / 2
        y: Math.round((row.height - size) / 2)
        name: row.isImportant ? "star.fill" : "star"
        size: row.isCompact ? 10 : 12
        color: row.isImportant ? Theme.warning
                               : Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g,
                                         Theme.secondaryText.b, 0.5)
        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: row.isImportant
        Accessible.name: "Important"
        Keys.onPressed: (event) => {
            event.accepted = true
            switch (event.key) {
            case Qt.Key_Return:
            case Qt.Key_Enter:
            case Qt.Key_Space:
                row.toggleImportance()
                break
            case Qt.Key_Backtab:
                row.forceActiveFocus(Qt.BacktabFocusReason)
                break
            case Qt.Key_Tab:
                if (event.modifiers & Qt.ShiftModifier)
                    row.forceActiveFocus(Qt.BacktabFocusReason)
                else
                    row.stepRequested(true)
                break
            default:
                event.accepted = false
            }
        }
    }

    // One mouse area takes every click on the row: the status symbol, the sub-list marker and
    // the star by where the click lands, the row itself otherwise (one click opens the
    // property editor, two on the title edit it; the single click waits out the double-click
    // time so that a double click does not open both).
    MouseArea {
        id: rowArea

        objectName: "rowArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        cursorShape: row.pointerPart !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) {
                row.contextMenu().popup()
                return
            }
            if (!row.activatePart(row.partAt(mouse.x, mouse.y)))
                singleClick.restart()
        }
        // On a control a second click acts again, as quickly as the user clicks.
        onDoubleClicked: (mouse) => {
            singleClick.stop()
            if (mouse.button !== Qt.LeftButton || row.activatePart(row.partAt(mouse.x, mouse.y)))
                return
            const p = mapToItem(titleText, mouse.x, mouse.y)
            if (!row.isEditingTitle && titleText.visible && p.x >= 0 && p.x <= titleText.width
                    && p.y >= 0 && p.y <= titleText.height)
                row.startEditingTitle()
        }
    }

    Timer {
        id: singleClick

        interval: Qt.styleHints.mouseDoubleClickInterval
        onTriggered: row.openPropertyEditor()
    }

    // The menu, the confirmation and the editor are made when first opened, and kept.
    function contextMenu() {
        if (!madeContextMenu)
            madeContextMenu = makePart("TaskRowContextMenu.qml", { row: row })
        return madeContextMenu
    }

    function convertBackDialog() {
        if (!madeConvertBackDialog)
            madeConvertBackDialog = makePart("TaskRowConvertBackDialog.qml", { row: row })
        return madeConvertBackDialog
    }

    // Filled from the list's view model and placed each time it opens (openPropertyEditor),
    // so it never starts from an older copy of the task.
    function propertyEditor() {
        if (!madePropertyEditor) {
            madePropertyEditor = makePart("TaskPropertyEditorPopover.qml", {
                objectName: "propertyEditor", x: 16, task: null, taskList: null
            })
            madePropertyEditor.closed.connect(row.takeFocusBack)
            madePropertyEditor.saved.connect(edited => {
                if (row.columnViewModel)
                    row.columnViewModel.saveEditedTask(edited)
            })
        }
        return madePropertyEditor
    }
}
