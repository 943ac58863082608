import QtQuick
import Tovrela

// The 24 hour rows of a day: hour labels (each the scroll anchor "hour_N") and hour and
// half-hour lines, at the host's hour height.
Item {
    id: timeGrid

    property bool showHourLabels: true
    property bool showGridLines: true
    property real hourLabelWidth: 50
    property real gridLineOpacity: 0.3
    property bool includeScrollAnchors: true
    property bool use24HourFormat: false
    property real hourHeight: 60

    // The anchor's offset, or -1 when the grid has no anchors.
    function anchorY(hour) {
        return showHourLabels && includeScrollAnchors ? hour * hourHeight : -1
    }

    height: 24 * hourHeight

    Column {
        visible: timeGrid.showHourLabels
        Repeater {
            model: 24

            Item {
                required property int index

                objectName: timeGrid.includeScrollAnchors ? "hour_" + index : ""
                width: timeGrid.hourLabelWidth
                height: timeGrid.hourHeight

                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    width: timeGrid.hourLabelWidth - 8
                    horizontalAlignment: Text.AlignRight
                    text: TimelineMath.hourTimeLabel(parent.index, timeGrid.use24HourFormat)
                    font.pixelSize: 11
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 7
                    color: Theme.secondaryText
                }
            }
        }
    }

    Column {
        visible: timeGrid.showGridLines
        x: timeGrid.showHourLabels ? timeGrid.hourLabelWidth : 0
        width: timeGrid.width - x

        Repeater {
            model: 24

            Item {
                width: parent.width
                height: timeGrid.hourHeight

                Rectangle {
                    width: parent.width
                    height: 1
                    color: TimelineMath.fade(Theme.border, timeGrid.gridLineOpacity)
                }
                Rectangle {
                    visible: timeGrid.hourHeight >= 60
                    y: timeGrid.hourHeight / 2
                    width: parent.width
                    height: 0.5
                    color: TimelineMath.fade(Theme.border, timeGrid.gridLineOpacity * 0.5)
                }
            }
        }
    }
}
