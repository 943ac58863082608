import QtQuick
import Tovrela

// The red current-time line over a day timeline, optionally with a time tag; refreshed every
// 60 seconds from the moment it is shown. Drawn only on displayDate's day when one is given.
Item {
    id: indicator

    property var displayDate: null
    property real hourHeight: 60
    property real horizontalOffset: 0
    property color indicatorColor: "red"
    property bool showTimeLabel: false
    readonly property alias now: ticker.now

    visible: displayDate === null || TimelineMath.isSameDay(displayDate, ticker.now)

    CurrentTimeTicker { id: ticker; alignedToMinute: false }

    Row {
        objectName: "currentTimeRow"
        x: indicator.horizontalOffset
        y: TimelineMath.currentTimeOffset(ticker.now, indicator.hourHeight)

        Rectangle {
            visible: indicator.showTimeLabel
            width: tag.implicitWidth + 8
            height: tag.implicitHeight + 4
            radius: 4
            color: indicator.indicatorColor
            transform: Translate { x: -40 }

            Text {
                id: tag

                anchors.centerIn: parent
                text: TimelineMath.shortTime(ticker.now)
                font.pixelSize: 10
                font.weight: Font.Medium
                color: "white"
            }
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: indicator.width - indicator.horizontalOffset
            height: 2
            color: indicator.indicatorColor
        }
    }
}
