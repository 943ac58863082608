import QtQuick
import QtQuick.Controls
import Tovrela

ApplicationWindow {
    id: window

    // Whatever drives start-up: an object with isLoading, loadingProgress and loadingMessage.
    // Without one the main content is shown at once.
    property QtObject startupState: null
    property MenuCommands menuCommands: MenuCommands {}
    readonly property bool isLoading: startupState ? startupState.isLoading : false

    signal quitRequested()

    title: "Tovrela"
    width: 1200
    height: 800
    visible: true
    color: ShellStyle.toolbarBackground
    // The loading screen keeps the window at least 400 by 600; the main content sets no limit.
    minimumWidth: isLoading ? 400 : 0
    minimumHeight: isLoading ? 600 : 0

    palette.window: ShellStyle.toolbarBackground
    palette.windowText: ShellStyle.primaryText
    palette.base: ShellStyle.secondaryBackground
    palette.text: ShellStyle.primaryText
    palette.button: ShellStyle.groupedBackground
    palette.buttonText: ShellStyle.primaryText
    palette.highlight: ShellStyle.brand
    palette.highlightedText: "#FFFFFF"
    palette.light: ShellStyle.groupedBackground
    palette.mid: ShellStyle.secondaryBackground
    palette.dark: ShellStyle.background

    menuBar: AppMenuBar {
        commands: window.menuCommands
        onToggleSidebarRequested: {
            if (content.item && content.item.toggleSidebar)
                content.item.toggleSidebar()
        }
        onQuitRequested: window.quitRequested()
    }

    Loader {
        id: content

        objectName: "content"
        anchors.fill: parent
        sourceComponent: window.isLoading ? loadingComponent : contentComponent
    }

    Component {
        id: loadingComponent

        LoadingView {
            progress: window.startupState ? window.startupState.loadingProgress : 0.0
            message: window.startupState ? window.startupState.loadingMessage : ""
        }
    }

    Component {
        id: contentComponent

        ContentView {}
    }
}
