import QtQuick
import QtQuick.Window
import Tovrela

// "Edge Toggle Settings": a small window of its own, a new one each time it is opened.
Window {
    title: "Edge Toggle Settings"
    width: 400
    height: 300
    minimumWidth: 400
    maximumWidth: 400
    minimumHeight: 300
    maximumHeight: 300
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint | Qt.WindowMinimizeButtonHint
    color: Theme.background
    visible: false

    EdgeToggleSettingsView { anchors.fill: parent }
}
