import QtQuick
import QtTest
import Tovrela
import TovrelaFixtures

TestCase {
    id: testCase

    name: "PropertiesFlowLayout"
    width: 600
    height: 400
    visible: true
    when: windowShown

    Component {
        id: chipsComponent

        PropertiesFlowLayout {}
    }

    function chips(flow) {
        const found = []
        for (let i = 0; i < flow.children.length; ++i) {
            if (flow.children[i].objectName === "propertyChip")
                found.push(flow.children[i])
        }
        return found
    }

    function test_chipsWrapAtTheGivenWidth() {
        const list = TaskFixtures.sampleList()
        const flow = createTemporaryObject(chipsComponent, testCase, {
            properties: list.propertyDefinitions,
            task: TaskFixtures.sampleTask(),
            width: 260
        })
        waitForRendering(flow)
        const shown = chips(flow)
        // Every property of the sample task holds a value.
        compare(shown.length, list.propertyDefinitions.length)
        let lines = {}
        for (const chip of shown) {
            // A chip fits its line, or is too wide for any line and starts one of its own.
            verify(chip.x + chip.width <= 260 || chip.x === 0, chip.children[0].text)
            lines[chip.y] = true
        }
        verify(Object.keys(lines).length > 1)
        compare(flow.implicitHeight, Math.max(...shown.map(chip => chip.y + chip.height)))
    }

    function test_noChipForImportantOrMissingValues() {
        const flow = createTemporaryObject(chipsComponent, testCase, {
            properties: [{ name: "Important" }, { name: "Nothing here" }, { name: "Notes" }],
            task: TaskFixtures.sampleTask()
        })
        waitForRendering(flow)
        const shown = chips(flow)
        compare(shown.length, 1)
        compare(shown[0].x, 0)
        compare(shown[0].y, 0)
        compare(flow.implicitWidth, shown[0].width)
    }
}
