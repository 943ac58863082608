import QtQuick
import Tovrela

// The main window's content: the icon rail and the detail pane, which starts with a welcome
// placeholder and shows the screen the rail opens. When it appears it restores the saved Google
// session.
Item {
    id: contentView

    // Handed down by the window; the screens read them.
    property GoogleAuthManager auth: null
    property AppViewModels appViewModels: null

    property int sidebarWidth: 80
    property bool sidebarVisible: true
    // The key of the screen the rail opened; empty for the welcome placeholder.
    readonly property string currentScreen: sidebar.selectedItem
    // Set once the Task Lists screen was first opened; it stays built afterwards.
    property bool taskListsOpened: false

    onCurrentScreenChanged: {
        if (currentScreen === "tasklists")
            taskListsOpened = true
    }

    // Screens this version does not have yet stand as placeholders; so does the calendar of a
    // content view shown without the composition root, which owns the calendar's state.
    readonly property var placeholders: ({
        calendar: { title: "Calendar", symbol: "calendar",
                    message: "The calendar needs the application's calendar state." }
    })

    function placeholderText(field) {
        const entry = placeholders[currentScreen]
        return entry ? entry[field] : ""
    }

    // The screen the rail opened takes the keyboard, as a page opened from a sidebar does, so
    // its keys (the calendar's arrows) work without a click on it first. Later, once a screen
    // built by the choice is in place.
    function focusShownScreen() {
        const shown = currentScreen === "tasklists" ? taskListsScreen.item : screen.item
        if (shown)
            shown.forceActiveFocus()
    }

    function toggleSidebar() {
        sidebarVisible = !sidebarVisible
    }

    Component.onCompleted: {
        if (auth)
            auth.restore()
    }

    SidebarView {
        id: sidebar

        objectName: "sidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: contentView.sidebarWidth
        visible: contentView.sidebarVisible
        onItemChosen: Qt.callLater(contentView.focusShownScreen)
    }

    Item {
        id: detail

        objectName: "detail"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.left: contentView.sidebarVisible ? sidebar.right : parent.left

        GlassBackground {
            objectName: "welcome"
            anchors.fill: parent
            visible: contentView.currentScreen === ""
            color: Theme.background
            fillOpacity: 0.85

            Column {
                anchors.centerIn: parent
                spacing: 8

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    padding: 16
                    text: "Welcome to Tovrela"
                    color: Theme.primaryText
                    font.pixelSize: Theme.largeTitleSize
                }

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Select an item from the sidebar"
                    color: Theme.secondaryText
                    font.pixelSize: Theme.bodySize
                }
            }
        }

        // The Task Lists screen is built when first opened and kept, with its lists loaded.
        Loader {
            id: taskListsScreen

            objectName: "taskListsScreen"
            anchors.fill: parent
            active: contentView.taskListsOpened
            visible: contentView.currentScreen === "tasklists"
            // The composition root's lists view model is the one the preload loaded.
            sourceComponent: contentView.appViewModels ? sharedTaskListsScreen : ownTaskListsScreen
        }

        Loader {
            id: screen

            objectName: "screen"
            anchors.fill: parent
            active: contentView.currentScreen !== "" && contentView.currentScreen !== "tasklists"
            visible: active
            sourceComponent: contentView.currentScreen === "account" ? accountScreen
                           : contentView.currentScreen === "calendar" && contentView.appViewModels
                             ? calendarScreen : placeholderScreen
        }
    }

    Component {
        id: sharedTaskListsScreen

        TaskListsView {
            viewModel: contentView.appViewModels.taskListsViewModel
            idealWeekViewModel: contentView.appViewModels.idealWeekViewModel
        }
    }

    // A content view shown without the composition root (tests, previews) owns its lists.
    Component {
        id: ownTaskListsScreen

        TaskListsView {}
    }

    Component {
        id: accountScreen

        AccountView {
            viewModel: AccountViewModel {
                authManager: contentView.auth
            }
        }
    }

    Component {
        id: calendarScreen

        CalendarView {
            viewModel: contentView.appViewModels.calendarViewModel
            auth: contentView.auth
            weekPageComponent: WeekCalendarView { authManager: contentView.auth }
            eventEditorComponent: EventEditingView {
                viewModel: contentView.appViewModels.calendarViewModel
            }
        }
    }

    Component {
        id: placeholderScreen

        GlassBackground {
            color: Theme.background
            fillOpacity: 0.85

            PlaceholderScreen {
                objectName: "placeholder"
                anchors.fill: parent
                title: contentView.placeholderText("title")
                symbol: contentView.placeholderText("symbol")
                message: contentView.placeholderText("message")
            }
        }
    }
}
