import QtQuick
import Tovrela

// The translucent block of an event being dragged out in the week grid. Its title always reads
// "New Event", also for a task block.
Item {
    id: preview

    required property var days
    required property real dayWidth
    property date start
    property date end

    readonly property int dayIndex: {
        for (let i = 0; i < days.length; ++i) {
            if (TimelineMath.isSameDay(days[i], start))
                return i
        }
        return -1
    }
    readonly property point span: TimelineMath.spanInDay(start, end, start, TimelineMath.hourHeight)
    readonly property real rawHeight: span.y

    visible: dayIndex >= 0
    x: TimelineMath.hourLabelWidth + dayWidth * dayIndex + 2
    y: span.x
    width: dayWidth - 4
    height: Math.max(rawHeight, 20)

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: Qt.rgba(0, 0, 1, 0.3)
        border.color: "blue"
        border.width: 2
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 2

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "New Event"
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.color("#78B9E6")
            elide: Text.ElideRight
        }
        Text {
            visible: preview.rawHeight > 30
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: TimelineMath.timeRange(preview.start, preview.end)
            font.pixelSize: 10
            color: Theme.color("#78B9E6")
            opacity: 0.8
            elide: Text.ElideRight
        }
    }
}
