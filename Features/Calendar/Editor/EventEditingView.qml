import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The panel that creates or edits an event: title, all-day, start and end, location, colour
// and notes. It saves nothing itself: Save hands the whole event to the host, then asks to be
// closed; Delete (edit mode) hands back the event as it was given.
Rectangle {
    id: panel

    // Edit mode when an event is given, unless mode is "create": then the event's times
    // start a new one. Without an event (an invalid one), create mode from
    // createStart/createEnd.
    property calendarEventGadget event
    property string mode: event.isValid ? "edit" : "create"
    property date createStart: new Date()
    property var createEnd: null
    property CalendarViewModel viewModel
    readonly property bool isEditing: event.isValid && mode !== "create"
    readonly property alias draft: draft

    signal eventSaved(calendarEventGadget event)
    signal eventDeleted(calendarEventGadget event)
    signal cancelled()
    // The calendar screen's names for the first two.
    signal saved(calendarEventGadget event)
    signal deleted(calendarEventGadget event)

    // Its natural size; a host narrower than that (the sidebar's sheet) sizes it, and the
    // fields follow its width.
    implicitWidth: 400
    implicitHeight: 480
    radius: 12
    color: Theme.groupedBackground
    focus: true

    Keys.onEscapePressed: cancelled()

    EventEditorDraft { id: draft }
    Component.onCompleted: reload()

    // Seeds the draft again from event (edit) or the create times.
    function reload() {
        if (event.isValid && mode === "create")
            draft.loadNew(event.startTime, event.endTime, viewModel)
        else if (event.isValid)
            draft.loadEvent(event, viewModel)
        else
            draft.loadNew(createStart, createEnd === null ? new Date(NaN) : createEnd, viewModel)
    }
    onEventChanged: Qt.callLater(reload)
    onModeChanged: Qt.callLater(reload)

    function save() {
        const result = draft.savePanel()
        if (!result.isValid)
            return
        eventSaved(result)
        saved(result)
        cancelled()
    }

    Shortcut { sequence: "Ctrl+Return"; enabled: draft.title.trim() !== ""; onActivated: panel.save() }
    Shortcut { sequence: "Ctrl+Escape"; onActivated: panel.cancelled() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Text {
                text: panel.isEditing ? "Edit Event" : "New Event"
                font.pixelSize: 15
                font.weight: Font.Medium
                color: Theme.primaryText
            }
            Item { Layout.fillWidth: true }
            AbstractButton {
                contentItem: SymbolImage { name: "xmark.circle.fill"; size: 16; color: Theme.secondaryText }
                onClicked: panel.cancelled()
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: TimelineMath.fade(Theme.secondaryText, 0.2) }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            ColumnLayout {
                x: 16
                width: parent.width - 32
                spacing: 16

                ColumnLayout {
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    spacing: 6
                    Text { text: "Title"; color: Theme.secondaryText; font.pixelSize: 13 }
                    TextField {
                        objectName: "panelTitle"
                        focus: true
                        Component.onCompleted: forceActiveFocus()
                        Layout.fillWidth: true
                        placeholderText: "Event title"
                        text: draft.title
                        onTextEdited: draft.title = text
                        // Return saves, as the editor's default action.
                        onAccepted: if (draft.title.trim() !== "") panel.save()
                    }
                }
                ColumnLayout {
                    spacing: 8
                    Switch {
                        palette.windowText: Theme.primaryText
                        palette.text: Theme.primaryText
                        objectName: "panelAllDay"
                        text: "All Day"
                        checked: draft.isAllDay
                        onToggled: draft.isAllDay = checked
                    }
                    EventDateField {
                        visible: draft.isAllDay
                        label: "Date"
                        showsTime: false
                        value: draft.startDate
                        onPicked: date => draft.startDate = date
                    }
                    EventDateField {
                        visible: !draft.isAllDay
                        label: "Start"
                        value: draft.startDate
                        onPicked: date => draft.startDate = date
                    }
                    EventDateField {
                        visible: !draft.isAllDay
                        label: "End"
                        value: draft.endDate
                        onPicked: date => draft.endDate = date
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text { text: "Location"; color: Theme.secondaryText; font.pixelSize: 13 }
                    TextField {
                        objectName: "panelLocation"
                        Layout.fillWidth: true
                        placeholderText: "Add location"
                        text: draft.location
                        onTextEdited: draft.location = text
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text { text: "Color"; color: Theme.secondaryText; font.pixelSize: 13 }
                    // Scrolls sideways where the panel is narrower than the palette.
                    Flickable {
                        objectName: "panelSwatches"
                        Layout.fillWidth: true
                        implicitHeight: swatches.height
                        contentWidth: swatches.width + 4
                        clip: true
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds

                        Row {
                            id: swatches

                            x: 2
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
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text { text: "Notes"; color: Theme.secondaryText; font.pixelSize: 13 }
                    TextArea {
                        objectName: "panelNotes"
                        Layout.fillWidth: true
                        // Tab goes on to the buttons, as in the other fields; it types nothing.
                        Keys.onTabPressed: nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                        Layout.minimumHeight: 60
                        Layout.bottomMargin: 16
                        text: draft.notes
                        wrapMode: TextEdit.Wrap
                        color: Theme.primaryText
                        background: Rectangle { color: "transparent"; radius: 8; border.width: 1; border.color: TimelineMath.fade(Theme.secondaryText, 0.2) }
                        onTextChanged: if (text !== draft.notes) draft.notes = text
                    }
                }
            }
        }

        Text {
            objectName: "editSeriesNote"
            visible: draft.seriesNote !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: draft.seriesNote
            color: Theme.secondaryText
            wrapMode: Text.Wrap
            font.pixelSize: 12
        }
        Text {
            visible: draft.errorMessage !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 16
            text: draft.errorMessage
            color: Theme.error
            font.pixelSize: 12
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: TimelineMath.fade(Theme.secondaryText, 0.2) }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            DeleteEventButton {
                objectName: "panelDelete"
                visible: panel.isEditing
                onClicked: deleteAlert.open()
            }
            Item { Layout.fillWidth: true }
            Button { objectName: "panelCancel"; text: "Cancel"; onClicked: panel.cancelled() }
            Button {
                objectName: "panelSave"
                text: "Save"
                highlighted: true
                enabled: draft.title.trim() !== ""
                onClicked: panel.save()
            }
        }
    }

    Dialog {
        id: deleteAlert

        anchors.centerIn: parent
        modal: true
        title: "Delete Event"
        standardButtons: Dialog.Cancel | Dialog.Ok
        Label { text: "Are you sure you want to delete this event? This action cannot be undone."; wrapMode: Text.Wrap; width: 300 }
        Component.onCompleted: standardButton(Dialog.Ok).text = "Delete"
        onAccepted: {
            if (!panel.event.isValid)
                return
            panel.eventDeleted(panel.event)
            panel.deleted(panel.event)
        }
    }
}
