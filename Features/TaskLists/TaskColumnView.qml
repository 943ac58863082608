import QtQuick
import QtQuick.Controls
import Tovrela

// One list as a column: header with the calendar dot, name, counts and list menu; the tasks,
// which can be dragged into a new order; and the add-task row.
Rectangle {
    id: column

    required property string listId
    required property string name
    required property string listColorHex
    required property string icon
    // The list (a taskListGadget), for the edit popover.
    property var taskList: ({})
    property TaskListDetailViewModel columnViewModel: null
    property TaskListsViewModel viewModel: null
    property var idealWeekViewModel: null
    property real columnWidth: 320
    property bool isCompact: false
    // What the column lies on, when it is one opaque colour: the column's tint is then mixed
    // with it once rather than blended over it in every frame.
    property color backdropColor: "transparent"
    property bool canNavigateToChild: false
    // The header starts a list drag while the board is in reorder mode.
    property bool listDragEnabled: false
    readonly property alias listDragActive: listDrag.active
    // How far the pointer went since the list drag started, in scene pixels (the header moves
    // with the drag, so its local translation would feed back into itself).
    readonly property point listDragTranslation: Qt.point(
        listDrag.centroid.scenePosition.x - listDrag.centroid.scenePressPosition.x,
        listDrag.centroid.scenePosition.y - listDrag.centroid.scenePressPosition.y)

    property bool isCreatingNewTask: false
    property string newTaskTitle: ""
    property bool isAddButtonHovered: false
    readonly property bool showingDeleteConfirmation:
        deleteDialogLoader.item ? deleteDialogLoader.item.visible : false
    property bool isEditingName: false
    property string editedName: ""
    readonly property bool showingEditPopover:
        editPopupLoader.item ? editPopupLoader.item.opened : false
    // Set while one of this column's task rows is dragged.
    property string draggedTaskId: ""
    property int draggedTaskStartIndex: -1
    // Whether the last task drop moved anything.
    property bool lastDropMoved: false
    // The row a dragged task of this column hovers, and whether a task of another list hovers.
    property string dropTargetId: ""
    property real dropIndicatorY: 0
    property bool refusingDrop: false

    // What holds the list chosen for the calendar (its selectedTaskListId): the lists view
    // model's, or a view's own choice over the same lists (the sidebar's).
    property QtObject selection: viewModel
    readonly property bool selected: selection !== null && selection.selectedTaskListId === listId
    readonly property color listColor: TaskBoardRules.colorFromHexText(listColorHex)
    readonly property int taskCount: columnViewModel ? columnViewModel.taskItems.count : 0
    readonly property int openCount: columnViewModel ? columnViewModel.openTaskCount : 0

    signal navigateToChild(string listId)

    function selectForCalendar() {
        if (selection)
            selection.selectedTaskListId = listId
        if (idealWeekViewModel) {
            idealWeekViewModel.selectedColor = listColorHex
            idealWeekViewModel.selectedTaskListId = listId
        }
    }

    function startEditingName() {
        editedName = name
        isEditingName = true
        nameFocus.restart()
    }

    function saveNameChange() {
        TaskBoardRules.renameList(viewModel, listId, editedName)
        isEditingName = false
        nameLabel.forceActiveFocus()
    }

    function cancelNameChange() {
        isEditingName = false
        editedName = ""
        nameLabel.forceActiveFocus()
    }

    // The "New task..." field, while a task is being made.
    function newTaskField() {
        return taskListView.footerItem ? taskListView.footerItem.field : null
    }

    function startCreatingNewTask() {
        isCreatingNewTask = true
        const field = newTaskField()
        if (field)
            field.forceActiveFocus()
    }

    // A title that is blank after trimming makes no task and keeps the field open. After a
    // task is made the field stays open and empty for the next one, so typing on loses nothing.
    function createNewTask() {
        if (columnViewModel.createTaskItem(newTaskTitle) === "")
            return
        newTaskTitle = ""
        const field = newTaskField()
        if (field)
            field.text = ""
        newTaskFocus.restart()
    }

    function cancelNewTask() {
        newTaskTitle = ""
        isCreatingNewTask = false
        releaseFocus()
    }

    // A hidden text field keeps the keyboard focus and swallows Ctrl+Z as its own undo; the
    // column takes the focus back so the keys reach the window's commands again.
    function releaseFocus() {
        column.forceActiveFocus()
    }

    // The column comes back on screen: no inline edit is left open.
    function startFresh() {
        if (isCreatingNewTask)
            cancelNewTask()
        if (isEditingName)
            cancelNameChange()
        dropTargetId = ""
        refusingDrop = false
    }

    function openEditPopover() {
        const popup = editPopup()
        popup.form.taskList = viewModel.taskListById(listId)
        popup.form.fill()
        popup.open()
    }

    function requestDelete() {
        deleteDialog().open()
    }

    // The keyboard goes through the header, then the rows, then the add-task row. The list view
    // makes only the rows near its view, and in no fixed order, so the column moves the focus
    // from row to row itself and scrolls the row it moves to into view.
    // Coming back from below (`fromBelow`), the focus lands on the row's last control.
    function focusRow(index, fromBelow) {
        if (index < 0 || index >= taskCount)
            return false
        taskListView.positionViewAtIndex(index, ListView.Contain)
        const slot = taskListView.itemAtIndex(index)
        if (!slot)
            return false
        if (fromBelow)
            slot.row.focusLastControl(Qt.BacktabFocusReason)
        else
            slot.row.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    function focusAddTask() {
        const footer = taskListView.footerItem
        if (!footer)
            return false
        taskListView.positionViewAtEnd()
        if (column.isCreatingNewTask && footer.field)
            footer.field.forceActiveFocus(Qt.TabFocusReason)
        else
            footer.button.forceActiveFocus(Qt.TabFocusReason)
        return true
    }

    // Tab from a row's last control goes to the next row or the add-task row, Shift+Tab from a
    // row to the previous row's last control or the list menu button.
    function stepFromRow(index, forward) {
        if (forward) {
            if (!focusRow(index + 1))
                focusAddTask()
        } else if (!focusRow(index - 1, true)) {
            menuButton.forceActiveFocus(Qt.BacktabFocusReason)
        }
    }

    // Opened from the keyboard, the list menu, and the editor or confirmation it opened, give
    // the focus back to the menu button when they close, unless something else took it.
    function returnFocusToMenuButton() {
        const window = menuButton.Window.window
        if (menuButton.openedByKey && window
                && (window.activeFocusItem === null || window.activeFocusItem === window.contentItem))
            menuButton.forceActiveFocus()
    }

    // Deleting the focused row from the keyboard leaves the focus on the row that takes its
    // place, so the next key goes on from there.
    function deleteTask(index, taskId) {
        const fromKeyboard = FocusVisibility.keyboardActive
        releaseFocus()
        columnViewModel.deleteTaskItem(taskId)
        if (fromKeyboard && !focusRow(Math.min(index, taskCount - 1)))
            focusAddTask()
    }

    objectName: "taskColumn_" + name
    width: columnWidth
    radius: 12
    clip: true
    readonly property color fillColor: Theme.over(Theme.groupedBackground, 0.85, backdropColor)
    readonly property real frameWidth: selected || refusingDrop ? 2 : 1
    readonly property color frameColor: refusingDrop ? Theme.destructive
                                                     : selected ? listColor
                                                                : Qt.rgba(listColor.r, listColor.g,
                                                                          listColor.b, 0.3)
    // Over an opaque backdrop the frame and the fill are two opaque plates, the frame's under
    // the fill's: the look of a bordered rectangle, which a renderer without a GPU draws many
    // times slower. Over one that shows through, the column is the bordered rectangle itself.
    readonly property bool drawsPlates: fillColor.a === 1
    color: drawsPlates ? "transparent" : fillColor
    border.width: drawsPlates ? 0 : frameWidth
    border.color: frameColor

    Rectangle {
        objectName: "columnFrame"
        visible: column.drawsPlates
        z: -2
        anchors.fill: parent
        radius: column.radius
        color: Theme.over(column.frameColor, 1, column.backdropColor)
    }

    Rectangle {
        objectName: "columnFill"
        visible: column.drawsPlates
        z: -1
        anchors.fill: parent
        anchors.margins: column.frameWidth
        radius: column.radius - column.frameWidth
        color: column.fillColor
    }
    // Holding the focus itself (after a deletion by the mouse), the column sends Tab on to its
    // header and Shift+Tab back to what comes before it.
    Keys.onTabPressed: (event) => {
        const next = column.nextItemInFocusChain(!(event.modifiers & Qt.ShiftModifier))
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
    }
    Keys.onBacktabPressed: {
        const previous = column.nextItemInFocusChain(false)
        if (previous)
            previous.forceActiveFocus(Qt.BacktabFocusReason)
    }

    FocusRing { spread: 0 }

    Timer {
        id: nameFocus

        interval: 100
        onTriggered: if (nameFieldLoader.item) nameFieldLoader.item.forceActiveFocus()
    }
    Timer {
        id: newTaskFocus

        interval: 100
        onTriggered: {
            const field = column.newTaskField()
            if (field)
                field.forceActiveFocus()
        }
    }

    // Under everything else of the column, one area for every row: a task of this list
    // dragged over the column marks the row it would land on, and the one move happens on the
    // drop; a task of another list is refused, and the column shows it.
    DropArea {
        id: columnDropArea

        function sourceTaskId(drag) {
            return drag.source && drag.source.taskId !== undefined ? drag.source.taskId : ""
        }

        // The row under the dragged task, and where the line showing its landing place goes.
        function track(drag) {
            const point = mapToItem(taskListView.contentItem, drag.x, drag.y)
            const index = taskListView.indexAt(point.x, point.y)
            const slot = index >= 0 ? taskListView.itemAtIndex(index) : null
            if (!slot) {
                column.dropTargetId = ""
                return
            }
            const below = index > column.draggedTaskStartIndex
            column.dropIndicatorY = slot.mapToItem(column, 0, below ? slot.height - 2 : 0).y
            column.dropTargetId = slot.taskId
        }

        objectName: "columnDropArea"
        anchors.fill: parent
        keys: [TaskDropDecision.taskKey]
        onEntered: (drag) => {
            const id = sourceTaskId(drag)
            const foreign = id !== "" && column.columnViewModel
                          && column.columnViewModel.taskItems.indexOfId(id) < 0
            drag.accepted = id !== ""
            column.refusingDrop = foreign
            if (!foreign)
                track(drag)
        }
        onPositionChanged: (drag) => {
            if (!column.refusingDrop)
                track(drag)
        }
        onExited: {
            column.refusingDrop = false
            column.dropTargetId = ""
        }
        // A drop reports success only when the task changed place.
        onDropped: (drop) => {
            const target = column.refusingDrop ? "" : column.dropTargetId
            column.refusingDrop = false
            column.dropTargetId = ""
            const id = sourceTaskId(drop)
            drop.accepted = id !== "" && target !== ""
                    && column.columnViewModel.taskItems.indexOfId(id) >= 0
                    && TaskDropDecision.moveTaskOnto(column.columnViewModel, id, target)
        }
    }

    Rectangle {
        id: header

        objectName: "columnHeader"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: column.frameWidth
        height: headerRow.implicitHeight + (column.isCompact ? 16 : 24)
        // Translucent even over an opaque column: its square corners lie over the column's
        // rounded ones, which show through.
        color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                       Theme.secondaryBackground.b, 0.85)

        DragHandler {
            id: listDrag

            objectName: "listDragHandler"
            target: null
            enabled: column.listDragEnabled
        }

        Row {
            id: headerRow

            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: column.isCompact ? 12 : 16
            anchors.rightMargin: column.isCompact ? 12 : 16
            spacing: column.isCompact ? 8 : 12

            Rectangle {
                id: dot

                objectName: "calendarDot"
                anchors.verticalCenter: parent.verticalCenter
                width: column.isCompact ? 20 : 24
                height: width
                radius: width / 2
                color: column.listColor
                border.width: 2
                border.color: column.selected ? Theme.accent : "transparent"
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: "Select for calendar events"
                Keys.onReturnPressed: column.selectForCalendar()
                Keys.onEnterPressed: column.selectForCalendar()
                Keys.onSpacePressed: column.selectForCalendar()

                FocusRing {}

                MouseArea {
                    id: dotArea

                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: column.selectForCalendar()
                }

                ToolTip.visible: dotArea.containsMouse || dot.activeFocus && FocusVisibility.keyboardActive
                ToolTip.text: "Select for calendar events"
                ToolTip.delay: 500
            }

            Rectangle {
                visible: !column.isCompact && column.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                radius: 6
                color: Qt.rgba(column.listColor.r, column.listColor.g, column.listColor.b, 0.15)

                SymbolImage {
                    anchors.centerIn: parent
                    name: column.icon
                    size: 18
                    color: column.listColor
                }
            }

            Column {
                id: nameBlock

                anchors.verticalCenter: parent.verticalCenter
                width: headerRow.width - x - badge.width - menuButton.width
                       - headerRow.spacing * (badge.visible ? 2 : 1)
                spacing: 2

                Text {
                    id: nameLabel

                    objectName: "listNameLabel"
                    visible: !column.isEditingName
                    // Return starts the rename, as a click does.
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: column.name
                    Keys.onReturnPressed: column.startEditingName()
                    Keys.onEnterPressed: column.startEditingName()
                    width: parent.width
                    text: column.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.primaryText
                    font.pixelSize: column.isCompact ? 14 : 16
                    font.weight: Font.DemiBold

                    MouseArea {
                        anchors.fill: parent
                        onClicked: column.startEditingName()
                    }

                    FocusRing {}
                }

                // The fields are made while they are used: a board shows many columns.
                Loader {
                    id: nameFieldLoader

                    active: column.isEditingName
                    // Hidden, it takes no place (and no spacing) in the block.
                    visible: active
                    width: parent.width
                    sourceComponent: TextField {
                        objectName: "listNameField"
                        width: nameFieldLoader.width
                        text: column.editedName
                        placeholderText: "List name"
                        font.pixelSize: column.isCompact ? 14 : 16
                        color: Theme.primaryText
                        background: null
                        padding: 0
                        onTextEdited: column.editedName = text
                        Keys.onReturnPressed: column.saveNameChange()
                        Keys.onEnterPressed: column.saveNameChange()
                        Keys.onEscapePressed: column.cancelNameChange()

                        FocusRing {}
                    }
                }

                Text {
                    objectName: "itemCount"
                    visible: !column.isCompact
                    text: TaskBoardRules.countText(column.taskCount, "item", "items")
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
            }

            Rectangle {
                id: badge

                objectName: "openCountBadge"
                visible: !column.isCompact && column.openCount > 0
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? badgeText.implicitWidth + 16 : 0
                height: badgeText.implicitHeight + 4
                radius: 10
                color: column.listColor

                Text {
                    id: badgeText

                    anchors.centerIn: parent
                    text: column.openCount
                    color: Theme.primaryText
                    font.pixelSize: 11
                    font.weight: Font.Medium
                }
            }

            Rectangle {
                id: menuButton

                objectName: "listMenuButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                radius: 4
                color: column.isCompact ? "transparent"
                                        : Qt.rgba(Theme.groupedBackground.r,
                                                  Theme.groupedBackground.g,
                                                  Theme.groupedBackground.b, 0.85)
                property bool openedByKey: false

                function openMenuFromKey() {
                    openedByKey = true
                    column.listMenu().popup(menuButton, 0, menuButton.height)
                }

                activeFocusOnTab: true
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: "List menu"
                Keys.onReturnPressed: openMenuFromKey()
                Keys.onEnterPressed: openMenuFromKey()
                Keys.onSpacePressed: openMenuFromKey()
                // The rows come next; the list view's own order is not theirs.
                Keys.onTabPressed: (event) => {
                    event.accepted = !(event.modifiers & Qt.ShiftModifier) && column.focusRow(0)
                }

                FocusRing {}

                SymbolImage {
                    anchors.centerIn: parent
                    name: "ellipsis"
                    size: column.isCompact ? 12 : 14
                    color: Theme.secondaryText
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        menuButton.openedByKey = false
                        column.listMenu().popup(menuButton, 0, menuButton.height)
                    }
                }
            }
        }
    }

    ListView {
        id: taskListView

        objectName: "taskListView"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 0
        // Rows are dragged to reorder them; the list scrolls with the wheel and its bar.
        interactive: false
        model: column.columnViewModel ? column.columnViewModel.taskItems : null
        // No current row: a list view hands the focus to its current item, and a first task
        // made from the footer's field would take the focus away from the field.
        currentIndex: -1
        onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
        ScrollBar.vertical: ScrollBar {}

        WheelHandler {
            target: null
            onWheel: (event) => {
                const limit = Math.max(0, taskListView.contentHeight - taskListView.height)
                taskListView.contentY = Math.max(0, Math.min(limit,
                                                   taskListView.contentY - event.angleDelta.y / 2))
            }
        }

        delegate: Item {
            id: slot

            required property var model
            readonly property string taskId: model.id
            required property string title
            required property string status
            required property string priority
            required property bool isImportant
            required property string childListId
            required property string childListColorHex
            required property int index
            readonly property Item row: taskRow

            width: taskListView.width
            height: taskRow.height + 1

            TaskItemRow {
                id: taskRow

                width: slot.width
                height: implicitHeight
                taskId: slot.taskId
                title: slot.title
                status: slot.status
                priority: slot.priority
                isImportant: slot.isImportant
                childListId: slot.childListId
                childListColorHex: slot.childListColorHex
                propertyChips: slot.model.propertyChips
                columnViewModel: column.columnViewModel
                isCompact: column.isCompact
                onStepRequested: forward => column.stepFromRow(slot.index, forward)
                onDeleteRequested: column.deleteTask(slot.index, slot.taskId)
                onConvertToSubListRequested: {
                    column.columnViewModel.toggleSubList(slot.taskId, slot.childListId === "",
                                                         column.viewModel)
                }
                onNavigateToChildRequested: {
                    if (slot.childListId !== "" && column.canNavigateToChild)
                        column.navigateToChild(slot.childListId)
                }

                // The row is carried by the pointer: lifted out of the list into the column
                // while dragged, and back into its place after the drop.
                DragHandler {
                    id: taskDrag

                    objectName: "taskDragHandler"
                    target: null
                    onActiveChanged: {
                        if (active) {
                            const origin = slot.mapToItem(column, 0, 0)
                            column.draggedTaskId = slot.taskId
                            column.draggedTaskStartIndex = slot.index
                            column.lastDropMoved = false
                            taskRow.parent = column
                            taskRow.z = 10
                            taskRow.opacity = 0.9
                            // Scene positions: the handler's own item moves with the drag, so its
                            // local translation would feed back into itself.
                            taskRow.x = Qt.binding(() => origin.x + taskDrag.centroid.scenePosition.x
                                                   - taskDrag.centroid.scenePressPosition.x)
                            taskRow.y = Qt.binding(() => origin.y + taskDrag.centroid.scenePosition.y
                                                   - taskDrag.centroid.scenePressPosition.y)
                            taskRow.Drag.source = taskRow
                            taskRow.Drag.keys = [TaskDropDecision.taskKey]
                            taskRow.Drag.hotSpot = Qt.point(taskRow.width / 2, taskRow.height / 2)
                            taskRow.Drag.mimeData = { "text/plain": slot.taskId }
                            taskRow.Drag.active = true
                        } else {
                            // The drag is ended here, by a drop, so the drop area hears of it
                            // before the drag state is cleared.
                            taskRow.Drag.drop()
                            taskRow.Drag.active = false
                            column.lastDropMoved = column.columnViewModel.taskItems.indexOfId(
                                        slot.taskId) !== column.draggedTaskStartIndex
                            column.draggedTaskId = ""
                            column.draggedTaskStartIndex = -1
                            taskRow.parent = slot
                            taskRow.x = 0
                            taskRow.y = 0
                            taskRow.z = 0
                            taskRow.opacity = 1
                        }
                    }
                }
            }

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, Theme.border.a / 2)
            }
        }

        footer: Item {
            readonly property Item field: newTaskFieldLoader.item
            property alias button: addTaskButton

            width: taskListView.width
            height: addRow.height

            Rectangle {
                id: addRow

                objectName: "addTaskRow"
                width: parent.width
                height: column.isCompact ? 32 : 40
                color: column.isAddButtonHovered
                       ? Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                                 Theme.secondaryBackground.b, 0.3)
                       : "transparent"

                Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.InOutQuad } }

                Row {
                    visible: !column.isCreatingNewTask
                    anchors.verticalCenter: parent.verticalCenter
                    x: column.isCompact ? 12 : 16
                    spacing: 8

                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "plus.circle"
                        size: column.isCompact ? 14 : 16
                        color: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g,
                                       Theme.secondaryText.b, 0.8)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Add task"
                        color: Theme.secondaryText
                        font.pixelSize: column.isCompact ? 12 : 14
                    }
                }

                MouseArea {
                    id: addTaskButton

                    objectName: "addTaskButton"
                    anchors.fill: parent
                    visible: !column.isCreatingNewTask
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "Add task"
                    onClicked: column.startCreatingNewTask()
                    Keys.onReturnPressed: column.startCreatingNewTask()
                    Keys.onEnterPressed: column.startCreatingNewTask()
                    Keys.onSpacePressed: column.startCreatingNewTask()
                    // Back up to the last row, which the list view's own order may not give.
                    Keys.onBacktabPressed: (event) => { event.accepted = column.focusRow(column.taskCount - 1, true) }
                    Keys.onTabPressed: (event) => {
                        event.accepted = (event.modifiers & Qt.ShiftModifier) !== 0
                                         && column.focusRow(column.taskCount - 1, true)
                    }

                    FocusRing { spread: 0; cornerRadius: 0 }
                }

                HoverHandler {
                    enabled: !column.isCreatingNewTask
                    cursorShape: Qt.PointingHandCursor
                    onHoveredChanged: column.isAddButtonHovered = hovered
                }

                Row {
                    visible: column.isCreatingNewTask
                    anchors.verticalCenter: parent.verticalCenter
                    x: column.isCompact ? 12 : 16
                    spacing: 8

                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "plus.circle.fill"
                        size: column.isCompact ? 14 : 16
                        color: column.listColor
                    }
                    Loader {
                        id: newTaskFieldLoader

                        active: column.isCreatingNewTask
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: TextField {
                            objectName: "newTaskField"
                            width: addRow.width - 60
                            placeholderText: "New task..."
                            font.pixelSize: column.isCompact ? 12 : 14
                            color: Theme.primaryText
                            background: null
                            padding: 0
                            onTextEdited: column.newTaskTitle = text
                            Keys.onReturnPressed: column.createNewTask()
                            Keys.onEnterPressed: column.createNewTask()
                            Keys.onEscapePressed: column.cancelNewTask()
                            Keys.onBacktabPressed: (event) => { event.accepted = column.focusRow(column.taskCount - 1, true) }
                        }
                    }
                }
            }
        }
    }

    // Where the dragged task would land.
    Rectangle {
        objectName: "dropIndicator"
        visible: column.dropTargetId !== "" && column.draggedTaskId !== ""
                 && column.draggedTaskId !== column.dropTargetId
        x: 12
        y: column.dropIndicatorY
        width: column.width - 24
        height: 2
        radius: 1
        color: column.listColor
    }

    // The menu, the confirmation and the editor are made when first opened, not with every
    // column.
    Loader { id: listMenuLoader; active: false; sourceComponent: listMenuComponent }
    Loader { id: deleteDialogLoader; active: false; sourceComponent: deleteDialogComponent }
    Loader { id: editPopupLoader; active: false; sourceComponent: editPopupComponent }

    function listMenu() {
        listMenuLoader.active = true
        return listMenuLoader.item
    }

    function deleteDialog() {
        deleteDialogLoader.active = true
        return deleteDialogLoader.item
    }

    function editPopup() {
        editPopupLoader.active = true
        return editPopupLoader.item
    }

    Component {
        id: listMenuComponent

        Menu {
            id: listMenu

            objectName: "listMenu"
            onClosed: column.returnFocusToMenuButton()

            MenuItem { text: "Edit List"; onTriggered: column.openEditPopover() }
            MenuItem { text: "Duplicate List"; onTriggered: column.viewModel.duplicateTaskList(column.listId) }
            MenuSeparator {}
            MenuItem { text: "Delete List"; onTriggered: column.requestDelete() }
        }
    }

    Component {
        id: deleteDialogComponent

        DeleteListDialog {
            id: deleteDialog

            listId: column.listId
            listName: column.name
            message: visible ? column.viewModel.deletionMessage(column.listId) : ""
            onClosed: column.returnFocusToMenuButton()
            onConfirmed: id => column.viewModel.deleteTaskList(id)
        }
    }

    Component {
        id: editPopupComponent

        Popup {
            id: editPopup

            objectName: "editListPopup"
            focus: true
            onClosed: column.returnFocusToMenuButton()
            readonly property alias form: editForm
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
            padding: 0
            background: Rectangle {
                radius: 10
                color: Theme.secondaryBackground
                border.color: Theme.border
            }

            TaskListEditPopover {
                id: editForm

                availableColors: column.viewModel ? column.viewModel.cachedAvailableColors : []
                onSaveRequested: (name, description, icon, color) => {
                    TaskBoardRules.saveListEdits(column.viewModel, column.listId, name, description,
                                                 icon, color)
                    editPopup.close()
                }
                onCancelRequested: editPopup.close()
            }
        }
    }
}
