import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// A select value of a table row: the current option with its colour dot, and a menu of the
// definition's options.
Item {
    id: cell

    required property var cellModel
    readonly property var label: cellModel.selectLabel

    implicitHeight: 28

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12

        Rectangle {
            visible: cell.label.matched && cell.label.hasColor
            width: 8
            height: 8
            radius: 4
            color: visible ? cell.label.color : "transparent"
        }
        Text {
            objectName: "selectLabel"
            text: cell.label.matched ? cell.label.value : "-"
            color: cell.label.matched ? Theme.primaryText : Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.6)
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: menu.open()
    }

    Popup {
        id: menu

        objectName: "selectMenu"
        // Kept inside the window, whatever the row's place on screen.
        margins: 8
        y: cell.height
        width: Math.max(cell.width, 160)
        padding: 4
        background: Rectangle {
            color: Theme.groupedBackground
            radius: 8
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }

        Column {
            width: parent.width

            Repeater {
                model: cell.cellModel.selectOptions
                delegate: Rectangle {
                    id: item

                    required property var modelData
                    objectName: "selectOption_" + modelData.value
                    width: parent.width
                    height: 28
                    radius: 4
                    color: itemArea.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent"

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8

                        Rectangle {
                            visible: item.modelData.hasColor
                            width: 8
                            height: 8
                            radius: 4
                            color: visible ? item.modelData.color : "transparent"
                        }
                        Text {
                            text: item.modelData.value
                            color: Theme.primaryText
                            Layout.fillWidth: true
                        }
                        SymbolImage {
                            visible: item.modelData.checked
                            name: "checkmark"
                            size: 14
                            color: Theme.accent
                        }
                    }
                    MouseArea {
                        id: itemArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            // Choosing rebuilds these items, so close the menu first.
                            const value = item.modelData.value
                            menu.close()
                            cell.cellModel.selectValue = value
                        }
                    }
                }
            }
        }
    }
}
