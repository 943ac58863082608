import QtQuick
import QtQuick.Controls
import Tovrela

// Presents the property editor for a row: each opening builds a new editor from the task as
// the row holds it at that moment. `saved` carries the edited task when "Done" is pressed.
Popup {
    id: popover

    required property var task
    required property var taskList
    // The list's live model, when the caller has it: the editor then follows it while open.
    property TaskListDetailViewModel viewModel: null

    signal saved(var task)

    padding: 0
    // Keeps the panel inside the window when the row is near an edge.
    margins: 8
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        // No blur or drop-shadow effect in Qt Quick 6.4: a soft dark plate below the panel.
        x: 0
        y: 8
        width: popover.width
        height: popover.height
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.2)
    }

    contentItem: Loader {
        id: loader

        objectName: "editorLoader"
        active: popover.visible
        sourceComponent: TaskPropertyEditorView {
            task: popover.task
            taskList: popover.taskList
            viewModel: popover.viewModel
            onSaved: edited => popover.saved(edited)
            onDismissRequested: popover.close()
        }
    }
}
