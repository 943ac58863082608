import QtQuick
import QtTest
import Tovrela
import TovrelaFixtures

// The task table on a real list: the sample list's task file in the test's temporary home and
// its live model from a task store, driven as a user would.
TestCase {
    id: testCase

    name: "TaskTableView"
    width: 800
    height: 600
    visible: true
    when: windowShown

    // Stored order of the sample tasks (the table shows them in its own order).
    readonly property int publish: 0
    readonly property int venue: 1
    readonly property int invitations: 2

    Component {
        id: tableComponent

        TaskTableView {
            width: 800
            height: 600
            viewModel: TaskFixtures.storedListViewModel()

            // What the application's Edit menu does with Ctrl+Z.
            Shortcut {
                sequence: "Ctrl+Z"
                onActivated: AppUndoManager.startUndo()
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

    // The row of the task with that title, wherever the table's order puts it.
    function rowTitled(table, title) {
        let found = null
        tryVerify(() => {
            for (let i = 0; i < table.tableModel.count; ++i) {
                const slot = findChild(table, "taskRow_" + i)
                if (slot && slot.children[0].title === title) {
                    found = slot.children[0]
                    return true
                }
            }
            return false
        }, 2000, "a row titled " + title)
        return found
    }

    function storedTitle(index) {
        return TaskFixtures.storedTask(index).title
    }

    // Scrolls the table so the cell is inside the window, clear of the scroll bars.
    function cellOf(row, name) {
        const loader = findChild(row, "cell_" + name)
        verify(loader, "cell " + name)
        const rows = findChild(testCase.table, "taskRows")
        const at = loader.mapToItem(rows.contentItem, 0, 0)
        rows.contentX = Math.max(0, at.x - 300)
        const lowest = rows.originY + Math.max(0, rows.contentHeight - rows.height)
        rows.contentY = Math.max(rows.originY, Math.min(lowest, at.y - rows.height / 2))
        waitForRendering(rows)
        return loader.item
    }

    property var table: null

    function test_returnInATextCellCommitsEndsEditingAndUndoes() {
        const table = createTable()
        const row = rowTitled(table, "Book the venue")
        const cell = cellOf(row, "Notes")
        mouseDoubleClickSequence(cell)
        compare(table.tableModel.editingKey, TaskFixtures.definitionId("Notes"))
        const field = findChild(cell, "cellField")
        verify(field)
        field.forceActiveFocus()
        typeText("Call the venue")
        keyClick(Qt.Key_Return)
        compare(table.tableModel.editingKey, "")
        compare(findChild(cell, "cellText").text, "Call the venue")
        compare(TaskFixtures.valueText(TaskFixtures.storedTask(venue), "Notes"), "Call the venue")

        // Ctrl+Z takes it back, in the file and on screen.
        keyClick(Qt.Key_Z, Qt.ControlModifier)
        tryCompare(findChild(cell, "cellText"), "text", "-")
        compare(TaskFixtures.valueText(TaskFixtures.storedTask(venue), "Notes"), "absent")
    }

    function test_escapeInATextCellWritesNothing() {
        const table = createTable()
        const row = rowTitled(table, "Book the venue")
        const cell = cellOf(row, "Notes")
        mouseDoubleClickSequence(cell)
        const field = findChild(cell, "cellField")
        field.forceActiveFocus()
        typeText("Half typed")
        keyClick(Qt.Key_Escape)
        compare(TaskFixtures.valueText(TaskFixtures.storedTask(venue), "Notes"), "absent")
        verify(!AppUndoManager.canUndo)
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
        const row = rowTitled(table, "Book the venue")
        const cell = cellOf(row, "Estimated Time")
        mouseDoubleClickSequence(cell)
        const field = findChild(cell, "cellField")
        field.forceActiveFocus()
        typeText(data.typed)
        keyClick(Qt.Key_Return)
        compare(table.tableModel.editingKey, "", "Return ends editing either way")
        compare(TaskFixtures.valueText(TaskFixtures.storedTask(venue), "Estimated Time"),
                data.stored)
    }

    // A property named "title" must not share the title's editing cell.
    function test_cellsAreKeyedByDefinitionId() {
        const table = createTable()
        const row = rowTitled(table, "Book the venue")
        mouseDoubleClickSequence(findChild(row, "titleText"))
        compare(table.tableModel.editingKey, "title")
        verify(findChild(row, "titleField"))
        compare(findChild(cellOf(row, "Notes"), "cellField"), null)
    }

    // Return in a row's title stores it and opens the field for the next task, which lands
    // right after that task; nothing untitled is stored on the way.
    function test_titleReturnStartsTheNextTask() {
        const table = createTable()
        const row = rowTitled(table, "Publish the launch announcement")
        mouseDoubleClickSequence(findChild(row, "titleText"))
        const field = findChild(row, "titleField")
        tryCompare(field, "activeFocus", true)
        keyClick(Qt.Key_End)
        typeText("!")
        keyClick(Qt.Key_Return)
        compare(storedTitle(publish), "Publish the launch announcement!")
        compare(TaskFixtures.storedTitles().length, 5)
        compare(table.tableModel.editingKey, "")
        let next = null
        tryVerify(() => (next = findChild(table, "newTaskField")) !== null, 2000,
                  "the field for the next task opens")
        tryCompare(next, "activeFocus", true)
        typeText("Write the press kit")
        keyClick(Qt.Key_Return)
        compare(storedTitle(publish + 1), "Write the press kit")
        tryCompare(next, "activeFocus", true)
        // An empty title ends it.
        keyClick(Qt.Key_Return)
        verify(!table.tableModel.isCreatingNewTask)
        compare(TaskFixtures.storedTitles().length, 6)
    }

    // Emptying a title and leaving the field keeps the previous title.
    function test_anEmptiedTitleKeepsThePreviousOne() {
        const table = createTable()
        const row = rowTitled(table, "Order badges")
        mouseDoubleClickSequence(findChild(row, "titleText"))
        const field = findChild(row, "titleField")
        tryCompare(field, "activeFocus", true)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Return)
        compare(table.tableModel.editingKey, "")
        compare(findChild(row, "titleText").text, "Order badges")
        compare(storedTitle(3), "Order badges")
        verify(!AppUndoManager.canUndo)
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
        typeText("   ")
        keyClick(Qt.Key_Return)
        verify(table.tableModel.isCreatingNewTask, "blanks make no untitled task")
        compare(TaskFixtures.storedTitles().length, 5)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        typeText("Print badges")
        keyClick(Qt.Key_Return)
        compare(TaskFixtures.storedTitles()[5], "Print badges")
        verify(!table.tableModel.isCreatingNewTask)

        // The new row pushed the add-task row down; its height settles once its chips are
        // laid out.
        rows.positionViewAtEnd()
        waitForRendering(table)
        rows.positionViewAtEnd()
        waitForItemPolished(rows)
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
        mouseClick(findChild(rowTitled(table, "Send invitations"), "selectionArea"))
        compare(box.name, "minus.square")
        mouseClick(findChild(table, "selectAllArea"))
        compare(box.name, "checkmark.square.fill")
        compare(findChild(rowTitled(table, "Order badges"), "selectionBox").name,
                "checkmark.square.fill")
        mouseClick(findChild(table, "selectAllArea"))
        compare(box.name, "square")
    }

    // Another view renamed the task: the row shows it, and the next edit keeps the new name.
    function test_rowsFollowTheListAndNeverWriteAStaleCopy() {
        const table = createTable()
        const row = rowTitled(table, "Send invitations")
        TaskFixtures.renameStoredTask(invitations, "Send the invitations today")
        compare(findChild(row, "titleText").text, "Send the invitations today")
        mouseClick(findChild(cellOf(row, "Reviewed"), "checkboxSymbol"))
        const stored = TaskFixtures.storedTask(invitations)
        compare(stored.title, "Send the invitations today")
        compare(TaskFixtures.valueText(stored, "Reviewed"), "\u2713")
    }

    // The editor opened from a row shows the task's title and follows the list while open;
    // its "Done" shows in the row's cells and in the file.
    function test_editorAndTableShowEachOthersEdits() {
        const table = createTable()
        const row = rowTitled(table, "Book the venue")
        cellOf(row, "Status")
        const popover = findChild(row, "editorPopover")
        mouseClick(row, 100, 4)
        tryCompare(popover, "opened", true)
        const panel = popover.contentItem.item
        compare(findChild(panel, "editorTitle").text, "Book the venue")
        TaskFixtures.renameStoredTask(venue, "Book the hall")
        compare(findChild(panel, "editorTitle").text, "Book the hall")

        let notes = null
        // Found once the editor's column has placed its rows (Notes is not the first).
        tryVerify(() => {
            const line = findChild(panel, "propertyRow_Notes")
            return line && line.parent.y > 0 && (notes = findChild(line, "textEditor")) !== null
        }, 2000, "the editor's Notes field")
        mouseClick(notes)
        typeText("Ask legal")
        compare(TaskFixtures.valueText(TaskFixtures.storedTask(venue), "Notes"), "absent",
                "held until Done")
        mouseClick(findChild(panel, "doneButton"))
        tryCompare(popover, "visible", false)
        compare(findChild(cellOf(row, "Notes"), "cellText").text, "Ask legal")
        const stored = TaskFixtures.storedTask(venue)
        compare(stored.title, "Book the hall")
        compare(TaskFixtures.valueText(stored, "Notes"), "Ask legal")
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
        const first = findChild(table, "taskRow_0")
        const third = findChild(table, "taskRow_2")
        const dragged = first.children[0].title
        const target = third.children[0].title
        const before = TaskFixtures.storedTitles()
        const start = first.mapToItem(table, 300, 10)
        const end = third.mapToItem(table, 300, third.height / 2)
        mousePress(table, start.x, start.y)
        for (let step = 1; step <= 10; ++step)
            mouseMove(table, start.x, start.y + (end.y - start.y) * step / 10)
        verify(table.tableModel.draggedTaskId !== "")
        mouseRelease(table, end.x, end.y)
        compare(table.tableModel.draggedTaskId, "")
        // The dragged task moved in the file, next to the rows it passed; nothing was lost.
        const after = TaskFixtures.storedTitles()
        compare(after.length, before.length)
        verify(after.indexOf(dragged) !== before.indexOf(dragged))
        verify(after.indexOf(target) >= 0)
    }
}
