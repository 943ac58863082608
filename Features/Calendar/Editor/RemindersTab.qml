import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The popover's Reminders tab: the event's own reminders, each a method and the minutes before
// the start. The rows live in the editor's draft, which writes them into the event on Save.
ScrollView {
    id: tab

    required property EventEditorDraft draft

    contentWidth: availableWidth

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
                Accessible.name: "Add reminder"
                enabled: tab.draft.reminders.count < tab.draft.reminders.maximumCount
                opacity: enabled ? 1 : 0.4
                contentItem: SymbolImage { name: "plus.circle"; size: 16; color: Theme.accent }
                onClicked: tab.draft.reminders.add()
            }
        }
        Repeater {
            model: tab.draft.reminders

            RowLayout {
                id: row

                required property int index
                required property string method
                required property int minutes

                objectName: "reminderRow" + index

                ComboBox {
                    objectName: "reminderMethod"
                    Layout.preferredWidth: 130
                    model: [{value: "popup", text: "Notification"}, {value: "email", text: "Email"}]
                    textRole: "text"
                    valueRole: "value"
                    // The row's own method from the start, not only once the list is opened.
                    currentIndex: row.method === "email" ? 1 : 0
                    onActivated: tab.draft.reminders.setMethod(row.index, currentValue)
                }
                SpinBox {
                    objectName: "reminderMinutes"
                    from: -100000
                    to: 100000
                    editable: true
                    value: row.minutes
                    onValueModified: tab.draft.reminders.setMinutes(row.index, value)
                }
                Text { text: "min before"; color: Theme.secondaryText }
                Item { Layout.fillWidth: true }
                AbstractButton {
                    objectName: "removeReminder"
                    Accessible.name: "Remove reminder"
                    contentItem: SymbolImage { name: "minus.circle"; size: 16; color: "red" }
                    onClicked: tab.draft.reminders.remove(row.index)
                }
            }
        }
        Text {
            objectName: "reminderLimit"
            visible: tab.draft.reminders.count >= tab.draft.reminders.maximumCount
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "An event can have at most " + tab.draft.reminders.maximumCount
                + " reminders: Google Calendar refuses more."
            color: Theme.secondaryText
        }
        Text {
            objectName: "noReminders"
            visible: tab.draft.reminders.count === 0
            Layout.topMargin: 20
            Layout.bottomMargin: 20
            text: "No reminders set"
            color: Theme.secondaryText
        }
    }
}
