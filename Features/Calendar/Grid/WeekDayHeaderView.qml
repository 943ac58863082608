import QtQuick
import Tovrela

// The week's day names and dates above the grid; today's cell on a terracotta badge.
Rectangle {
    id: header

    required property var days
    // Room at the right edge, over the grid's scroll bar.
    property real trailingInset: 0

    readonly property real dayWidth: days.length > 0
        ? (width - TimelineMath.hourLabelWidth - trailingInset) / days.length : 0

    implicitHeight: 48
    color: TimelineMath.fade(Theme.secondaryBackground, 0.85)

    Row {
        x: TimelineMath.hourLabelWidth
        anchors.verticalCenter: parent.verticalCenter

        // Cells stay from week to week; each reads its day by index.
        Repeater {
            model: header.days.length

            Item {
                id: cell

                required property int index
                readonly property var modelData: header.days[index]
                readonly property bool isToday: TimelineMath.isToday(modelData)

                width: header.dayWidth
                height: 40

                Rectangle {
                    visible: cell.isToday
                    anchors.centerIn: parent
                    width: Math.min(header.dayWidth * 0.7, 60)
                    height: 40
                    radius: 6
                    color: TimelineMath.hexColor("#C7513A", 0.7)
                    border.width: 0.5
                    border.color: TimelineMath.hexColor("#C7513A", 0.9)
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 2

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Qt.locale().dayName(cell.modelData.getDay(), Locale.ShortFormat)
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: cell.isToday ? "white" : Theme.primaryText
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: cell.modelData.getDate()
                        font.pixelSize: 11
                        color: cell.isToday ? "white" : Theme.secondaryText
                    }
                }
            }
        }
    }
}
