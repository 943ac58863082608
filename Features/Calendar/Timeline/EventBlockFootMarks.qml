import QtQuick
import Tovrela

// The small symbols at an event block's foot: offline or not yet uploaded, repeating,
// tentative or cancelled, and the happening-now dot. The rarer ones are made only when shown.
Row {
    id: marks

    // The EventBlockLook it is drawn in.
    required property Item look
    readonly property Item block: look.block

    visible: look.showsFootMarks()
    x: 4
    y: look.height - 2 - height
    spacing: 2

    // Offline or not yet uploaded: the common mark, so it is made with the row.
    SymbolImage {
        visible: marks.block.isLocal
        name: "clock.badge.exclamationmark"
        size: 10
        color: "white"
    }
    Loader {
        anchors.verticalCenter: parent.verticalCenter
        active: marks.block.showsStatusRow && (marks.block.isRecurring || marks.block.isHappeningNow
            || marks.block.status === "tentative" || marks.block.status === "cancelled")
        sourceComponent: Row {
            spacing: 2

            SymbolImage {
                visible: marks.block.isRecurring
                name: "repeat"
                size: 10
                color: "white"
                opacity: 0.7
            }
            SymbolImage {
                visible: marks.block.status === "tentative" || marks.block.status === "cancelled"
                name: marks.block.status === "tentative" ? "questionmark.circle.fill" : "xmark.circle.fill"
                size: 10
                color: marks.block.status === "tentative" ? Theme.warning : Theme.error
            }
            Rectangle {
                objectName: "happeningNowDot"
                anchors.verticalCenter: parent.verticalCenter
                visible: marks.block.isHappeningNow
                width: 6
                height: 6
                radius: 3
                color: Theme.success
                SequentialAnimation on opacity {
                    running: marks.block.isHappeningNow
                    loops: Animation.Infinite
                    NumberAnimation { from: 1; to: 0.3; duration: 1000; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 0.3; to: 1; duration: 1000; easing.type: Easing.InOutQuad }
                }
            }
        }
    }
}
