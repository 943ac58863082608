import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The calendar screen's week mode: the day header row, the all-day strip and the scrolling
// grid of day columns, with the task-list colour panel on the left and the sign-in, panel
// and sync commands. Moves, resizes, popover saves and task edits go to the calendar view
// model; creation, editing and deletion requests go to the host.
Item {
    id: page

    // Set by the host, also after creation.
    property CalendarViewModel viewModel: null
    property EventPopoverManager popoverManager: ownPopoverManager
    property GoogleAuthManager authManager
    // The page's own task lists and ideal week unless the host hands it others.
    property TaskListsViewModel taskListsViewModel: ownTaskLists
    property IdealWeekViewModel idealWeekViewModel: ownIdealWeek
    property bool showColorPicker: true
    readonly property alias weekGrid: weekGrid

    signal eventCreated(calendarEventGadget event)
    signal eventTapped(calendarEventGadget event)
    signal eventDeleted(calendarEventGadget event)

    TaskListsViewModel { id: ownTaskLists }
    EventPopoverManager { id: ownPopoverManager }
    IdealWeekViewModel { id: ownIdealWeek }
    TaskBlockSelection {
        id: selection

        idealWeekViewModel: page.idealWeekViewModel
        taskListsViewModel: page.taskListsViewModel
    }

    // Each time the page comes on screen with its view model. Its events need no load from
    // here: the day models ask the view model for the days they show.
    property bool loaded: false
    function loadOnAppearance() {
        if (loaded || !viewModel)
            return
        loaded = true
        idealWeekViewModel.loadTaskListInfo()
        taskListsViewModel.startLoadTaskLists()
        viewModel.startLoadScheduledTasks()
    }
    Component.onCompleted: loadOnAppearance()
    onViewModelChanged: loadOnAppearance()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The page's commands.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 8

            Item { Layout.fillWidth: true }
            component CommandButton: Button {
                id: command

                property string symbol

                palette.buttonText: Theme.primaryText
                contentItem: Row {
                    spacing: 4
                    SymbolImage {
                        anchors.verticalCenter: parent.verticalCenter
                        name: command.symbol
                        color: Theme.primaryText
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: command.text
                        color: Theme.primaryText
                        font: command.font
                    }
                }
                ToolTip.visible: hovered
            }

            CommandButton {
                objectName: "signInButton"
                visible: page.authManager !== null && !page.authManager.signedIn
                text: "Sign in with Google"
                symbol: "g.circle.fill"
                ToolTip.text: "Sign in with Google to sync calendars"
                onClicked: page.authManager.signIn(page.Window.window)
            }
            CommandButton {
                objectName: "panelToggle"
                text: "Task Lists"
                symbol: page.showColorPicker ? "sidebar.left" : "square.grid.3x3"
                ToolTip.text: page.showColorPicker ? "Hide Task Lists" : "Show Task Lists"
                onClicked: page.showColorPicker = !page.showColorPicker
            }
            CommandButton {
                objectName: "syncCommand"
                text: "Sync"
                symbol: "arrow.clockwise"
                ToolTip.text: "Sync with Google Calendar"
                onClicked: page.viewModel.startFullSync()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // The colour panel: a list's colour chosen here makes drags create its task blocks.
            Rectangle {
                visible: page.showColorPicker
                Layout.preferredWidth: 180
                Layout.fillHeight: true
                color: TimelineMath.fade(Theme.secondaryBackground, 0.5)

                // Made when the panel shows: a page opened with it hidden has no use for it.
                Loader {
                    objectName: "colorPanel"
                    anchors.fill: parent
                    active: page.showColorPicker
                    sourceComponent: IdealWeekColorPicker {
                        viewModel: page.idealWeekViewModel
                    }
                }
            }
            Rectangle {
                visible: page.showColorPicker
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: TimelineMath.fade(Theme.secondaryText, 0.2)
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                // The header and the strip share the grid's day columns.
                WeekDayHeaderView {
                    objectName: "weekDayHeader"
                    Layout.fillWidth: true
                    trailingInset: weekGrid.width - weekGrid.availableWidth
                    days: page.viewModel ? page.viewModel.daysInWeek : []
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: TimelineMath.fade(Theme.secondaryText, 0.2) }
                AllDayEventsView {
                    Layout.fillWidth: true
                    trailingInset: weekGrid.width - weekGrid.availableWidth
                    Layout.preferredHeight: implicitHeight
                    days: page.viewModel ? page.viewModel.daysInWeek : []
                    viewModel: page.viewModel
                    rowHeight: 22
                    eventCornerRadius: 4
                    onEventTapped: event => page.eventTapped(event)
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: TimelineMath.fade(Theme.secondaryText, 0.2) }
                WeekGridView {
                    id: weekGrid

                    objectName: "weekGridView"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    days: page.viewModel ? page.viewModel.daysInWeek : []
                    includeCurrentTimeIndicator: true
                    taskListCreationEnabled: page.showColorPicker && selection.hasColor
                    selectedTaskListId: selection.taskListId
                    selectedColor: selection.color
                    selectedListName: selection.listName
                    onEventCreated: event => page.eventCreated(event)
                    onTaskBlockCreated: (event, listId) => page.viewModel.createTaskBlockEvent(event, listId)
                    dayContent: DayColumnView {
                        viewModel: page.viewModel
                        taskListsViewModel: page.taskListsViewModel
                        popoverManager: page.popoverManager
                        onEventMoved: (id, start) => page.viewModel.moveEvent(id, start)
                        onEventResized: (id, start, end) => page.viewModel.resizeEvent(id, start, end)
                        onEventTapped: event => page.eventTapped(event)
                        onEventDeleted: event => page.eventDeleted(event)
                        onEventUpdated: event => page.viewModel.updateEvent(event, true)
                    }
                }
            }
        }
    }
}
