import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// One property of the editor: icon, name and type on the left, the editor of its type on the
// right. `rowModel` is the property model's row: every value is read from its roles and every
// edit written back to them.
Item {
    id: row

    required property var rowModel
    readonly property string editorKind: rowModel.editor

    implicitHeight: content.implicitHeight + 16
    objectName: "propertyRow_" + rowModel.name

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 16

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true

            RowLayout {
                SymbolImage {
                    name: row.rowModel.icon
                    size: 14
                    color: Theme.secondaryText
                    Layout.preferredWidth: 20
                }
                Text {
                    text: row.rowModel.name
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    color: Theme.primaryText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            Text {
                text: row.rowModel.typeName
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
        }

        Loader {
            id: editorLoader

            objectName: "editorLoader"
            Layout.minimumWidth: 150
            Layout.preferredWidth: Math.max(150, item ? item.implicitWidth : 0)
            sourceComponent: {
                switch (row.editorKind) {
                case "text": return textEditor
                case "number": return numberEditor
                case "hours": return hoursEditor
                case "date": return dateEditor
                case "select": return selectEditor
                case "checkbox": return checkboxEditor
                }
                return unsupportedEditor
            }
        }
    }

    Component {
        id: textEditor

        PropertyTextField {
            objectName: "textEditor"
            placeholderText: row.rowModel.placeholder
            text: row.rowModel.text
            onTextEdited: row.rowModel.text = text
        }
    }

    Component {
        id: numberEditor

        NumberField {
            objectName: "numberEditor"
            placeholderText: "Number"
        }
    }

    Component {
        id: hoursEditor

        RowLayout {
            objectName: "hoursEditor"

            Item { Layout.fillWidth: true }
            NumberField {
                objectName: "numberEditor"
                placeholderText: "Hours"
                Layout.preferredWidth: 80
            }
            Text {
                text: "hrs"
                font.pixelSize: Theme.captionSize
                color: Theme.secondaryText
            }
        }
    }

    // Shows the stored number in the user's locale and parses what was typed when the edit is
    // committed; text that is no number puts the stored value back.
    component NumberField: PropertyTextField {
        id: field

        // The stored number while the field is not being typed in.
        readonly property string stored: row.rowModel.numberText

        function load() {
            text = stored
        }

        Component.onCompleted: load()
        onStoredChanged: {
            if (!activeFocus)
                load()
        }
        onEditingFinished: {
            row.rowModel.numberText = text
            // A refused text shows the stored number again; an accepted one its own form.
            load()
        }
    }

    Component {
        id: dateEditor

        Rectangle {
            id: dateButton

            objectName: "dateEditor"
            activeFocusOnTab: true
            Keys.onReturnPressed: datePopup.open()
            Keys.onEnterPressed: datePopup.open()
            Keys.onSpacePressed: datePopup.open()
            implicitWidth: Math.max(150, dateLabel.implicitWidth + 40)
            implicitHeight: dateLabel.implicitHeight + 16
            radius: 6
            color: Theme.secondaryBackground
            border.color: Qt.rgba(1, 1, 1, 0.12)

            RowLayout {
                anchors.fill: parent
                anchors.margins: 8

                Text {
                    id: dateLabel

                    objectName: "dateLabel"
                    text: row.rowModel.dateDisplay
                    color: row.rowModel.hasDate ? Theme.primaryText : Theme.secondaryText
                    Layout.fillWidth: true
                }
                SymbolImage {
                    name: "calendar"
                    size: 14
                    color: Theme.secondaryText
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: datePopup.open()
            }
            FocusRing {}

            Popup {
                id: datePopup

                objectName: "datePopup"
                // Kept inside the window, whatever the row's place on screen.
                margins: 8
                focus: true
                y: dateButton.height + 4
                padding: 8
                onAboutToShow: datePicker.selectedDate = row.rowModel.pickerStart
                background: Rectangle {
                    color: Theme.groupedBackground
                    radius: 10
                    border.color: Qt.rgba(1, 1, 1, 0.12)
                }

                ColumnLayout {
                    DateTimePicker {
                        id: datePicker

                        objectName: "datePicker"
                        showsTime: row.rowModel.includesTime
                    }
                    RowLayout {
                        Layout.fillWidth: true

                        Button {
                            objectName: "clearDateButton"
                            text: "Clear"
                            flat: true
                            contentItem: Text {
                                text: "Clear"
                                color: Theme.primaryText
                            }
                            background: null
                            onClicked: {
                                row.rowModel.date = undefined
                                datePopup.close()
                            }
                        }
                        Item { Layout.fillWidth: true }
                        ProminentButton {
                            objectName: "setDateButton"
                            text: "Set"
                            onClicked: {
                                row.rowModel.date = datePicker.selectedDate
                                datePopup.close()
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: selectEditor

        Rectangle {
            id: selectButton

            readonly property var label: row.rowModel.selectLabel

            objectName: "selectEditor"
            activeFocusOnTab: true
            Keys.onReturnPressed: selectMenu.open()
            Keys.onEnterPressed: selectMenu.open()
            Keys.onSpacePressed: selectMenu.open()
            implicitWidth: Math.max(150, selectRow.implicitWidth + 16)
            implicitHeight: selectRow.implicitHeight + 16
            radius: 6
            color: Theme.secondaryBackground
            border.color: Qt.rgba(1, 1, 1, 0.12)

            RowLayout {
                id: selectRow

                anchors.fill: parent
                anchors.margins: 8

                Rectangle {
                    visible: selectButton.label.matched && selectButton.label.hasColor
                    width: 8
                    height: 8
                    radius: 4
                    color: visible ? selectButton.label.color : "transparent"
                }
                Text {
                    objectName: "selectLabel"
                    text: selectButton.label.matched ? selectButton.label.value : "Select..."
                    color: selectButton.label.matched ? Theme.primaryText : Theme.secondaryText
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                SymbolImage {
                    name: "chevron.down"
                    size: Theme.captionSize + 2
                    color: Theme.secondaryText
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: selectMenu.open()
            }
            FocusRing {}

            Popup {
                id: selectMenu

                objectName: "selectMenu"
                // Kept inside the window, whatever the row's place on screen.
                margins: 8
                // It takes the keys: Tab goes through the options, Return picks, Escape closes.
                focus: true
                y: selectButton.height + 4
                width: Math.max(selectButton.width, 180)
                padding: 4
                background: Rectangle {
                    color: Theme.groupedBackground
                    radius: 8
                    border.color: Qt.rgba(1, 1, 1, 0.12)
                }

                ColumnLayout {
                    width: parent.width
                    spacing: 0

                    MenuRow {
                        objectName: "selectClear"
                        label: "Clear"
                        onChosen: {
                            selectMenu.close()
                            row.rowModel.selectValue = undefined
                        }
                    }
                    Rectangle {
                        visible: row.rowModel.hasSelectOptions
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        color: Qt.rgba(1, 1, 1, 0.12)
                    }
                    Repeater {
                        model: row.rowModel.selectOptions
                        delegate: MenuRow {
                            required property var modelData
                            objectName: "selectOption_" + modelData.value
                            label: modelData.value
                            dotColor: modelData.hasColor ? modelData.color : ""
                            checked: modelData.checked
                            onChosen: {
                                // Choosing rebuilds these items, so close the menu first.
                                const value = modelData.value
                                selectMenu.close()
                                row.rowModel.selectValue = value
                            }
                        }
                    }
                }
            }
        }
    }

    component MenuRow: Rectangle {
        id: menuRow

        property string label
        property string dotColor
        property bool checked
        signal chosen

        Layout.fillWidth: true
        implicitHeight: 28
        radius: 4
        color: menuArea.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        activeFocusOnTab: true
        Keys.onReturnPressed: chosen()
        Keys.onEnterPressed: chosen()
        Keys.onSpacePressed: chosen()

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8

            Rectangle {
                visible: menuRow.dotColor !== ""
                width: 8
                height: 8
                radius: 4
                color: visible ? menuRow.dotColor : "transparent"
            }
            Text {
                text: menuRow.label
                color: Theme.primaryText
                Layout.fillWidth: true
            }
            SymbolImage {
                visible: menuRow.checked
                name: "checkmark"
                size: 14
                color: Theme.accent
            }
        }
        MouseArea {
            id: menuArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: menuRow.chosen()
        }
        FocusRing { spread: 0 }
    }

    Component {
        id: checkboxEditor

        Item {
            implicitWidth: 150
            implicitHeight: toggle.implicitHeight

            Switch {
                id: toggle

                objectName: "checkboxEditor"
                anchors.right: parent.right
                checked: row.rowModel.checked
                onToggled: row.rowModel.checked = checked
                indicator: Rectangle {
                    implicitWidth: 36
                    implicitHeight: 20
                    x: toggle.leftPadding
                    y: (toggle.height - height) / 2
                    radius: 10
                    color: toggle.checked ? Theme.accent : Qt.rgba(1, 1, 1, 0.2)

                    Rectangle {
                        x: toggle.checked ? parent.width - width - 2 : 2
                        y: 2
                        width: 16
                        height: 16
                        radius: 8
                        color: Theme.primaryText
                        Behavior on x { NumberAnimation { duration: 120 } }
                    }
                }
            }
        }
    }

    Component {
        id: unsupportedEditor

        Text {
            objectName: "unsupportedEditor"
            text: "Unsupported type"
            // The desktop's secondary label grey, not the theme's cream.
            color: Qt.rgba(235 / 255, 235 / 255, 245 / 255, 0.6)
            horizontalAlignment: Text.AlignRight
        }
    }
}
