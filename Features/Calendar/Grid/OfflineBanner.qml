import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// The strip shown while no Google account is signed in: events are kept on this computer.
// Once someone is signed in it offers the upload of the offline events; without a user it
// only says so (the Account screen signs in).
Rectangle {
    id: banner

    property bool signedIn: false
    property int pendingCount: 0

    signal syncRequested()

    implicitHeight: row.implicitHeight + 16
    color: Qt.rgba(1.0, 0.6, 0.0, 0.10)

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Qt.rgba(1.0, 0.6, 0.0, 0.30)
    }

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8

        SymbolImage {
            name: "wifi.slash"
            color: "orange"
        }
        Text {
            objectName: "offlineText"
            Layout.fillWidth: true
            text: "Offline Mode - Events stored locally"
            color: Theme.primaryText
            font.pixelSize: Theme.captionSize + 1
        }
        Button {
            objectName: "bannerSyncButton"
            visible: banner.signedIn && banner.pendingCount > 0
            text: "Sync to Google"
            highlighted: true
            onClicked: banner.syncRequested()
        }
    }
}
