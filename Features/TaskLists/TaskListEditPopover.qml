import QtQuick
import QtQuick.Controls
import Tovrela

// The form that edits a list's name, description, icon and colour. It writes nothing itself:
// Save hands the four texts to the presenter, which stores them and closes the popover.
Item {
    id: form

    // The stored form of the list being edited.
    property var taskList: ({})
    property var availableColors: []
    property string editedName: ""
    property string editedDescription: ""
    property string editedIcon: ""
    property string editedColor: ""
    readonly property var availableIcons: [
        "checklist", "folder", "person.2", "briefcase", "cart", "building.2", "graduationcap",
        "heart", "star", "flag", "bookmark", "calendar", "clock", "bell", "envelope", "phone"
    ]

    signal saveRequested(string name, string description, string icon, string color)
    signal cancelRequested()

    // Runs each time the form comes on screen: every value from the list as it is now.
    function fill() {
        editedName = taskList.name || ""
        editedDescription = taskList.description || ""
        editedIcon = taskList.icon || "checklist"
        editedColor = taskList.color || ""
    }

    implicitWidth: 400
    implicitHeight: 500

    Column {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 20

        Text {
            topPadding: 12
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Edit Task List"
            color: Theme.primaryText
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }

        Column {
            width: parent.width
            spacing: 12

            Column {
                width: parent.width
                spacing: 4
                Text { text: "Name"; color: Theme.secondaryText; font.pixelSize: 11 }
                TextField {
                    objectName: "listNameField"
                    width: parent.width
                    placeholderText: "List Name"
                    text: form.editedName
                    onTextEdited: form.editedName = text
                }
            }

            Column {
                width: parent.width
                spacing: 4
                Text { text: "Description"; color: Theme.secondaryText; font.pixelSize: 11 }
                TextField {
                    objectName: "listDescriptionField"
                    width: parent.width
                    placeholderText: "Description (optional)"
                    text: form.editedDescription
                    onTextEdited: form.editedDescription = text
                }
            }

            Column {
                width: parent.width
                spacing: 8
                Text { text: "Icon"; color: Theme.secondaryText; font.pixelSize: 11 }
                Grid {
                    anchors.horizontalCenter: parent.horizontalCenter
                    columns: 8
                    rowSpacing: 8
                    columnSpacing: 8

                    Repeater {
                        model: form.availableIcons

                        delegate: Rectangle {
                            required property string modelData
                            readonly property bool selected: form.editedIcon === modelData

                            objectName: "icon_" + modelData
                            width: 32
                            height: 32
                            radius: 6
                            color: selected ? Qt.rgba(Theme.accent.r, Theme.accent.g,
                                                      Theme.accent.b, 0.15)
                                            : Theme.groupedBackground
                            border.width: 1
                            border.color: selected ? Theme.accent : Theme.border

                            SymbolImage {
                                anchors.centerIn: parent
                                name: parent.modelData
                                size: 16
                                color: parent.selected ? Theme.accent : Theme.secondaryText
                            }

                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: form.editedIcon = parent.modelData
                            }
                        }
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 8
                Text { text: "Color"; color: Theme.secondaryText; font.pixelSize: 11 }
                Grid {
                    anchors.horizontalCenter: parent.horizontalCenter
                    columns: 6
                    rowSpacing: 8
                    columnSpacing: 16

                    Repeater {
                        model: Theme.categoryColorHexes

                        delegate: Rectangle {
                            required property string modelData

                            objectName: "color_" + modelData
                            width: 28
                            height: 28
                            radius: 14
                            color: TaskBoardRules.colorFromHexText(modelData)
                            border.width: 2
                            border.color: form.editedColor === modelData ? Theme.primaryText
                                                                          : "transparent"

                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: form.editedColor = parent.modelData
                            }
                        }
                    }
                }
                Text {
                    visible: form.availableColors.length > 0
                    text: form.availableColors.length + " colors available"
                    color: Theme.secondaryText
                    font.pixelSize: 10
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.border }

        Item {
            width: parent.width
            height: 36

            Button {
                objectName: "cancelButton"
                anchors.left: parent.left
                text: "Cancel"
                flat: true
                onClicked: form.cancelRequested()
            }

            Button {
                objectName: "saveButton"
                anchors.right: parent.right
                text: "Save"
                highlighted: true
                enabled: form.editedName.length > 0
                onClicked: form.saveRequested(form.editedName, form.editedDescription,
                                              form.editedIcon, form.editedColor)
            }
        }
    }
}
