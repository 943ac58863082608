import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The calendar screen's bar: the drawer button, previous/next and the title, "Today", the
// Month/Week switch, and one sync control that follows the data (syncing, events waiting for
// an upload or a last error, all synced). The title keeps the width of the widest month or
// week title, so "<" and ">" stay where they are while the user clicks through the months.
// Every button acts on Return as well as on Space.
Rectangle {
    id: toolbar

    property CalendarViewModel viewModel: null
    property bool isWeekView: true
    property bool drawerOpen: false

    signal drawerToggled()
    signal weekViewChosen(bool week)
    signal addEventRequested()

    readonly property bool busy: viewModel && (viewModel.isLoading || viewModel.isSyncing)
    readonly property bool needsSync: viewModel
        && (viewModel.pendingUploadCount > 0 || viewModel.hasError)
    // "syncing", "sync" or "synced": which of the three controls shows.
    readonly property string syncState: busy ? "syncing" : needsSync ? "sync" : "synced"

    implicitHeight: 48
    color: Theme.toolbarBackground

    // A button of the bar with the focus: Return clicks it as Space does.
    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        const item = toolbar.Window.activeFocusItem
        // Any button (AbstractButton) has toggle() and the clicked signal.
        if (item && typeof item.toggle === "function" && typeof item.clicked === "function"
                && item.enabled) {
            if (item.checkable)
                item.toggle()
            item.clicked()
            event.accepted = true
        }
    }

    TextMetrics {
        id: titleMetrics

        font: title.font
    }
    // The widest title of any month, formatted as the view model formats its titles.
    property real titleWidth: 0
    function measureTitles() {
        const locale = Qt.locale()
        let widest = 0
        for (let month = 0; month < 12; ++month) {
            const day = new Date(2028, month, 28)
            const week = day.toLocaleDateString(locale, "MMM d")
            for (const text of [day.toLocaleDateString(locale, "MMMM yyyy"),
                                "Week of " + week + "-" + week]) {
                titleMetrics.text = text
                widest = Math.max(widest, titleMetrics.advanceWidth, titleMetrics.width)
            }
        }
        titleWidth = Math.ceil(widest) + 4
    }
    Component.onCompleted: measureTitles()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        ToolButton {
            objectName: "drawerButton"
            ToolTip.visible: hovered
            ToolTip.text: "Show/Hide Calendars"
            Accessible.name: "Calendar Picker"
            contentItem: SymbolImage {
                name: toolbar.drawerOpen ? "calendar.badge.checkmark" : "calendar"
                color: Theme.primaryText
                size: 18
            }
            onClicked: toolbar.drawerToggled()
        }

        ToolButton {
            objectName: "previousButton"
            contentItem: SymbolImage { name: "chevron.left"; color: Theme.primaryText; size: 20 }
            onClicked: toolbar.isWeekView ? toolbar.viewModel.previousWeek()
                                          : toolbar.viewModel.previousMonth()
        }
        Text {
            id: title

            objectName: "calendarTitle"
            Layout.preferredWidth: toolbar.titleWidth
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: !toolbar.viewModel ? ""
                  : toolbar.isWeekView ? toolbar.viewModel.weekTitle
                                       : toolbar.viewModel.currentMonthYear
            color: Theme.primaryText
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        ToolButton {
            objectName: "nextButton"
            contentItem: SymbolImage { name: "chevron.right"; color: Theme.primaryText; size: 20 }
            onClicked: toolbar.isWeekView ? toolbar.viewModel.nextWeek()
                                          : toolbar.viewModel.nextMonth()
        }
        Button {
            objectName: "todayButton"
            text: "Today"
            flat: true
            palette.windowText: Theme.primaryText
            palette.buttonText: Theme.primaryText
            onClicked: toolbar.viewModel.goToToday()
        }

        Item { Layout.fillWidth: true }

        Row {
            objectName: "viewModePicker"
            Accessible.name: "View Mode"
            spacing: 0

            Button {
                objectName: "monthSegment"
                // The chosen segment is filled, the other one only outlined.
                background: Rectangle {
                    implicitWidth: 64
                    implicitHeight: 26
                    radius: 4
                    color: !toolbar.isWeekView ? Theme.accent : "transparent"
                    border.color: Theme.border
                }
                palette.buttonText: !toolbar.isWeekView ? "#142514" : Theme.primaryText
                palette.brightText: !toolbar.isWeekView ? "#142514" : Theme.primaryText
                palette.windowText: !toolbar.isWeekView ? "#142514" : Theme.primaryText
                text: "Month"
                checkable: true
                checked: !toolbar.isWeekView
                onClicked: toolbar.weekViewChosen(false)
            }
            Button {
                objectName: "weekSegment"
                // The chosen segment is filled, the other one only outlined.
                background: Rectangle {
                    implicitWidth: 64
                    implicitHeight: 26
                    radius: 4
                    color: toolbar.isWeekView ? Theme.accent : "transparent"
                    border.color: Theme.border
                }
                palette.buttonText: toolbar.isWeekView ? "#142514" : Theme.primaryText
                palette.brightText: toolbar.isWeekView ? "#142514" : Theme.primaryText
                palette.windowText: toolbar.isWeekView ? "#142514" : Theme.primaryText
                text: "Week"
                checkable: true
                checked: toolbar.isWeekView
                onClicked: toolbar.weekViewChosen(true)
            }
        }

        Item { Layout.fillWidth: true }

        // Syncing: a small spinner and its text.
        Rectangle {
            objectName: "syncingCapsule"
            visible: toolbar.syncState === "syncing"
            implicitWidth: syncingRow.implicitWidth + 16
            implicitHeight: syncingRow.implicitHeight + 8
            radius: 6
            color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                           Theme.secondaryBackground.b, 0.3)
            Row {
                id: syncingRow
                anchors.centerIn: parent
                spacing: 6
                BusyIndicator { running: parent.visible; width: 16; height: 16 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Syncing..."
                    color: Theme.secondaryText
                    font.pixelSize: Theme.captionSize + 1
                }
            }
        }

        // Something waits for Google, or the last load or sync failed.
        Button {
            objectName: "syncButton"
            visible: toolbar.syncState === "sync"
            // One sync at a time: a second one would upload the same events again.
            enabled: toolbar.viewModel && !toolbar.viewModel.isSyncing
            opacity: enabled ? 1.0 : 0.5
            background: Rectangle {
                implicitHeight: 30
                radius: 5
                color: parent.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent
            }
            ToolTip.visible: hovered
            ToolTip.text: toolbar.viewModel && toolbar.viewModel.hasError
                          ? toolbar.viewModel.errorMessage : "Sync events to Google Calendar"
            contentItem: Row {
                spacing: 6
                SymbolImage {
                    anchors.verticalCenter: parent.verticalCenter
                    name: toolbar.viewModel && toolbar.viewModel.hasError
                          ? "exclamationmark.arrow.circlepath" : "arrow.triangle.2.circlepath"
                    color: toolbar.viewModel && toolbar.viewModel.hasError ? "#7A3B00" : "#142514"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Sync to Google"
                    color: "#142514"
                    font.pixelSize: Theme.bodySize
                }
                Text {
                    objectName: "syncCount"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: toolbar.viewModel && toolbar.viewModel.pendingUploadCount > 0
                    text: toolbar.viewModel ? "(" + toolbar.viewModel.pendingUploadCount + ")" : ""
                    color: "#142514"
                    font.pixelSize: Theme.captionSize + 1
                }
            }
            onClicked: toolbar.viewModel.startSyncToAllCalendars()
        }

        // Nothing waits.
        Rectangle {
            objectName: "syncedCapsule"
            visible: toolbar.syncState === "synced"
            implicitWidth: syncedRow.implicitWidth + 16
            implicitHeight: syncedRow.implicitHeight + 8
            radius: 6
            color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                           Theme.secondaryBackground.b, 0.3)
            Row {
                id: syncedRow
                anchors.centerIn: parent
                spacing: 4
                SymbolImage { name: "checkmark.circle.fill"; color: Theme.success }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Synced"
                    color: Theme.secondaryText
                    font.pixelSize: Theme.captionSize + 1
                }
            }
        }

        ToolButton {
            objectName: "addEventButton"
            ToolTip.visible: hovered
            ToolTip.text: "Add Event"
            Accessible.name: "Add Event"
            contentItem: SymbolImage { name: "plus"; color: Theme.primaryText; size: 18 }
            onClicked: toolbar.addEventRequested()
        }
    }
}
