import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrela

// A strip across the top of the window while the stores have something to say: a save that
// failed (and is being tried again) or a file that could not be read in full.
Rectangle {
    id: banner

    property StorageStatus status: null
    readonly property var messages: status ? status.messages : []
    readonly property bool unsaved: status ? status.hasUnsavedChanges : false

    visible: messages.length > 0
    implicitHeight: visible ? content.implicitHeight + 16 : 0
    color: unsaved ? Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.18)
                   : Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.18)

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: banner.unsaved ? Theme.error : Theme.warning
    }

    RowLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 8
        spacing: 10

        SymbolImage {
            Layout.alignment: Qt.AlignTop
            name: "exclamationmark.triangle"
            color: banner.unsaved ? Theme.error : Theme.warning
            size: 18
        }

        Column {
            Layout.fillWidth: true
            spacing: 4

            Repeater {
                model: banner.messages

                Text {
                    objectName: "storageMessage"
                    required property string modelData

                    width: parent.width
                    text: modelData
                    color: Theme.primaryText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
        }

        Button {
            objectName: "storageRetry"
            Layout.alignment: Qt.AlignTop
            visible: banner.unsaved
            text: "Try Again"
            onClicked: banner.status.retryNow()
        }

        Button {
            objectName: "storageDismiss"
            Layout.alignment: Qt.AlignTop
            visible: banner.status ? banner.status.hasNotices : false
            text: "Dismiss"
            onClicked: banner.status.dismissNotices()
        }
    }
}
