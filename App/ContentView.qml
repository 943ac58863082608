import QtQuick
import Tovrela

// The main window's content: the icon rail and the detail pane, which starts with a welcome
// placeholder and shows the screen the rail opens.
Item {
    id: contentView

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

    readonly property var screens: ({
        calendar: { title: "Calendar", symbol: "calendar",
                    message: "The calendar is not part of this version yet." },
        account: { title: "Account", symbol: "person.circle",
                   message: "The account screen is not part of this version yet." }
    })

    function toggleSidebar() {
        sidebarVisible = !sidebarVisible
    }

    SidebarView {
        id: sidebar

        objectName: "sidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: contentView.sidebarWidth
        visible: contentView.sidebarVisible
    }

    Item {
        id: detail

        objectName: "detail"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.left: contentView.sidebarVisible ? sidebar.right : parent.left

        // No behind-window blur here: a translucent fill of the theme background.
        Rectangle {
            anchors.fill: parent
            color: ShellStyle.background
            opacity: 0.85
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(1, 1, 1, 0.03)
        }

        Column {
            objectName: "welcome"
            anchors.centerIn: parent
            visible: contentView.currentScreen === ""
            spacing: 8

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                padding: 16
                text: "Welcome to Tovrela"
                color: ShellStyle.primaryText
                font.pixelSize: ShellStyle.largeTitleSize
            }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Select an item from the sidebar"
                color: ShellStyle.secondaryText
                font.pixelSize: ShellStyle.bodySize
            }
        }

        // The Task Lists screen is built when first opened and kept, with its lists loaded.
        Loader {
            objectName: "taskListsScreen"
            anchors.fill: parent
            active: contentView.taskListsOpened
            visible: contentView.currentScreen === "tasklists"
            sourceComponent: TaskListsView {}
        }

        PlaceholderScreen {
            objectName: "screen"
            anchors.fill: parent
            visible: contentView.currentScreen !== "" && contentView.currentScreen !== "tasklists"
            title: visible ? contentView.screens[contentView.currentScreen].title : ""
            symbol: visible ? contentView.screens[contentView.currentScreen].symbol : ""
            message: visible ? contentView.screens[contentView.currentScreen].message : ""
        }
    }
}
