import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The popover's Reminders tab. The list lives as long as the popover: no event field holds
// reminders, so saving does not keep them.
ScrollView {
    id: tab

    property var reminders: []
    property int serial: 0

    contentWidth: availableWidth

    function add() {
        reminders = reminders.concat([{id: ++serial, method: "popup", minutes: 10}])
    }

    function remove(id) {
        reminders = reminders.filter(r => r.id !== id)
    }

    function update(id, key, value) {
        reminders = reminders.map(r => {
            if (r.id !== id)
                return r
            const copy = Object.assign({}, r)
            copy[key] = value
            return copy
        })
    }

    ColumnLayout {
        x: 12
        width: tab.availableWidth - 24
        spacing: 12

        RowLayout {
            Layout.topMargin: 12
            Layout.fillWidth: true
            Text { text: "Notifications"; color: Theme.secondaryText }
            Item { Layout.fillWidth: true }
            AbstractButton {
                objectName: "addReminder"
                contentItem: SymbolImage { name: "plus.circle"; size: 16; color: Theme.accent }
                onClicked: tab.add()
            }
        }
        Repeater {
            model: tab.reminders

            RowLayout {
                id: row

                required property var modelData

                ComboBox {
                    Layout.preferredWidth: 130
                    model: [{value: "popup", text: "Notification"}, {value: "email", text: "Email"}]
                    textRole: "text"
                    valueRole: "value"
                    currentIndex: indexOfValue(row.modelData.method)
                    onActivated: tab.update(row.modelData.id, "method", currentValue)
                }
                SpinBox {
                    from: -100000
                    to: 100000
                    editable: true
                    value: row.modelData.minutes
                    onValueModified: tab.update(row.modelData.id, "minutes", value)
                }
                Text { text: "min before"; color: Theme.secondaryText }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    contentItem: SymbolImage { name: "minus.circle"; size: 16; color: "red" }
                    onClicked: tab.remove(row.modelData.id)
                }
            }
        }
        Text {
            visible: tab.reminders.length === 0
            Layout.topMargin: 20
            Layout.bottomMargin: 20
            text: "No reminders set"
            color: Theme.secondaryText
        }
    }
}
