import QtQuick
import QtQuick.Controls
import Tovrela

// The loading screen shown while the view models preload.
Rectangle {
    id: loadingView

    property real progress: 0.0
    property string message: ""

    color: Theme.background

    Column {
        anchors.centerIn: parent
        spacing: 30

        TintedImage {
            objectName: "loadingGraphic"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 100
            height: 100
            source: "qrc:/Tovrela/App/Resources/OrbanelGraphic.svg"
            color: Theme.brand
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Orbanel"
            color: Theme.primaryText
            font.pixelSize: Theme.largeTitleSize
            font.weight: Font.DemiBold
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            ProgressBar {
                id: progressBar
                objectName: "loadingProgressBar"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 300
                from: 0.0
                to: 1.0
                value: loadingView.progress

                background: Rectangle {
                    implicitWidth: 300
                    implicitHeight: 6
                    radius: 3
                    color: Qt.rgba(1, 1, 1, 0.12)
                }
                contentItem: Item {
                    implicitWidth: 300
                    implicitHeight: 6
                    Rectangle {
                        width: progressBar.visualPosition * parent.width
                        height: parent.height
                        radius: 3
                        color: Theme.brand
                    }
                }
            }

            Text {
                objectName: "loadingMessage"
                anchors.horizontalCenter: parent.horizontalCenter
                text: loadingView.message
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: Theme.captionSize
            }
        }
    }
}
