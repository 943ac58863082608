import QtQuick

// The wait after a click on an event block: the click is taken as a single one once the
// double-click interval has passed without a second.
Timer {
    interval: Qt.styleHints.mouseDoubleClickInterval
}
