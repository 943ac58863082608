import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The property editor panel: a row per property of the list (except "Important") and the
// description. Edits are held by the panel until "Done", which hands the task out through
// `saved`; closing the panel any other way drops them. Given the list's live view model, the
// values the user has not touched keep following it while the panel is open, and "Done" builds
// on the task as the list holds it then. The panel stores nothing itself.
Rectangle {
    id: view

    required property var task
    required property var taskList
    // The list's live model, when the caller has it.
    property TaskListDetailViewModel viewModel: null
    readonly property alias editor: editorModel

    signal saved(var task)
    signal dismissRequested

    implicitWidth: 400
    implicitHeight: 400
    radius: 16
    color: Theme.secondaryBackground
    clip: true

    TaskPropertyModel {
        id: editorModel

        draft: true
        includesImportant: false
    }

    // Seeded once from the caller's values; with a view model the rows follow the list.
    Component.onCompleted: {
        editorModel.taskList = view.taskList
        editorModel.task = view.task
        if (view.viewModel)
            editorModel.viewModel = view.viewModel
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12

            // Which task is being edited: several rows' editors look alike otherwise.
            Text {
                objectName: "editorTitle"
                Layout.fillWidth: true
                text: editorModel.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.primaryText
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            ProminentButton {
                objectName: "doneButton"
                text: "Done"
                onClicked: {
                    view.saved(editorModel.editedTask())
                    view.dismissRequested()
                }
            }
        }

        ListView {
            id: body

            objectName: "propertyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: editorModel
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: Column {
                id: entry

                required property var model
                width: body.width

                TaskPropertyRow {
                    width: entry.width
                    rowModel: entry.model
                }
                Rectangle {
                    visible: entry.model.showsDivider
                    width: entry.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.1)
                }
            }

            footer: Column {
                width: body.width

                Rectangle {
                    objectName: "descriptionDivider"
                    visible: editorModel.showsDescriptionDivider
                    width: parent.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.1)
                }
                TaskDescriptionSection {
                    width: parent.width
                    editor: editorModel
                }
            }
        }
    }
}
