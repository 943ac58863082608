import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The calendar page of the main window: the offline banner while no Google account is signed
// in, the toolbar, and the month grid or the week page, with the calendar drawer, the undo
// toast of deletions and the event editor over them. Everything it shows comes from its
// calendar view model; it keeps only what is on screen (week or month, drawer open, editor).
//
// The week page and the event editor are hosted here: set weekPageComponent to a component
// whose root has a `viewModel` property and the signals eventCreated(event), eventTapped(event)
// and eventDeleted(event); set eventEditorComponent to one whose root has `mode` ("create" or
// "edit"), `event` and the signals saved(event), deleted(event) and cancelled(), every event a
// calendarEventGadget. Until they are set the screen opens on the month grid and the toolbar's
// "+" adds a "New Event" at the next full hour.
FocusScope {
    id: screen

    property CalendarViewModel viewModel: null
    property GoogleAuthManager auth: null
    property Component weekPageComponent: null
    property Component eventEditorComponent: null

    property bool isWeekView: weekPageComponent !== null
    property bool showCalendarDrawer: false
    // What the editor edits: {mode: "create" | "edit", event: a CalendarEventGadget}; null
    // while it is closed.
    property var eventEditingMode: null
    readonly property bool showingEventEditor: eventEditingMode !== null
    readonly property CalendarUndoManager undoManager: viewModel ? viewModel.undoManager : null
    readonly property bool signedIn: auth ? auth.signedIn : false

    focus: true

    function previous() {
        if (isWeekView) viewModel.previousWeek(); else viewModel.previousMonth()
    }
    function next() {
        if (isWeekView) viewModel.nextWeek(); else viewModel.nextMonth()
    }

    // An open editor owns the event and mode it was opened with: a click, a drag or Ctrl+N
    // elsewhere opens nothing over it, so Save writes what the editor shows.
    function openEditor(mode, event) {
        if (showingEventEditor)
            return
        eventEditingMode = { mode: mode, event: event }
    }
    function handleEventCreated(event) {
        openEditor("create", event)
    }
    function handleEventTapped(event) {
        openEditor("edit", event)
    }
    // Deletes at once; the toast offers the undo once the deletion went through.
    function handleEventDeletion(event) {
        viewModel.deleteEventWithUndo(event.id)
    }
    function handleDayTapped(date) {
        openEditor("create", viewModel.newEvent(date, new Date(date.getTime() + 3600000)))
    }
    function addEventAtNextHour() {
        if (showingEventEditor)
            return
        const start = new Date(viewModel.today.getTime() + 3600000)
        start.setMinutes(0, 0, 0)
        const event = viewModel.newEvent(start, new Date(start.getTime() + 3600000))
        if (eventEditorComponent)
            openEditor("create", event)
        else
            viewModel.addEvent(event)
    }
    function closeEditor() {
        eventEditingMode = null
    }

    // Nothing is loaded from here: the month grid's cells and the week page's day models tell
    // the view model the days they show, and it loads them, whoever moved the date.

    function toggleDrawer() {
        showCalendarDrawer = !showCalendarDrawer
    }

    Shortcut {
        sequence: "Ctrl+Shift+C"
        enabled: screen.visible
        onActivated: screen.toggleDrawer()
    }
    Shortcut {
        sequence: "Ctrl+N"
        enabled: screen.visible && screen.viewModel !== null
        onActivated: screen.addEventAtNextHour()
    }

    Keys.onPressed: (event) => {
        if (!viewModel)
            return
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier))
            return
        if (event.key === Qt.Key_Escape) {
            if (!showCalendarDrawer)
                return
            showCalendarDrawer = false
            event.accepted = true
            return
        }
        switch (event.key) {
        case Qt.Key_Left: previous(); break
        case Qt.Key_Right: next(); break
        case Qt.Key_PageUp: viewModel.previousMonth(); break
        case Qt.Key_PageDown: viewModel.nextMonth(); break
        case Qt.Key_T:
        case Qt.Key_Home: viewModel.goToToday(); break
        default: return
        }
        event.accepted = true
    }

    GlassBackground {
        anchors.fill: parent
        color: Theme.background
        fillOpacity: 0.85
    }

    ColumnLayout {
        id: mainColumn

        anchors.fill: parent
        spacing: 0

        OfflineBanner {
            id: banner

            objectName: "offlineBanner"
            Layout.fillWidth: true
            visible: screen.viewModel ? screen.viewModel.isOfflineMode : false
            signedIn: screen.signedIn
            pendingCount: screen.viewModel ? screen.viewModel.pendingUploadCount : 0
            onSyncRequested: screen.viewModel.startSyncToAllCalendars()
        }

        Rectangle {
            objectName: "migrationProgress"
            readonly property bool migrating: screen.viewModel && screen.viewModel.migrationService
                                              && screen.viewModel.migrationService.isMigrating
            Layout.fillWidth: true
            visible: migrating
            implicitHeight: visible ? 36 : 0
            color: Qt.rgba(Theme.secondaryBackground.r, Theme.secondaryBackground.g,
                           Theme.secondaryBackground.b, 0.5)
            // Its spinner and bar are made while a migration runs, not for every page that
            // never sees one.
            Loader {
                anchors.fill: parent
                anchors.margins: 8
                active: parent.migrating
                sourceComponent: RowLayout {
                    BusyIndicator { running: parent.visible; Layout.preferredWidth: 16; Layout.preferredHeight: 16 }
                    Text {
                        Layout.fillWidth: true
                        text: screen.viewModel && screen.viewModel.migrationService
                              ? screen.viewModel.migrationService.migrationStatusDescription : ""
                        color: Theme.primaryText
                        font.pixelSize: Theme.captionSize + 1
                    }
                    Text {
                        objectName: "migrationPercentage"
                        readonly property real progress: screen.viewModel && screen.viewModel.migrationService
                                                         ? screen.viewModel.migrationService.migrationProgress : 0
                        visible: progress > 0
                        // Whole percent, cut toward zero; the nudge keeps 29 of 100 from reading 28.
                        text: Math.trunc(progress * 100 + 1e-9) + "%"
                        color: Theme.secondaryText
                        font.pixelSize: Theme.captionSize + 1
                    }
                    ProgressBar {
                        value: screen.viewModel && screen.viewModel.migrationService
                               ? screen.viewModel.migrationService.migrationProgress : 0
                    }
                }
            }
        }

        CalendarToolbar {
            id: toolbar

            objectName: "calendarToolbar"
            Layout.fillWidth: true
            viewModel: screen.viewModel
            isWeekView: screen.isWeekView
            drawerOpen: screen.showCalendarDrawer
            onDrawerToggled: screen.toggleDrawer()
            onWeekViewChosen: (week) => screen.isWeekView = week
            onAddEventRequested: screen.addEventAtNextHour()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Made while the month is shown: hidden behind the week page its 42 cells would
            // follow every change of the events for nobody.
            Loader {
                id: monthGridHost

                anchors.fill: parent
                anchors.margins: 8
                active: !screen.isWeekView
                visible: active
                sourceComponent: CalendarDayGrid {
                    objectName: "monthGrid"
                    viewModel: screen.viewModel
                    onDayTapped: (date) => { if (screen.eventEditorComponent) screen.handleDayTapped(date) }
                    onEventTapped: (event) => screen.handleEventTapped(event)
                    onEventDeleted: (event) => screen.handleEventDeletion(event)
                }
            }

            // The week page's place.
            Loader {
                id: weekPageHost

                objectName: "weekPageHost"
                anchors.fill: parent
                active: screen.isWeekView
                visible: active
                sourceComponent: screen.weekPageComponent ? screen.weekPageComponent
                                                          : weekPagePlaceholder
                onLoaded: {
                    if (item && item.hasOwnProperty("viewModel"))
                        item.viewModel = Qt.binding(() => screen.viewModel)
                }
                Connections {
                    target: weekPageHost.item
                    ignoreUnknownSignals: true
                    function onEventCreated(event) { screen.handleEventCreated(event) }
                    function onEventTapped(event) { screen.handleEventTapped(event) }
                    function onEventDeleted(event) { screen.handleEventDeletion(event) }
                }
            }
        }
    }

    Component {
        id: weekPagePlaceholder

        PlaceholderScreen {
            title: screen.viewModel ? screen.viewModel.weekTitle : ""
            symbol: "calendar"
            message: "The week page is not part of this version yet."
        }
    }

    // Clicks beside the open drawer close it.
    MouseArea {
        objectName: "outsideTapArea"
        anchors.fill: parent
        anchors.leftMargin: drawer.panelWidth
        visible: screen.showCalendarDrawer
        onPressed: screen.showCalendarDrawer = false
    }

    CalendarDrawer {
        id: drawer

        objectName: "calendarDrawer"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.topMargin: banner.visible ? banner.height : 0
        z: 1
        viewModel: screen.viewModel
        isVisible: screen.showCalendarDrawer
        onCloseRequested: screen.showCalendarDrawer = false
    }

    // The editor's place.
    Loader {
        id: eventEditorHost

        objectName: "eventEditorHost"
        anchors.centerIn: parent
        z: 2
        active: screen.showingEventEditor && screen.eventEditorComponent !== null
        sourceComponent: screen.eventEditorComponent
        // The mode the editor was opened with; its save goes by this one.
        property string openedMode: ""
        onLoaded: {
            openedMode = screen.eventEditingMode.mode
            if (item.hasOwnProperty("mode"))
                item.mode = openedMode
            if (item.hasOwnProperty("event"))
                item.event = screen.eventEditingMode.event
        }
        Connections {
            target: eventEditorHost.item
            ignoreUnknownSignals: true
            function onSaved(event) {
                if (eventEditorHost.openedMode === "edit")
                    screen.viewModel.updateEvent(event, true)
                else
                    screen.viewModel.addEvent(event)
                screen.closeEditor()
            }
            function onDeleted(event) {
                screen.viewModel.deleteEvent(event.id)
                screen.closeEditor()
            }
            function onCancelled() { screen.closeEditor() }
        }
    }

    UndoNotificationView {
        id: toast

        objectName: "undoToast"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: shown ? 20 : -height
        z: 3
        readonly property bool shown: screen.undoManager !== null && screen.undoManager.canUndo
                                      && screen.undoManager.undoMessage !== ""
        visible: opacity > 0
        opacity: shown ? 1 : 0
        message: screen.undoManager ? screen.undoManager.undoMessage : ""
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        onUndoClicked: screen.viewModel.undoPendingDeletion()
        onDismissClicked: screen.undoManager.clearUndo()
    }
}
