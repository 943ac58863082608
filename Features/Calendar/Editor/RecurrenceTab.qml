import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The popover's Repeat tab: repetition on or off, its frequency, interval, weekdays, monthly
// mode, a free rule for Custom, and its end.
ScrollView {
    id: tab

    required property EventEditorDraft draft
    readonly property var frequencies: [
        {value: "daily", text: "Daily"}, {value: "weekly", text: "Weekly"},
        {value: "monthly", text: "Monthly"}, {value: "yearly", text: "Yearly"},
        {value: "custom", text: "Custom"}]

    contentWidth: availableWidth

    ColumnLayout {
        x: 12
        width: tab.availableWidth - 24
        spacing: 12

        Switch {

            palette.windowText: Theme.primaryText
            palette.text: Theme.primaryText
            objectName: "repeatToggle"
            Layout.topMargin: 12
            text: "Repeat"
            checked: tab.draft.isRecurring
            onToggled: tab.draft.isRecurring = checked
        }

        RowLayout {
            visible: tab.draft.isRecurring
            Text { text: "Repeats"; color: Theme.primaryText }
            ComboBox {
                objectName: "frequencyPicker"
                model: tab.frequencies
                textRole: "text"
                valueRole: "value"
                currentIndex: indexOfValue(tab.draft.recurrenceType)
                onActivated: tab.draft.recurrenceType = currentValue
            }
        }
        RowLayout {
            visible: tab.draft.isRecurring
            Text { text: "Every"; color: Theme.primaryText }
            SpinBox {
                objectName: "intervalBox"
                from: 1
                to: 999
                editable: true
                value: tab.draft.recurrenceInterval
                onValueModified: tab.draft.recurrenceInterval = value
            }
            Text { text: tab.draft.intervalLabel; color: Theme.primaryText }
        }
        ColumnLayout {
            visible: tab.draft.isRecurring && tab.draft.recurrenceType === "weekly"
            spacing: 8
            Text { text: "Repeat on"; color: Theme.secondaryText }
            Row {
                spacing: 4
                Repeater {
                    model: 7

                    Rectangle {
                        id: chip

                        required property int index
                        // In the user's week order; 0 is Sunday, as the draft counts days.
                        readonly property int day: (tab.draft.firstDayOfWeek + index) % 7
                        readonly property bool chosen: tab.draft.selectedWeekdays.indexOf(day) >= 0

                        objectName: "weekday_" + day
                        width: Math.max(28, dayLabel.implicitWidth + 10); height: 28; radius: 14
                        color: chosen ? Theme.accent : Theme.secondaryBackground
                        Text {
                            id: dayLabel
                            anchors.centerIn: parent
                            text: Qt.locale().dayName(chip.day, Locale.ShortFormat)
                            color: Theme.primaryText
                            font.pixelSize: 12
                        }
                        TapHandler { onTapped: tab.draft.toggleWeekday(chip.day) }
                    }
                }
            }
        }
        RowLayout {
            visible: tab.draft.isRecurring && tab.draft.recurrenceType === "monthly"
            Text { text: "Repeat by"; color: Theme.primaryText }
            TabBar {
                currentIndex: tab.draft.monthlyRecurrenceType === "sameWeekday" ? 1 : 0
                onCurrentIndexChanged: tab.draft.monthlyRecurrenceType = currentIndex === 1 ? "sameWeekday" : "sameDay"
                TabButton { text: "Day of month"; width: implicitWidth }
                TabButton { text: "Day of week"; width: implicitWidth }
            }
        }
        ColumnLayout {
            visible: tab.draft.isRecurring && tab.draft.recurrenceType === "custom"
            spacing: 8
            Layout.fillWidth: true
            Text { text: "Custom RRULE"; color: Theme.secondaryText }
            TextField {
                objectName: "customRule"
                Layout.fillWidth: true
                placeholderText: "FREQ=DAILY;COUNT=10"
                font.family: "monospace"
                text: tab.draft.customRRule
                onTextEdited: tab.draft.customRRule = text
            }
        }
        ColumnLayout {
            visible: tab.draft.isRecurring
            spacing: 8
            Text { text: "Ends"; color: Theme.secondaryText }
            TabBar {
                objectName: "endPicker"
                currentIndex: ["never", "onDate", "afterOccurrences"].indexOf(tab.draft.recurrenceEndType)
                onCurrentIndexChanged: tab.draft.recurrenceEndType = ["never", "onDate", "afterOccurrences"][currentIndex]
                TabButton { text: "Never"; width: implicitWidth }
                TabButton { text: "On date"; width: implicitWidth }
                TabButton { text: "After occurrences"; width: implicitWidth }
            }
            EventDateField {
                visible: tab.draft.recurrenceEndType === "onDate"
                label: "End date"
                showsTime: false
                value: tab.draft.recurrenceEndDate
                onPicked: date => tab.draft.recurrenceEndDate = date
            }
            RowLayout {
                visible: tab.draft.recurrenceEndType === "afterOccurrences"
                SpinBox {
                    from: 1
                    to: 999
                    editable: true
                    value: tab.draft.recurrenceCount
                    onValueModified: tab.draft.recurrenceCount = value
                }
                Text { text: "occurrences"; color: Theme.primaryText }
            }
        }
        Item { Layout.preferredHeight: 12 }
    }
}
