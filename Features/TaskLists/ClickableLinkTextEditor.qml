import QtQuick
import QtQuick.Controls
import Tovrela

// A bordered plain-text area whose links are underlined and open on a click. The text stays
// plain, so what is stored is exactly what was typed; only web and mail links ever open.
Item {
    id: editorArea

    property string text
    readonly property alias textArea: area

    signal edited(string text)
    signal linkActivated(string url, bool opened)

    implicitHeight: 120

    function linkAtPoint(x, y) {
        return LinkOpener.linkAt(area.text, area.positionAt(x, y))
    }

    ScrollView {
        id: scroller

        anchors.fill: parent

        TextArea {
            id: area

            objectName: "descriptionArea"
            text: editorArea.text
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            font.pixelSize: 13
            color: Theme.primaryText
            selectionColor: Qt.rgba(0x8C / 255, 0xD9 / 255, 0x7B / 255, 0.4)
            padding: 8
            background: null
            // Tab moves on to the next control rather than typing a tab into the description.
            Keys.onTabPressed: (event) => {
                const next = area.nextItemInFocusChain(!(event.modifiers & Qt.ShiftModifier))
                if (next)
                    next.forceActiveFocus(Qt.TabFocusReason)
            }
            Keys.onBacktabPressed: {
                const previous = area.nextItemInFocusChain(false)
                if (previous)
                    previous.forceActiveFocus(Qt.BacktabFocusReason)
            }
            onTextChanged: {
                if (text !== editorArea.text)
                    editorArea.edited(text)
            }

            DescriptionLinkHighlighter {
                textDocument: area.textDocument
                linkColor: Theme.accent
            }

            HoverHandler {
                id: hover

                cursorShape: editorArea.linkAtPoint(hover.point.position.x, hover.point.position.y) !== ""
                             ? Qt.PointingHandCursor : Qt.IBeamCursor
            }

            TapHandler {
                acceptedButtons: Qt.LeftButton
                onTapped: (eventPoint, button) => {
                    const url = editorArea.linkAtPoint(eventPoint.position.x, eventPoint.position.y)
                    if (url !== "")
                        editorArea.linkActivated(url, LinkOpener.openLink(url))
                }
            }
        }
    }

    Text {
        objectName: "descriptionPlaceholder"
        visible: area.text.length === 0
        x: 8
        y: 8
        text: "Add a description, links, action plans..."
        color: Theme.secondaryText
        font.pixelSize: 13
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: 6
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.3)
    }

    FocusRing { target: area; cornerRadius: 6 }
}
