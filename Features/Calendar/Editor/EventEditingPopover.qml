import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The tabbed editor of one event: Details, Repeat and Reminders. It edits its own copy and
// hands a whole event to its host on Save, or the unedited event on a confirmed Delete. An
// existing rule opens in the Repeat controls (or as Custom with its text) and is saved as it
// was unless the Repeat tab was changed.
Rectangle {
    id: popover

    required property calendarEventGadget event
    property CalendarViewModel viewModel
    property string activeTab: "details"
    readonly property alias draft: draft

    signal saved(calendarEventGadget event)
    signal deleteRequested(calendarEventGadget event)
    signal closeRequested()

    implicitWidth: 400
    implicitHeight: 420
    width: 400
    height: 420
    radius: 12
    color: Theme.groupedBackground
    focus: true

    Keys.onEscapePressed: closeRequested()

    EventEditorDraft { id: draft }
    Component.onCompleted: draft.loadEvent(event, viewModel)

    function save() {
        const result = draft.savePopover()
        if (result.isValid)
            saved(result)
    }

    Shortcut { sequence: "Ctrl+Return"; enabled: draft.canSave; onActivated: popover.save() }
    Shortcut { sequence: "Ctrl+Escape"; onActivated: popover.closeRequested() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Text {
                text: "Edit Event"
                font.pixelSize: 15
                font.weight: Font.Medium
                color: Theme.primaryText
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                contentItem: SymbolImage { name: "xmark.circle.fill"; size: 16; color: Theme.secondaryText }
                onClicked: popover.closeRequested()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: TimelineMath.fade(Theme.secondaryText, 0.2) }

        TabBar {
            id: tabs

            objectName: "popoverTabs"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            currentIndex: ["details", "recurrence", "reminders"].indexOf(popover.activeTab)
            onCurrentIndexChanged: popover.activeTab = ["details", "recurrence", "reminders"][currentIndex]
            TabButton { text: "Details" }
            TabButton { text: "Repeat" }
            TabButton { text: "Reminders" }
        }

        // All three tabs live for the whole popover; only the active one shows.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumHeight: 320
            clip: true

            ScrollView {
                anchors.fill: parent
                visible: popover.activeTab === "details"
                contentWidth: availableWidth

                ColumnLayout {
                    width: parent.width - 24
                    x: 12
                    spacing: 12

                    Text { text: "Title"; color: Theme.secondaryText; font.pixelSize: 13; Layout.topMargin: 12 }
                    TextField {
                        objectName: "popoverTitle"
                        Component.onCompleted: forceActiveFocus()
                        Layout.fillWidth: true
                        placeholderText: "Event title"
                        text: draft.title
                        onTextEdited: draft.title = text
                    }
                    Text { text: "Calendar"; color: Theme.secondaryText; font.pixelSize: 13 }
                    ComboBox {
                        objectName: "calendarPicker"
                        Layout.fillWidth: true
                        model: draft.calendarChoices
                        textRole: "name"
                        valueRole: "id"
                        currentIndex: indexOfValue(draft.selectedCalendarId)
                        displayText: currentIndex < 0 ? "" : currentText
                        onActivated: draft.selectedCalendarId = currentValue
                    }
                    Text { text: "Color"; color: Theme.secondaryText; font.pixelSize: 13 }
                    Row {
                        spacing: 8
                        Repeater {
                            model: Theme.categoryColorHexes

                            Rectangle {
                                required property string modelData

                                width: 24; height: 24; radius: 12
                                color: TimelineMath.hexColor(modelData)
                                border.width: 2
                                border.color: draft.selectedColor === modelData ? Theme.accent : "transparent"
                                TapHandler { onTapped: draft.selectedColor = parent.modelData }
                            }
                        }
                    }
                    Switch {
                        palette.windowText: Theme.primaryText
                        palette.text: Theme.primaryText
                        objectName: "popoverAllDay"
                        text: "All-day"
                        checked: draft.isAllDay
                        onToggled: draft.isAllDay = checked
                    }
                    EventDateField {
                        label: draft.isAllDay ? "Start date" : "Start"
                        value: draft.startDate
                        showsTime: !draft.isAllDay
                        onPicked: date => draft.startDate = date
                    }
                    EventDateField {
                        label: draft.isAllDay ? "End date" : "End"
                        value: draft.endDate
                        showsTime: !draft.isAllDay
                        onPicked: date => draft.endDate = date
                    }
                    SymbolCaption { symbol: "location"; text: "Location" }
                    TextField {
                        Layout.fillWidth: true
                        placeholderText: "Add location"
                        text: draft.location
                        onTextEdited: draft.location = text
                    }
                    SymbolCaption { symbol: "text.alignleft"; text: "Description" }
                    TextArea {
                        Layout.fillWidth: true
                        Layout.minimumHeight: 80
                        Layout.bottomMargin: 12
                        text: draft.notes
                        wrapMode: TextEdit.Wrap
                        color: Theme.primaryText
                        background: Rectangle { color: "transparent"; radius: 8; border.width: 1; border.color: TimelineMath.fade(Theme.secondaryText, 0.2) }
                        onTextChanged: if (text !== draft.notes) draft.notes = text
                    }
                }
            }

            RecurrenceTab {
                anchors.fill: parent
                visible: popover.activeTab === "recurrence"
                draft: draft
            }

            RemindersTab {
                anchors.fill: parent
                visible: popover.activeTab === "reminders"
                draft: draft
            }
        }

        Text {
            objectName: "popoverSeriesNote"
            visible: draft.seriesNote !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            text: draft.seriesNote
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            font.pixelSize: 12
        }
        Text {
            objectName: "popoverError"
            visible: draft.errorMessage !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            text: draft.errorMessage
            color: Theme.error
            wrapMode: Text.Wrap
            font.pixelSize: 12
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: TimelineMath.fade(Theme.secondaryText, 0.2) }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            DeleteEventButton {
                objectName: "popoverDelete"
                onClicked: deleteConfirmation.open()
            }
            Item { Layout.fillWidth: true }
            Button { text: "Cancel"; onClicked: popover.closeRequested() }
            Button {
                objectName: "popoverSave"
                text: "Save"
                highlighted: true
                enabled: draft.canSave
                onClicked: popover.save()
            }
        }
    }

    Dialog {
        id: deleteConfirmation

        anchors.centerIn: parent
        modal: true
        title: "Delete Event"
        standardButtons: Dialog.Cancel | Dialog.Ok
        Label { text: "Are you sure you want to delete this event? This action cannot be undone."; wrapMode: Text.Wrap; width: 300 }
        Component.onCompleted: standardButton(Dialog.Ok).text = "Delete"
        onAccepted: popover.deleteRequested(popover.event)
    }
}
