import QtQuick
import QtTest
import Tovrela
import TovrelaFixtures

TestCase {
    id: testCase

    name: "TaskTableView"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: tableComponent

        TaskTableView {
            width: 800
            height: 600
            tableModel: TaskTableModel {
                source: TaskFixtures.tableSource()
            }
        }
    }

    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function createTable() {
        const table = createTemporaryObject(tableComponent, testCase)
        verify(table)
        waitForRendering(table)
        testCase.table = table
        return table
    }

    function rowAt(table, index) {
        const slot = findChild(table, "taskRow_" + index)
        verify(slot, "row " + index)
        return slot.children[0]
    }

    // Scrolls the table sideways so the cell is inside the window.
    function cellOf(row, name) {
        const loader = findChild(row, "cell_" + name)
        verify(loader, "cell " + name)
        const rows = findChild(testCase.table, "taskRows")
        const x = loader.mapToItem(rows.contentItem, 0, 0).x
        rows.contentX = Math.max(0, x - 300)
        waitForRendering(rows)
        return loader.item
    }

    property var table: null

    function test_returnInATextCellCommitsAndEndsEditing() {
        const table = createTable()
        const row = rowAt(table, 1)
        const cell = cellOf(row, "Notes")
        mouseDoubleClickSequence(cell)
        compare(table.tableModel.editingKey, TaskFixtures.definitionId("Notes"))
        const field = findChild(cell, "cellField")
        verify(field)
        field.forceActiveFocus()
        typeText("Call the venue")
        keyClick(Qt.Key_Return)
        compare(table.tableModel.editingKey, "")
        const again = cellOf(rowAt(table, 1), "Notes")
        compare(findChild(cell, "cellText").text, "Call the venue")
        compare(TaskFixtures.valueText(TaskFixtures.storedTask(1), "Notes"), "Call the venue")
    }

    function test_escapeInATextCellWritesNothing() {
        const table = createTable()
        const row = rowAt(table, 1)
        const cell = cellOf(row, "Notes")
        mouseDoubleClickSequence(cell)
        const field = findChild(cell, "cellField")
        field.forceActiveFocus()
        typeText("Half typed")
        keyClick(Qt.Key_Escape)
        compare(TaskFixtures.valueText(TaskFixtures.storedTask(1), "Notes"), "absent")
        compare(TaskFixtures.sourceCalls().indexOf("updateTaskItem"), -1)
    }

    function test_numberCellReturn_data() {
        return [
            { tag: "plain", typed: "2e3", stored: "2000.00" },
            { tag: "comma refused", typed: "1,5", stored: "absent" },
            { tag: "infinity refused", typed: "inf", stored: "absent" }
        ]
    }

    function test_numberCellReturn(data) {
        const table = createTable()
        const row = rowAt(table, 1)
        const cell = cellOf(row, "Estimated Time")
        mouseDoubleClickSequence(cell)
        const field = findChild(cell, "cellField")
        field.forceActiveFocus()
        typeText(data.typed)
        keyClick(Qt.Key_Return)
        compare(table.tableModel.editingKey, "", "Return ends editing either way")
        compare(TaskFixtures.valueText(TaskFixtures.storedTask(1), "Estimated Time"), data.stored)
    }

    // A property named "title" must not share the title's editing cell.
    function test_cellsAreKeyedByDefinitionId() {
        const table = createTable()
        const row = rowAt(table, 1)
        mouseDoubleClickSequence(findChild(row, "titleText"))
        compare(table.tableModel.editingKey, "title")
        verify(findChild(row, "titleField"))
        compare(findChild(cellOf(row, "Notes"), "cellField"), null)
    }

    function test_titleReturnStartsTheNextTask() {
        const table = createTable()
        const row = rowAt(table, 0)
        mouseDoubleClickSequence(findChild(row, "titleText"))
        const field = findChild(row, "titleField")
        tryCompare(field, "activeFocus", true)
        keyClick(Qt.Key_End)
        typeText("!")
        keyClick(Qt.Key_Return)
        compare(TaskFixtures.storedTitles()[0], "Publish the launch announcement!")
        compare(TaskFixtures.storedTitles()[1], "")
        tryCompare(table.tableModel, "editingKey", "title")
        compare(table.tableModel.editingTaskId, TaskFixtures.storedTask(1).id)
        const createdId = TaskFixtures.storedTask(1).id
        tryVerify(() => {
            const slot = findChild(table, "taskRow_1")
            return slot && slot.taskId === createdId
        }, 2000, "the new task's row is built")
        const next = rowAt(table, 1)
        tryVerify(() => findChild(next, "titleField") && findChild(next, "titleField").activeFocus)
        // An empty title just ends editing.
        keyClick(Qt.Key_Return)
        compare(table.tableModel.editingKey, "")
        compare(TaskFixtures.storedTitles().length, 6)
    }

    function test_addTaskRowReturnAndEscape() {
        const table = createTable()
        const rows = findChild(table, "taskRows")
        rows.positionViewAtEnd()
        waitForRendering(table)
        const button = findChild(table, "newTaskButton")
        // Far enough from the previous click that this one is no double click.
        wait(Qt.styleHints.mouseDoubleClickInterval + 50)
        mouseClick(button, 50, 22)
        tryVerify(() => findChild(table, "newTaskField") !== null, 1000, "the field opens")
        let field = findChild(table, "newTaskField")
        tryCompare(field, "activeFocus", true)
        keyClick(Qt.Key_Return)
        verify(table.tableModel.isCreatingNewTask, "an empty title keeps the field open")
        typeText("Print badges")
        keyClick(Qt.Key_Return)
        compare(TaskFixtures.storedTitles()[5], "Print badges")
        verify(!table.tableModel.isCreatingNewTask)

        // The new row pushed the add-task row down.
        rows.positionViewAtEnd()
        waitForRendering(table)
        wait(Qt.styleHints.mouseDoubleClickInterval + 50)
        mouseClick(findChild(table, "newTaskButton"), 50, 22)
        tryVerify(() => findChild(table, "newTaskField") !== null, 1000, "the field opens again")
        field = findChild(table, "newTaskField")
        tryCompare(field, "activeFocus", true)
        typeText("Dropped")
        keyClick(Qt.Key_Escape)
        verify(!table.tableModel.isCreatingNewTask)
        compare(TaskFixtures.storedTitles().length, 6)
    }

    function test_selectAllAndRows() {
        const table = createTable()
        const box = findChild(table, "selectAllBox")
        compare(box.name, "square")
        mouseClick(findChild(rowAt(table, 2), "selectionArea"))
        compare(box.name, "minus.square")
        mouseClick(findChild(table, "selectAllArea"))
        compare(box.name, "checkmark.square.fill")
        compare(findChild(rowAt(table, 4), "selectionBox").name, "checkmark.square.fill")
        mouseClick(findChild(table, "selectAllArea"))
        compare(box.name, "square")
    }

    // Another view renamed the task: the row shows it, and the next edit keeps the new name.
    function test_rowsFollowTheTableAndNeverWriteAStaleCopy() {
        const table = createTable()
        const row = rowAt(table, 2)
        TaskFixtures.renameStoredTask(2, "Send the invitations today")
        compare(findChild(row, "titleText").text, "Send the invitations today")
        mouseClick(findChild(cellOf(row, "Reviewed"), "checkboxSymbol"))
        const stored = TaskFixtures.storedTask(2)
        compare(stored.title, "Send the invitations today")
        compare(TaskFixtures.valueText(stored, "Reviewed"), "\u2713")
    }

    function test_aClickOnTheRowOpensTheEditor() {
        const table = createTable()
        const row = rowAt(table, 1)
        const popover = findChild(row, "editorPopover")
        mouseClick(row, 100, 4)
        tryCompare(popover, "opened", true)
        const panel = popover.contentItem.item
        mouseClick(findChild(panel, "doneButton"))
        tryCompare(popover, "visible", false)
        verify(TaskFixtures.sourceCalls().indexOf("updateTaskItem") >= 0)
    }

    function test_theWheelScrollsTheRows() {
        const table = createTable()
        table.height = 300
        const rows = findChild(table, "taskRows")
        waitForRendering(rows)
        const top = rows.contentY
        mouseWheel(table, 100, 150, 0, -240)
        verify(rows.contentY > top)
    }

    function test_draggingARowMovesItByIdentity() {
        const table = createTable()
        const first = rowAt(table, 0)
        const third = findChild(table, "taskRow_2")
        const start = first.mapToItem(table, 300, 10)
        const end = third.mapToItem(table, 300, third.height / 2)
        mousePress(table, start.x, start.y)
        for (let step = 1; step <= 10; ++step)
            mouseMove(table, start.x, start.y + (end.y - start.y) * step / 10)
        verify(table.tableModel.draggedTaskId !== "")
        mouseRelease(table, end.x, end.y)
        compare(table.tableModel.draggedTaskId, "")
        compare(TaskFixtures.storedTitles()[0], "Book the venue")
        verify(TaskFixtures.storedTitles().indexOf("Publish the launch announcement") > 0)
    }
}
