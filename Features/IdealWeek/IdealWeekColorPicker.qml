import QtQuick
import QtQuick.Controls
import Tovrela

// The week page's colour panel: the palette colours no list uses yet ("New Task List") and the
// lists with their colours. A click makes that colour the one new task blocks take (a second
// click clears it); the list follows from the colour, so a free colour chooses no list.
Item {
    id: picker

    required property IdealWeekViewModel viewModel

    implicitWidth: 180

    component ColorButton: AbstractButton {
        id: button

        required property string color
        required property string label
        readonly property bool isSelected: picker.viewModel.selectedColor === color

        objectName: "colorButton:" + color
        width: parent ? parent.width : 160
        height: 36
        focusPolicy: Qt.StrongFocus
        Accessible.name: label
        // A second click on the chosen colour clears the choice: drags make events again.
        onClicked: picker.viewModel.selectedColor = isSelected ? "" : color

        background: Rectangle {
            radius: 6
            color: button.isSelected ? Qt.alpha(Theme.accent, 0.2) : "transparent"
            border.width: button.visualFocus ? 1 : 0
            border.color: Theme.accent
        }

        contentItem: Row {
            leftPadding: 8
            rightPadding: 8
            spacing: 12

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                radius: 12
                color: button.color
                border.width: 2
                border.color: button.isSelected ? Theme.primaryText : "transparent"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: button.width - 24 - 12 - 16
                text: button.label
                font.pixelSize: 13
                elide: Text.ElideRight
                color: button.isSelected ? Theme.primaryText : Theme.secondaryText
            }
        }
    }

    component Section: Column {
        required property string title
        property alias model: buttons.model
        property alias delegate: buttons.delegate

        width: parent ? parent.width : 180
        spacing: 12

        Text {
            x: 8
            text: parent.title
            font.pixelSize: 11
            color: Theme.secondaryText
        }
        Column {
            x: 12
            width: parent.width - 24
            spacing: 8

            Repeater {
                id: buttons
            }
        }
    }

    Column {
        anchors.fill: parent

        Text {
            padding: 8
            text: "Task Lists"
            font.pixelSize: 15
            font.bold: true
            color: Theme.primaryText
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.border
        }
        ScrollView {
            width: parent.width
            height: parent.height - y
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            Column {
                width: picker.width
                topPadding: 8
                bottomPadding: 8
                spacing: 20

                Section {
                    objectName: "availableColorsSection"
                    title: "Available Colors"
                    visible: picker.viewModel.availableColors.length > 0
                    model: picker.viewModel.availableColors
                    delegate: ColorButton {
                        required property string modelData
                        color: modelData
                        label: "New Task List"
                    }
                }
                Section {
                    objectName: "existingTaskListsSection"
                    title: "Existing Task Lists"
                    visible: picker.viewModel.existingTaskListColors.length > 0
                    model: picker.viewModel.existingTaskListColors
                    delegate: ColorButton {
                        required property var modelData
                        color: modelData.color
                        label: modelData.name
                    }
                }
            }
        }
    }
}
