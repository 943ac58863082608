import QtQuick
import QtTest
import Tovrela

TestCase {
    id: testCase

    name: "DateTimePicker"
    width: 400
    height: 400
    visible: true
    when: windowShown

    Component {
        id: pickerComponent

        DateTimePicker {}
    }

    SignalSpy {
        id: pickedSpy
        signalName: "picked"
    }

    function createPicker(properties) {
        const picker = createTemporaryObject(pickerComponent, testCase, properties)
        verify(picker)
        pickedSpy.clear()
        pickedSpy.target = picker
        waitForRendering(picker)
        return picker
    }

    function test_pickingADayKeepsTheTimeOfDay() {
        const picker = createPicker({ selectedDate: new Date(2026, 2, 10, 14, 35, 20) })
        compare(findChild(picker, "monthTitle").text,
                Qt.locale().standaloneMonthName(2) + " 2026")
        mouseClick(findChild(picker, "day_2026_3_24"))
        compare(pickedSpy.count, 1)
        const picked = pickedSpy.signalArguments[0][0]
        compare(picked.getDate(), 24)
        compare(picked.getMonth(), 2)
        compare(picked.getHours(), 14)
        compare(picked.getMinutes(), 35)
        verify(!findChild(picker, "hourBox").visible)
    }

    function test_loadingADateIsNoPick() {
        const picker = createPicker({ selectedDate: new Date(2026, 0, 5) })
        picker.selectedDate = new Date(2027, 6, 1)
        compare(pickedSpy.count, 0)
        compare(findChild(picker, "monthTitle").text,
                Qt.locale().standaloneMonthName(6) + " 2027")
    }

    function test_monthArrowsAndDaysOfNeighbouringMonths() {
        const picker = createPicker({ selectedDate: new Date(2026, 11, 31, 9, 0) })
        mouseClick(findChild(picker, "nextMonth"))
        compare(picker.shownMonth, 0)
        compare(picker.shownYear, 2027)
        compare(pickedSpy.count, 0)
        mouseClick(findChild(picker, "previousMonth"))
        mouseClick(findChild(picker, "previousMonth"))
        compare(picker.shownMonth, 10)
        compare(picker.shownYear, 2026)
    }

    function test_timeFields() {
        const picker = createPicker({ selectedDate: new Date(2026, 4, 2, 8, 15), showsTime: true })
        const hours = findChild(picker, "hourBox")
        verify(hours.visible)
        hours.forceActiveFocus()
        keyClick(Qt.Key_Up)
        compare(pickedSpy.count, 1)
        const picked = pickedSpy.signalArguments[0][0]
        compare(picked.getHours(), 9)
        compare(picked.getMinutes(), 15)
        compare(picked.getDate(), 2)
    }

    // Every part of the picker lies inside its own size, with and without the time fields,
    // so the popups that hold it show all of it.
    function test_theContentsFitThePicker_data() {
        return [ { tag: "day only", showsTime: false }, { tag: "with time", showsTime: true } ]
    }

    function test_theContentsFitThePicker(data) {
        const picker = createPicker({ selectedDate: new Date(2026, 11, 21, 9, 30),
                                      showsTime: data.showsTime })
        const parts = ["previousMonth", "nextMonth", "monthTitle", "dayGrid"]
        if (data.showsTime)
            parts.push("timeRow", "hourBox", "minuteBox")
        const items = parts.map(name => ({ name: name, item: findChild(picker, name) }))
        // The boxes' arrows too, which the style draws inside each box.
        if (data.showsTime) {
            for (const box of ["hourBox", "minuteBox"]) {
                const spin = findChild(picker, box)
                items.push({ name: box + " up", item: spin.up.indicator },
                           { name: box + " down", item: spin.down.indicator })
            }
        }
        for (const entry of items) {
            const name = entry.name
            const part = entry.item
            verify(part, name)
            const topLeft = part.mapToItem(picker, 0, 0)
            const bottomRight = part.mapToItem(picker, part.width, part.height)
            verify(topLeft.x >= 0 && topLeft.y >= 0, name + " starts inside")
            verify(bottomRight.x <= picker.width + 0.5, name + " ends inside: " + bottomRight.x
                   + " of " + picker.width)
            verify(bottomRight.y <= picker.height + 0.5, name + " ends inside vertically")
        }
    }
}
