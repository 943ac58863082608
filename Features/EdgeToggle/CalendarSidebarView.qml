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

    // The sidebar's own calendar model (isLoading, errorMessage, syncToAllCalendars); none
    // until the calendar screen's model can be made on its own.
    property var calendarViewModel: null
    // The day timeline placed in the upper container. Until the calendar's day view exists the
    // container shows its host: the hours of today.
    property Component dayViewComponent: null
    // The event editor the sheet shows for "Add Event" and for an edited event.
    property Component eventEditorComponent: null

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
    readonly property bool hasError: calendarViewModel
                                     ? (calendarViewModel.errorMessage !== undefined
                                        && calendarViewModel.errorMessage !== "")
                                     : false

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

    function sync() {
        if (calendarViewModel && calendarViewModel.syncToAllCalendars)
            calendarViewModel.syncToAllCalendars()
    }

    function closeEditor() {
        eventEditingMode = null
    }

    objectName: "calendarSidebarPane"

    TaskListsViewModel { id: paneTaskLists }
    IdealWeekViewModel { id: paneIdealWeek }

    // The two selections follow each other: a list picked in the task lists becomes the list
    // (and colour) of new task blocks, and the other way round.
    Connections {
        target: paneTaskLists
        function onSelectedTaskListIdChanged() {
            const id = paneTaskLists.selectedTaskListId
            if (id === "")
                return
            const list = paneTaskLists.taskListById(id)
            if (list.id === undefined)
                return
            paneIdealWeek.selectedColor = list.color
            paneIdealWeek.selectedTaskListId = id
        }
    }
    Connections {
        target: paneIdealWeek
        function onSelectedTaskListIdChanged() {
            if (paneTaskLists.selectedTaskListId !== paneIdealWeek.selectedTaskListId)
                paneTaskLists.selectedTaskListId = paneIdealWeek.selectedTaskListId
        }
    }

    Component.onCompleted: paneTaskLists.startLoadTaskLists()

    GlassBackground {
        anchors.fill: parent
        color: Theme.background
        fillOpacity: 0.85
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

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
                    TapHandler {
                        onTapped: SidebarSettings.showCalendar = !SidebarSettings.showCalendar
                    }
                }
                Switch {
                    objectName: "calendarSwitch"
                    scale: 0.75
                    checked: pane.showCalendar
                    onToggled: SidebarSettings.showCalendar = checked
                }
            }
            Rectangle { implicitWidth: 1; implicitHeight: 16; color: Theme.border }
            RowLayout {
                spacing: 4
                Switch {
                    objectName: "taskListsSwitch"
                    scale: 0.75
                    checked: pane.showTaskLists
                    onToggled: pane.showTaskLists = checked
                }
                Label {
                    text: "Task Lists"
                    font.pixelSize: 11
                    color: Theme.secondaryText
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
            sourceComponent: pane.dayViewComponent ? pane.dayViewComponent : dayHost
        }
    }

    Component {
        id: dayHost

        SidebarDayHost { }
    }

    Component {
        id: taskListsPane

        SidebarTaskListsPane {
            viewModel: paneTaskLists
            idealWeekViewModel: paneIdealWeek
        }
    }

    // The event editor sheet; it shows only once an editor can be hosted.
    Popup {
        id: editorSheet

        objectName: "eventEditorSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(pane.width - 24, 360)
        modal: true
        visible: pane.showingEventEditor && pane.eventEditorComponent !== null
        onClosed: pane.closeEditor()

        contentItem: Loader {
            sourceComponent: pane.eventEditorComponent
        }
    }
}
