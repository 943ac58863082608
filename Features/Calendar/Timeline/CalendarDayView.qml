import QtQuick
import QtQuick.Controls
import Tovrela

// One day: an optional date header, the all-day bar and a scrolling 24-hour area with hour
// labels and lines, the day's events, the task block being dragged out and the current-time
// line. Its host gives it its calendar view model, its task lists and ideal week, its popover
// manager and, through the configuration, its scale; a drag on empty hours creates a task
// block while a list colour is chosen.
Item {
    id: dayView

    required property CalendarViewModel viewModel
    property date date: new Date()
    property CalendarDayConfiguration configuration: CalendarDayConfiguration {}
    property TaskListsViewModel taskListsViewModel
    property IdealWeekViewModel idealWeekViewModel
    property EventPopoverManager popoverManager
    property bool timeBlockSyncEnabled: true
    readonly property real hourHeight: configuration.hourHeight
    readonly property alias flickable: scroller
    readonly property alias taskCreationManager: taskCreationManager
    readonly property alias eventGrid: eventGrid

    signal eventCreated(calendarEventGadget event)
    signal eventTapped(calendarEventGadget event)
    signal eventDeleted(calendarEventGadget event)
    signal eventUpdated(calendarEventGadget event)

    TaskListEventCreationManager { id: taskCreationManager }
    TaskBlockSelection {
        id: selection

        idealWeekViewModel: dayView.idealWeekViewModel
        taskListsViewModel: dayView.taskListsViewModel
    }

    // The day's events are the event grid's and the all-day bar's to ask for: their models tell
    // the view model the day they show.
    function loadData() {
        if (taskListsViewModel)
            taskListsViewModel.startLoadTaskLists()
        viewModel.startLoadScheduledTasks()
        if (idealWeekViewModel)
            idealWeekViewModel.loadTaskListInfo()
    }

    Component.onCompleted: loadData()

    Column {
        id: top

        width: parent.width

        Item {
            visible: dayView.configuration.showHeader
            width: parent.width
            height: visible ? 56 : 0

            Column {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    text: Qt.formatDate(dayView.date, "dddd")
                    font.pixelSize: 12
                    color: Theme.secondaryText
                }
                Text {
                    text: Qt.formatDate(dayView.date, "d")
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                    color: TimelineMath.isToday(dayView.date) ? Theme.accent : Theme.primaryText
                }
            }
            Text {
                anchors.centerIn: parent
                text: dayView.date.toLocaleDateString(Qt.locale(), Locale.ShortFormat)
                font.pixelSize: 13
                color: Theme.secondaryText
            }
        }
        Rectangle {
            visible: dayView.configuration.showHeader
            width: parent.width; height: 1
            color: TimelineMath.fade(Theme.secondaryText, 0.2)
        }
        CalendarAllDayBar {
            id: allDayBar

            visible: dayView.configuration.showAllDayEvents
            width: parent.width
            height: visible ? implicitHeight : 0
            dates: [dayView.date]
            viewModel: dayView.viewModel
            hourLabelWidth: dayView.configuration.hourLabelWidth
            maxVisibleRows: dayView.configuration.maxAllDayRows
            onEventTapped: event => dayView.eventTapped(event)
        }
        Rectangle {
            visible: dayView.configuration.showAllDayEvents
            width: parent.width; height: 1
            color: TimelineMath.fade(Theme.secondaryText, 0.2)
        }
    }

    Flickable {
        id: scroller

        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        contentWidth: width
        contentHeight: 24 * dayView.hourHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        NumberAnimation {
            id: initialScroll

            target: scroller
            property: "contentY"
            duration: 500
            easing.type: Easing.InOutQuad
        }

        // Once, when the view first has a height: a pane made before it is laid out would
        // otherwise centre the hour in no height at all.
        property bool initiallyScrolled: false

        function scrollToCurrentTime() {
            if (initiallyScrolled || height <= 0)
                return
            initiallyScrolled = true
            initialScroll.to = TimelineMath.dayTimelineInitialOffset(dayView.date, currentTime.now,
                dayView.hourHeight, height,
                dayView.configuration.showHourLabels)
            initialScroll.restart()
        }

        Component.onCompleted: Qt.callLater(scrollToCurrentTime)
        onHeightChanged: Qt.callLater(scrollToCurrentTime)

        Item {
            width: scroller.width
            height: 24 * dayView.hourHeight

            // 1: drag-to-create of task blocks, under everything else.
            MouseArea {
                objectName: "dayDragLayer"
                visible: dayView.configuration.enableDragToCreate
                anchors.fill: parent
                preventStealing: true

                property real pressY: 0

                function change(mouse) {
                    if (!dayView.timeBlockSyncEnabled || !selection.hasColor)
                        return
                    if (taskCreationManager.isCreating) {
                        taskCreationManager.updateCreating(
                            TimelineMath.dayTimelineTime(dayView.date, mouse.y, dayView.hourHeight))
                    } else {
                        taskCreationManager.startCreating(
                            TimelineMath.dayTimelineTime(dayView.date, pressY, dayView.hourHeight),
                            selection.taskListId, selection.color, selection.listName)
                    }
                }

                onPressed: mouse => { pressY = mouse.y; change(mouse) }
                onPositionChanged: mouse => change(mouse)
                onReleased: {
                    const block = taskCreationManager.finish()
                    if (block.isValid)
                        dayView.viewModel.createTaskBlockEvent(block, block.taskListId)
                }
                onCanceled: taskCreationManager.finish()
            }

            // 2: hour labels and lines.
            CalendarTimeGrid {
                width: parent.width
                showHourLabels: dayView.configuration.showHourLabels
                showGridLines: dayView.configuration.showGridLines
                hourLabelWidth: dayView.configuration.hourLabelWidth
                gridLineOpacity: dayView.configuration.gridLineOpacity
                includeScrollAnchors: true
                use24HourFormat: dayView.configuration.use24HourFormat
                hourHeight: dayView.hourHeight
            }

            // 3: the day's timed events.
            CalendarEventGrid {
                id: eventGrid

                anchors.fill: parent
                date: dayView.date
                viewModel: dayView.viewModel
                hourLabelWidth: dayView.configuration.hourLabelWidth
                hourHeight: dayView.hourHeight
                taskListsViewModel: dayView.taskListsViewModel
                showTasks: true
                popoverManager: dayView.popoverManager
                onEventMoved: (id, start) => dayView.viewModel.moveEvent(id, start)
                onEventResized: (id, start, end) => dayView.viewModel.resizeEvent(id, start, end)
                onEventTapped: event => dayView.eventTapped(event)
                onEventDeleted: event => dayView.eventDeleted(event)
                onEventUpdated: event => dayView.eventUpdated(event)
            }

            // 4: the task block being dragged out.
            Rectangle {
                id: taskBlockPreview

                readonly property point span: TimelineMath.spanInDay(taskCreationManager.previewStart,
                    taskCreationManager.previewEnd, dayView.date, dayView.hourHeight)
                readonly property color previewColor: TimelineMath.hexColor(
                    taskCreationManager.previewColor !== "" ? taskCreationManager.previewColor
                                                            : Theme.defaultCategoryColorHex)

                objectName: "taskBlockPreview"
                visible: taskCreationManager.hasPreview
                x: dayView.configuration.hourLabelWidth + 4
                y: span.x
                width: parent.width - dayView.configuration.hourLabelWidth - 8
                height: span.y
                radius: 4
                color: TimelineMath.fade(previewColor, 0.3)
                border.width: 2
                border.color: previewColor
            }

            // 5: the current-time line.
            CalendarCurrentTimeIndicator {
                id: currentTime

                objectName: "dayCurrentTime"
                visible: dayView.configuration.showCurrentTimeIndicator
                         && TimelineMath.isSameDay(dayView.date, now)
                width: parent.width
                z: 10
                displayDate: dayView.date
                hourHeight: dayView.hourHeight
                horizontalOffset: 0
                indicatorColor: "red"
                showTimeLabel: dayView.configuration.showTimeLabel
            }
        }
    }
}
