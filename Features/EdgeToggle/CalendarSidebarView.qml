import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The sidebar's pane of today and the task lists: a "Today" header, the "Calendar" and "Task
// Lists" switches, a body (today's timeline, the task lists, both split by a draggable divider,
// or a hint) and the bottom bar with the sync status, "Sync" and "Add Event".
//
// The pane owns its own task lists and ideal-week models, apart from the main window's. The
// split sums are SidebarPaneLayout's; a drag starts from the ratio stored when it began.
Item {
    id: pane

    // The sidebar's own calendar model (today's events, sync, the deletion toast); without one
    // (the screenshot tool) the upper container shows the hours of today.
    property CalendarViewModel calendarViewModel: null
    // The program's task store; without one the pane reads the lists itself.
    property TaskStore taskStore: null
    readonly property TaskListsViewModel listsViewModel: taskStore ? taskStore.taskListsViewModel
                                                                   : ownLists
    property TaskListsViewModel ownLists: null
    // The list this pane has chosen for the calendar. The lists are the program's one store;
    // the choice is the pane's own, so a pick here leaves the main window's selection alone.
    readonly property string selectedTaskListId: paneSelection.selectedTaskListId
    readonly property IdealWeekViewModel idealWeekViewModel: paneIdealWeek

    readonly property bool showCalendar: SidebarSettings.showCalendar
    property bool showTaskLists: false
    readonly property real splitRatio: SidebarSettings.splitRatio
    property bool isDragging: divider.isDragging
    // The height the split sums work from: the body's own height plus the 150 points they
    // reserve for the header, the switches and the bottom bar, less the divider's 20 points
    // they do not count. So the two containers and the divider fill the body exactly, however
    // tall the header and the bars are drawn.
    readonly property real splitPaneHeight: body.height - 20 + SidebarPaneLayout.reservedHeight
    property real dragStartRatio: 0.5
    // What the editor sheet edits: {mode: "create", start: Date} or {mode: "edit", event: ...}.
    property var eventEditingMode: null
    readonly property bool showingEventEditor: eventEditingMode !== null

    readonly property bool isLoading: calendarViewModel ? calendarViewModel.isLoading : false
    readonly property bool hasError: calendarViewModel ? calendarViewModel.hasError : false
    readonly property var undoManager: calendarViewModel ? calendarViewModel.undoManager : null

    function toggleCalendar() {
        SidebarSettings.showCalendar = !SidebarSettings.showCalendar
    }

    function startDividerDrag() {
        dragStartRatio = SidebarSettings.splitRatio
    }

    function dragDivider(translation) {
        SidebarSettings.splitRatio = SidebarPaneLayout.ratioAfterDrag(dragStartRatio, translation,
                                                                      pane.splitPaneHeight)
    }

    function addEvent() {
        eventEditingMode = { mode: "create", start: SidebarPaneLayout.proposedEventStart() }
    }

    function editEvent(event) {
        eventEditingMode = { mode: "edit", event: event }
    }

    function sync() {
        if (calendarViewModel)
            calendarViewModel.startSyncToAllCalendars()
    }

    function saveEditedEvent(event) {
        if (!calendarViewModel)
            return
        if (eventEditingMode && eventEditingMode.mode === "edit")
            calendarViewModel.updateEvent(event, true)
        else
            calendarViewModel.addEvent(event)
        closeEditor()
    }

    function deleteEditedEvent(event) {
        if (calendarViewModel)
            calendarViewModel.deleteEvent(event.id)
        closeEditor()
    }

    function closeEditor() {
        eventEditingMode = null
    }

    objectName: "calendarSidebarPane"
    // The controls' colours of the main window: the pane lives in a window of its own.
    palette.window: Theme.toolbarBackground
    palette.windowText: Theme.primaryText
    palette.base: Theme.secondaryBackground
    palette.text: Theme.primaryText
    palette.button: Theme.groupedBackground
    palette.buttonText: Theme.primaryText
    palette.highlight: Theme.brand
    palette.highlightedText: "#FFFFFF"
    palette.light: Theme.groupedBackground
    palette.mid: Theme.secondaryBackground
    palette.dark: Theme.background

    // A switch of the switch bar: Return flips it like Space and a click.
    component BarSwitch: Switch {
        scale: 0.75
        Keys.onReturnPressed: { toggle(); toggled() }
        Keys.onEnterPressed: { toggle(); toggled() }
        FocusRing { }
    }

    IdealWeekViewModel { id: paneIdealWeek }
    QtObject {
        id: paneSelection

        property string selectedTaskListId: ""
    }
    EventPopoverManager { id: panePopovers }
    Component { id: ownListsComponent; TaskListsViewModel { } }

    // The two selections follow each other: a list picked in the task lists becomes the list
    // (and colour) of new task blocks, and the other way round.
    Connections {
        target: paneSelection
        function onSelectedTaskListIdChanged() {
            const id = paneSelection.selectedTaskListId
            if (id === "")
                return
            const list = pane.listsViewModel.taskListById(id)
            if (!list.isValid)
                return
            paneIdealWeek.selectedColor = list.color
            paneIdealWeek.selectedTaskListId = id
        }
    }
    Connections {
        target: paneIdealWeek
        function onSelectedTaskListIdChanged() {
            if (paneSelection.selectedTaskListId !== paneIdealWeek.selectedTaskListId)
                paneSelection.selectedTaskListId = paneIdealWeek.selectedTaskListId
        }
    }

    // Today's events are the day pane's to ask for: its models tell the view model the day
    // they show while the pane is there.
    onShowCalendarChanged: {
        if (showCalendar && calendarViewModel)
            calendarViewModel.startLoadScheduledTasks()
    }

    Component.onCompleted: {
        if (!taskStore)
            ownLists = ownListsComponent.createObject(pane)
        paneIdealWeek.loadTaskListInfo()
        // The store's lists are loaded by the program; a pane on its own reads them here.
        if (ownLists)
            ownLists.startLoadTaskLists()
        if (calendarViewModel)
            calendarViewModel.startLoadScheduledTasks()
    }

    GlassBackground {
        anchors.fill: parent
        color: Theme.background
        fillOpacity: 0.85
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        // Behind the editor sheet nothing takes the keyboard or the pointer.
        enabled: !editorSheet.visible

        // --- header ------------------------------------------------------------------------
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: "Today"
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: Theme.primaryText
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "todayDate"
                    text: SidebarPaneLayout.todayText()
                    font.pixelSize: 13
                    color: Theme.secondaryText
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.border }
        }

        // --- switches ----------------------------------------------------------------------
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 16

            RowLayout {
                spacing: 4
                Item {
                    objectName: "calendarChevronButton"
                    implicitWidth: chevronRow.implicitWidth
                    implicitHeight: chevronRow.implicitHeight
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "Calendar"
                    Keys.onReturnPressed: pane.toggleCalendar()
                    Keys.onEnterPressed: pane.toggleCalendar()
                    Keys.onSpacePressed: pane.toggleCalendar()
                    FocusRing { }
                    Row {
                        id: chevronRow
                        spacing: 4
                        SymbolImage {
                            anchors.verticalCenter: parent.verticalCenter
                            name: pane.showCalendar ? "chevron.down" : "chevron.right"
                            size: 10
                            color: Theme.secondaryText
                        }
                        Label {
                            text: "Calendar"
                            font.pixelSize: 11
                            color: Theme.secondaryText
                        }
                    }
                    TapHandler { onTapped: pane.toggleCalendar() }
                }
                BarSwitch {
                    objectName: "calendarSwitch"
                    checked: pane.showCalendar
                    onToggled: SidebarSettings.showCalendar = checked
                }
            }
            Rectangle { implicitWidth: 1; implicitHeight: 16; color: Theme.border }
            RowLayout {
                spacing: 4
                BarSwitch {
                    id: taskListsSwitch
                    objectName: "taskListsSwitch"
                    checked: pane.showTaskLists
                    onToggled: pane.showTaskLists = checked
                }
                // The switch's label flips it too.
                Label {
                    objectName: "taskListsLabel"
                    text: "Task Lists"
                    font.pixelSize: 11
                    color: Theme.secondaryText
                    TapHandler { onTapped: { taskListsSwitch.toggle(); taskListsSwitch.toggled() } }
                }
            }
            Item { Layout.fillWidth: true }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.border }

        // --- body --------------------------------------------------------------------------
        Item {
            id: body

            Layout.fillWidth: true
            Layout.fillHeight: true
            // Its size comes from the column alone, never from what it holds: the split is
            // worked out from this height.
            Layout.preferredHeight: 0
            implicitHeight: 0
            clip: true

            ColumnLayout {
                id: split

                objectName: "splitStack"
                visible: pane.showTaskLists
                anchors { fill: parent; leftMargin: 12; rightMargin: 12; topMargin: 8; bottomMargin: 0 }
                spacing: 0

                SidebarContainer {
                    objectName: "calendarContainer"
                    visible: pane.showCalendar
                    Layout.fillWidth: true
                    Layout.preferredHeight: SidebarPaneLayout.calendarHeight(pane.splitPaneHeight, pane.splitRatio)
                    Layout.minimumHeight: 0
                    content: pane.showTaskLists && pane.showCalendar ? dayPane : null
                }
                ResizableDivider {
                    id: divider

                    objectName: "resizableDivider"
                    visible: pane.showCalendar
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    Layout.preferredHeight: 20
                    onDragStarted: pane.startDividerDrag()
                    onDragged: (translation) => pane.dragDivider(translation)
                }
                SidebarContainer {
                    objectName: "taskListsContainer"
                    Layout.fillWidth: true
                    Layout.preferredHeight: SidebarPaneLayout.taskListsHeight(
                                                pane.splitPaneHeight, pane.splitRatio, pane.showCalendar)
                    Layout.minimumHeight: 0
                    content: pane.showTaskLists ? taskListsPane : null
                }
                Item { Layout.fillHeight: true }
            }

            SidebarContainer {
                objectName: "calendarOnlyContainer"
                visible: !pane.showTaskLists && pane.showCalendar
                anchors { fill: parent; leftMargin: 12; rightMargin: 12; topMargin: 8; bottomMargin: 8 }
                content: !pane.showTaskLists && pane.showCalendar ? dayPane : null
            }

            Label {
                objectName: "emptyHint"
                visible: !pane.showTaskLists && !pane.showCalendar
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Enable Calendar or Task Lists to see content"
                font.pixelSize: 13
                color: Theme.secondaryText
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.border }

        // --- bottom bar --------------------------------------------------------------------
        Rectangle {
            objectName: "bottomBar"
            Layout.fillWidth: true
            implicitHeight: 50
            color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                           Theme.secondaryBackground.b, 0.3)

            RowLayout {
                anchors { fill: parent; leftMargin: 12; rightMargin: 12; topMargin: 8; bottomMargin: 8 }
                spacing: 12

                Column {
                    objectName: "syncStatus"
                    spacing: 2
                    BusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: pane.isLoading
                        running: pane.isLoading
                        width: 14
                        height: 14
                    }
                    SymbolImage {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: !pane.isLoading
                        name: pane.hasError ? "exclamationmark.triangle" : "checkmark.circle"
                        size: 14
                        color: pane.hasError ? Theme.warning : Theme.success
                    }
                    Label {
                        objectName: "syncStatusText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: SidebarPaneLayout.syncStatusText(pane.isLoading, pane.hasError)
                        font.pixelSize: 9
                        color: Theme.secondaryText
                    }
                }
                Item { Layout.fillWidth: true }
                SidebarBarButton {
                    objectName: "syncButton"
                    symbol: "icloud.and.arrow.up"
                    text: "Sync"
                    enabled: !pane.isLoading
                    onClicked: pane.sync()
                }
                SidebarBarButton {
                    objectName: "addEventButton"
                    symbol: "plus.circle.fill"
                    text: "Add Event"
                    onClicked: pane.addEvent()
                }
            }
        }
    }

    Component {
        id: dayPane

        Loader {
            objectName: "dayPaneHost"
            sourceComponent: pane.calendarViewModel ? dayView : dayHost
        }
    }

    Component {
        id: dayView

        CalendarDayView {
            objectName: "sidebarDayView"
            viewModel: pane.calendarViewModel
            date: new Date()
            taskListsViewModel: pane.listsViewModel
            idealWeekViewModel: paneIdealWeek
            popoverManager: panePopovers
            timeBlockSyncEnabled: true
            onEventTapped: (event) => pane.editEvent(event)
            // Deleted with the one-slot toast; the toast and Edit > Undo share the record.
            onEventDeleted: (event) => pane.calendarViewModel.deleteEventWithUndo(event.id)
            onEventUpdated: (event) => pane.calendarViewModel.updateEvent(event, true)
        }
    }

    Component {
        id: dayHost

        SidebarDayHost { }
    }

    Component {
        id: taskListsPane

        SidebarTaskListsPane {
            viewModel: pane.listsViewModel
            selection: paneSelection
            idealWeekViewModel: paneIdealWeek
        }
    }

    // The event editor sheet: "Add Event" opens it to create, a double click on an event to edit.
    // It lies over the dimmed pane; the editor takes the sheet's size, the sidebar's width less
    // a margin and at most the editor's own, and the pane's colours. A click beside it cancels.
    Item {
        id: editorSheet

        objectName: "eventEditorSheet"
        anchors.fill: parent
        z: 10
        visible: pane.showingEventEditor && pane.calendarViewModel !== null

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.45)
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onClicked: pane.closeEditor()
        }

        Loader {
            objectName: "eventEditorHost"
            anchors.centerIn: parent
            width: Math.min(pane.width - 16, 400)
            height: Math.min(pane.height - 40, 480)
            active: editorSheet.visible
            focus: true
            sourceComponent: EventEditingView {
                viewModel: pane.calendarViewModel
                // An event only to edit; without one the editor creates.
                Binding on event {
                    when: pane.eventEditingMode !== null && pane.eventEditingMode.mode === "edit"
                    value: pane.eventEditingMode ? pane.eventEditingMode.event : undefined
                }
                createStart: pane.eventEditingMode && pane.eventEditingMode.start
                             ? pane.eventEditingMode.start : new Date()
                onEventSaved: (event) => pane.saveEditedEvent(event)
                onEventDeleted: (event) => pane.deleteEditedEvent(event)
                onCancelled: pane.closeEditor()
            }
        }
    }

    SidebarUndoToast {
        objectName: "sidebarUndoToast"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 70 }
        width: Math.min(parent.width - 24, 340)
        shown: pane.undoManager !== null && pane.undoManager.canUndo
               && pane.undoManager.undoMessage !== ""
        message: pane.undoManager ? pane.undoManager.undoMessage : ""
        onUndoRequested: pane.calendarViewModel.undoPendingDeletion()
        onDismissRequested: pane.undoManager.clearUndo()
    }
}
