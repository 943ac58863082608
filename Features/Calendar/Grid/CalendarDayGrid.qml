import QtQuick
import QtQuick.Layouts
import Tovrela

// The month page: weekday labels from the user's first weekday, then the whole weeks that
// cover the shown month, one cell per day. Each cell reads its day through a day model of its
// own, which changes only the lines whose events changed.
Item {
    id: grid

    property CalendarViewModel viewModel: null

    signal dayTapped(var date)
    signal eventTapped(calendarEventGadget event)
    signal eventDeleted(calendarEventGadget event)

    // Each cell's day with what the cell shows of it, made once per change: a cell reading the
    // view model's dates itself would read them 42 times over, and follow first the new day and
    // then the new month, drawing each of its lines twice.
    readonly property var days: {
        if (!viewModel)
            return []
        const shown = viewModel.currentDate
        const today = viewModel.today
        return viewModel.monthGridDays.slice().map(date => ({
            date: date,
            iso: Qt.formatDate(date, "yyyy-MM-dd"),
            inShownMonth: date.getMonth() === shown.getMonth()
                          && date.getFullYear() === shown.getFullYear(),
            isToday: date.getFullYear() === today.getFullYear()
                     && date.getMonth() === today.getMonth() && date.getDate() === today.getDate()
        }))
    }
    readonly property int rows: Math.max(1, Math.ceil(days.length / 7))

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            objectName: "weekdayLabels"
            Layout.fillWidth: true
            Layout.preferredHeight: 24

            Repeater {
                model: 7
                delegate: Text {
                    required property int index

                    width: grid.width / 7
                    height: 24
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    // Qt.locale().dayName counts from Sunday = 0; the view model's first
                    // weekday counts from Monday = 1 to Sunday = 7.
                    text: grid.viewModel
                          ? Qt.locale().dayName((grid.viewModel.firstDayOfWeek + index) % 7,
                                                Locale.ShortFormat)
                          : ""
                    color: "#8CD97B"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }

        Grid {
            id: cells

            objectName: "dayCells"
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: 7

            // Six weeks of cells made once: a new month gives them new dates, and the weeks
            // a month does not reach are hidden.
            Repeater {
                model: grid.days.length > 0 ? 42 : 0

                delegate: CalendarDayCell {
                    required property int index
                    readonly property var day: grid.days[Math.min(index, grid.days.length - 1)]

                    visible: index < grid.days.length
                    objectName: "dayCell_" + day.iso
                    date: day.date
                    inShownMonth: day.inShownMonth
                    isToday: day.isToday
                    viewModel: grid.viewModel
                    width: cells.width / 7
                    height: cells.height / grid.rows
                    maxLines: Math.max(1, Math.floor((height - 34) / 18))
                    onDayTapped: (date) => grid.dayTapped(date)
                    onEventTapped: (event) => grid.eventTapped(event)
                    onEventDeleted: (event) => grid.eventDeleted(event)
                }
            }
        }
    }
}
