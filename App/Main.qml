import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window

    title: "Tovrela"
    width: 1200
    height: 800
    visible: true
    color: "#1E1E1E"

    Label {
        anchors.centerIn: parent
        text: "Tovrela"
        color: "#FFFFFF"
        font.pixelSize: 28
    }
}
