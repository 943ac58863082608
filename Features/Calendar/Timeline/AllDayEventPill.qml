import QtQuick
import QtQuick.Controls
import Tovrela

// One all-day event of the week strip: a colour bar and the title on a tinted ground.
Rectangle {
    id: pill

    property string title
    property string eventColor: "#3788d8"
    readonly property color baseColor: TimelineMath.hexColor(eventColor)

    signal tapped()

    height: 18
    radius: 3
    color: TimelineMath.fade(baseColor, 0.2)
    border.width: 0.5
    border.color: TimelineMath.fade(baseColor, 0.5)
    ToolTip.visible: hover.hovered
    ToolTip.text: title
    ToolTip.delay: 500
    Accessible.role: Accessible.Button
    Accessible.name: title

    Row {
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Rectangle { width: 3; height: 14; radius: 2; color: pill.baseColor }
        Text {
            width: pill.width - 13
            text: pill.title
            font.pixelSize: 11
            color: "white"
            elide: Text.ElideRight
        }
    }

    HoverHandler { id: hover }
    TapHandler { onTapped: pill.tapped() }
}
