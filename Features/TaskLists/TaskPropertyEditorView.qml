import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The property editor panel: a row per property of the list (except "Important") and the
// description, all edited on a private copy of the task. "Done" hands the copy out through
// `saved`; closing the panel any other way drops it. The panel stores nothing itself.
Rectangle {
    id: view

    required property var task
    required property var taskList
    readonly property alias editor: editorModel

    signal saved(var task)
    signal dismissRequested

    implicitWidth: 400
    implicitHeight: 400
    radius: 16
    color: Theme.secondaryBackground
    clip: true

    TaskPropertyEditorModel {
        id: editorModel

        taskList: view.taskList
    }

    // Seeded once: later changes of the caller's task do not reach an open editor.
    Component.onCompleted: editorModel.task = view.task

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
                text: view.task ? view.task.title : ""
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
            model: editorModel.rows
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: Column {
                id: entry

                required property var modelData
                width: body.width

                TaskPropertyRow {
                    width: entry.width
                    rowData: entry.modelData
                    editor: editorModel
                }
                Rectangle {
                    visible: entry.modelData.showsDivider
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
