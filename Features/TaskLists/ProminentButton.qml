import QtQuick
import QtQuick.Controls
import Tovrela

// A filled accent button for the one main action of a panel ("Done", "Set").
Button {
    id: button

    font.pixelSize: Theme.bodySize
    font.weight: Font.DemiBold
    leftPadding: 14
    rightPadding: 14
    topPadding: 6
    bottomPadding: 6
    contentItem: Text {
        text: button.text
        font: button.font
        color: Theme.background
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        color: button.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    // Apart from the button, which has the ring's colour.
    FocusRing { spread: 4; cornerRadius: 6 }
}
