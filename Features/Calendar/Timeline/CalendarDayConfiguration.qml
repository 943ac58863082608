import QtQuick

// What a day timeline shows and at which scale. The defaults are the floating sidebar's.
QtObject {
    property bool showHeader: false
    property bool showAllDayEvents: true
    property bool showHourLabels: true
    property bool showGridLines: true
    property bool showCurrentTimeIndicator: true
    property bool showTimeLabel: false
    property bool showTaskLists: true
    property bool enableDragToCreate: true
    property real hourLabelWidth: 50
    // Points per hour; greater than 0.
    property real hourHeight: 60
    property real gridLineOpacity: 0.3
    property bool use24HourFormat: false
    property int maxAllDayRows: 2
}
