import QtQuick
import QtQuick.Controls
import Tovrela

// The main window's icon rail: one round button per top-level screen. Hovering draws a ring at
// once and, after half a second, a caption below the button.
Rectangle {
    id: rail

    property string hoveredItem: ""
    property string tooltipItem: ""
    property string selectedItem: ""
    // How long the pointer rests on a button before its caption shows, in milliseconds.
    property int captionDelay: 500

    signal itemChosen(string key)

    readonly property var items: [
        { key: "calendar", symbol: "calendar", caption: "Calendar" },
        { key: "tasklists", symbol: "checklist", caption: "Task Lists" },
        { key: "account", symbol: "person.circle", caption: "Account" }
    ]

    implicitWidth: 80
    color: Qt.rgba(Theme.toolbarBackground.r, Theme.toolbarBackground.g,
                   Theme.toolbarBackground.b, 0.6)

    function choose(key) {
        rail.selectedItem = key
        rail.itemChosen(key)
    }

    function showCaption(item) {
        rail.tooltipItem = item
    }

    // Entering a button restarts the one caption timer; leaving it cancels that button's
    // timer and caption. The pointer can enter the next button before it is reported to have
    // left the previous one, so leaving touches only the button's own state.
    function handleHover(isHovered, item) {
        if (isHovered) {
            rail.hoveredItem = item
            hoverTimer.stop()
            hoverTimer.item = item
            hoverTimer.start()
            return
        }
        if (rail.hoveredItem === item)
            rail.hoveredItem = ""
        if (hoverTimer.item === item)
            hoverTimer.stop()
        if (rail.tooltipItem === item || rail.hoveredItem === "")
            rail.tooltipItem = ""
    }

    Timer {
        id: hoverTimer

        property string item: ""

        interval: rail.captionDelay
        repeat: false
        onTriggered: rail.showCaption(item)
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: itemColumn.y + itemColumn.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        Column {
            id: itemColumn

            y: 16
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20

            Repeater {
                model: rail.items

                delegate: Item {
                    id: railItem

                    required property var modelData
                    readonly property string key: modelData.key
                    readonly property bool hovered: rail.hoveredItem === key
                    readonly property bool selected: rail.selectedItem === key

                    objectName: "railItem_" + key
                    width: 60
                    height: 60
                    // A shown caption draws over the buttons below it.
                    z: rail.tooltipItem === key ? 100 : 0
                    // The first stops of the window's Tab order; Return or Space opens the screen.
                    activeFocusOnTab: true
                    Keys.onReturnPressed: rail.choose(key)
                    Keys.onEnterPressed: rail.choose(key)
                    Keys.onSpacePressed: rail.choose(key)

                    Rectangle {
                        objectName: "selection"
                        anchors.fill: parent
                        radius: width / 2
                        color: railItem.selected
                               ? Qt.rgba(Theme.brand.r, Theme.brand.g,
                                         Theme.brand.b, 0.18)
                               : "transparent"
                    }

                    Rectangle {
                        objectName: "ring"
                        anchors.fill: parent
                        radius: width / 2
                        color: "transparent"
                        visible: railItem.hovered
                        border.width: 1
                        border.color: Qt.rgba(Theme.brand.r, Theme.brand.g,
                                              Theme.brand.b, 0.3)
                    }

                    SymbolImage {
                        anchors.centerIn: parent
                        name: railItem.modelData.symbol
                        size: 24
                        color: Theme.brand
                    }

                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        Accessible.role: Accessible.Button
                        Accessible.name: railItem.modelData.caption
                        onContainsMouseChanged: rail.handleHover(containsMouse, railItem.key)
                        onClicked: rail.choose(railItem.key)
                    }

                    FocusRing { cornerRadius: width / 2 }

                    // The caption has no input handlers, so clicks reach what lies beneath.
                    Rectangle {
                        objectName: "caption"
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: 40
                        width: captionText.implicitWidth + 16
                        height: captionText.implicitHeight + 8
                        radius: 6
                        color: Qt.rgba(Theme.brand.r, Theme.brand.g,
                                       Theme.brand.b, 0.6)
                        opacity: rail.tooltipItem === railItem.key ? 1.0 : 0.0

                        Behavior on opacity {
                            NumberAnimation { duration: 150; easing.type: Easing.InOutQuad }
                        }

                        Text {
                            id: captionText

                            anchors.centerIn: parent
                            text: railItem.modelData.caption
                            color: "white"
                            font.pixelSize: 10
                        }
                    }
                }
            }
        }
    }
}
