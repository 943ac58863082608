import QtQuick
import QtQuick.Controls
import Tovrela

ApplicationWindow {
    id: window

    // The composition root; without one (a view test) the main content is shown at once.
    property AppViewModels appViewModels: null
    // Undo and Redo follow the app-wide history.
    property MenuCommands menuCommands: MenuCommands {
        canUndo: AppUndoManager.canUndo
        canRedo: AppUndoManager.canRedo
        undoMessage: AppUndoManager.undoMessage
        redoMessage: AppUndoManager.redoMessage
        onUndoRequested: AppUndoManager.startUndo()
        onRedoRequested: AppUndoManager.startRedo()
        // Ctrl+Z takes a calendar deletion's pending toast back first.
        calendarUndoManager: window.appViewModels ? window.appViewModels.calendarViewModel.undoManager
                                                  : null
        onEdgeToggleSettingsRequested: EdgeToggleManager.showSettings()
    }
    readonly property bool isLoading: appViewModels ? appViewModels.isLoading : false

    signal quitRequested()

    title: "Tovrela"
    width: 1200
    height: 800
    visible: true
    color: Theme.toolbarBackground
    // The loading screen keeps the window at least 400 by 600; the main content sets no limit.
    minimumWidth: isLoading ? 400 : 0
    minimumHeight: isLoading ? 600 : 0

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

    menuBar: AppMenuBar {
        commands: window.menuCommands
        onToggleSidebarRequested: {
            if (content.item && content.item.toggleSidebar)
                content.item.toggleSidebar()
        }
        onQuitRequested: window.requestQuit()
    }

    // Failed saves and files that could not be read, above whatever the window shows.
    header: StorageStatusBanner {
        objectName: "storageBanner"
        status: StorageStatus
    }

    // Quitting while a change could not be saved asks first: the change lives only in memory.
    function requestQuit() {
        if (StorageStatus.hasUnsavedChanges && !StorageStatus.retryNow())
            unsavedQuitDialog.open()
        else
            window.quitRequested()
    }

    Dialog {
        id: unsavedQuitDialog

        objectName: "unsavedQuitDialog"
        anchors.centerIn: parent
        width: 440
        modal: true
        title: "Some changes are not saved"

        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: StorageStatus.messages.join("\n")
                  + "\n\nIf you quit now, these changes are lost."
        }

        footer: DialogButtonBox {
            Button {
                text: "Try Again"
                DialogButtonBox.buttonRole: DialogButtonBox.ApplyRole
            }
            Button {
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "quitAnyway"
                text: "Quit Anyway"
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
            }
            onApplied: {
                if (StorageStatus.retryNow()) {
                    unsavedQuitDialog.close()
                    window.quitRequested()
                }
            }
            onClicked: button => {
                if (button.DialogButtonBox.buttonRole === DialogButtonBox.DestructiveRole) {
                    unsavedQuitDialog.close()
                    window.quitRequested()
                }
            }
        }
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
            progress: window.appViewModels ? window.appViewModels.loadingProgress : 0.0
            message: window.appViewModels ? window.appViewModels.loadingMessage : ""
        }
    }

    Component {
        id: contentComponent

        ContentView {
            appViewModels: window.appViewModels
            auth: window.appViewModels ? window.appViewModels.auth : null
        }
    }
}
