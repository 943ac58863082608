import QtQuick
import QtTest
import Tovrela
import TovrelaFixtures

TestCase {
    id: testCase

    name: "TaskPropertyEditorView"
    width: 500
    height: 1100
    visible: true
    when: windowShown

    Component {
        id: panelComponent

        TaskPropertyEditorView {
            // Tall enough that every row is built.
            height: 1050
        }
    }

    Component {
        id: popoverHost

        Item {
            id: host

            property var task: TaskFixtures.sampleTask()
            property var savedTasks: []
            readonly property alias popover: popover
            width: 500
            height: 600

            TaskPropertyEditorPopover {
                id: popover

                width: 400
                height: 400
                task: host.task
                taskList: TaskFixtures.sampleList()
                onSaved: edited => host.savedTasks = host.savedTasks.concat([edited])
            }
        }
    }

    SignalSpy {
        id: savedSpy
        signalName: "saved"
    }

    function createPanel(task, list) {
        const panel = createTemporaryObject(panelComponent, testCase, {
            task: task === undefined ? TaskFixtures.sampleTask() : task,
            taskList: list === undefined ? TaskFixtures.sampleList() : list
        })
        verify(panel)
        savedSpy.clear()
        savedSpy.target = panel
        waitForRendering(panel)
        return panel
    }

    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function row(panel, name) {
        const found = findChild(panel, "propertyRow_" + name)
        verify(found, "row " + name)
        return found
    }

    function editorOf(panel, name) {
        return findChild(row(panel, name), "editorLoader").item
    }

    function done(panel) {
        mouseClick(findChild(panel, "doneButton"))
        compare(savedSpy.count, 1)
        return savedSpy.signalArguments[0][0]
    }

    function test_doneWithoutEditsHandsOutTheTaskOnce() {
        const panel = createPanel()
        // The header names the task being edited.
        compare(findChild(panel, "editorTitle").text, TaskFixtures.sampleTask().title)
        const closeSpy = createTemporaryObject(signalSpyComponent, testCase,
                                               { target: panel, signalName: "dismissRequested" })
        const edited = done(panel)
        compare(closeSpy.count, 1)
        compare(edited.id, TaskFixtures.sampleTask().id)
        compare(TaskFixtures.valueText(edited, "Notes"), "Check the embargo")
        compare(TaskFixtures.descriptionOf(edited), TaskFixtures.descriptionOf(TaskFixtures.sampleTask()))
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }

    function test_editorPerType_data() {
        return [
            { tag: "select", name: "Status", editor: "selectEditor" },
            { tag: "date", name: "Due Date", editor: "dateEditor" },
            { tag: "hours", name: "Estimated Time", editor: "hoursEditor" },
            { tag: "text", name: "Notes", editor: "textEditor" },
            { tag: "url", name: "Website", editor: "textEditor" },
            { tag: "email", name: "Email", editor: "textEditor" },
            { tag: "phone", name: "Phone", editor: "textEditor" },
            { tag: "checkbox", name: "Reviewed", editor: "" },
            { tag: "multi-select", name: "Labels", editor: "unsupportedEditor" },
            { tag: "person", name: "Owner", editor: "unsupportedEditor" },
            { tag: "relation", name: "Blocks", editor: "unsupportedEditor" }
        ]
    }

    function test_editorPerType(data) {
        const panel = createPanel()
        const editor = editorOf(panel, data.name)
        verify(editor)
        if (data.editor === "")
            verify(findChild(editor, "checkboxEditor"))
        else
            compare(editor.objectName, data.editor)
    }

    function test_noImportantRowAndTheDividers() {
        const panel = createPanel(TaskFixtures.sampleTask(),
                                  TaskFixtures.listNamed(["Status", "Priority", "Important"]))
        verify(findChild(panel, "propertyRow_Status"))
        verify(findChild(panel, "propertyRow_Priority"))
        compare(findChild(panel, "propertyRow_Important"), null)
        verify(findChild(panel, "descriptionDivider").visible)

        const empty = createPanel(TaskFixtures.sampleTask(), TaskFixtures.listNamed([]))
        verify(!findChild(empty, "descriptionDivider").visible)
        verify(findChild(empty, "descriptionArea"))
    }

    function test_textFieldsKeepTheValuesCase() {
        const panel = createPanel()
        const field = editorOf(panel, "Website")
        compare(field.text, "https://example.com")
        field.forceActiveFocus()
        field.selectAll()
        keyClick(Qt.Key_Delete)
        typeText("https://new.example")
        const edited = done(panel)
        compare(TaskFixtures.valueText(edited, "Website"), "https://new.example")
        compare(TaskFixtures.valueKind(edited, "Website"), "url")
    }

    function test_emptiedTextRemovesTheValue() {
        const panel = createPanel()
        const field = editorOf(panel, "Notes")
        field.forceActiveFocus()
        field.selectAll()
        keyClick(Qt.Key_Backspace)
        compare(TaskFixtures.valueText(done(panel), "Notes"), "absent")
    }

    function test_numbersParseOnCommitAndRefuseNonFinite_data() {
        return [
            { tag: "decimal", typed: "3.75", expected: "3.75" },
            { tag: "grouped", typed: "1,250", expected: "1250.00" },
            { tag: "infinity", typed: "inf", expected: "2.50" },
            { tag: "words", typed: "soon", expected: "2.50" },
            { tag: "zero removes", typed: "0", expected: "absent" }
        ]
    }

    function test_numbersParseOnCommitAndRefuseNonFinite(data) {
        const panel = createPanel()
        const field = findChild(editorOf(panel, "Estimated Time"), "numberEditor")
        field.forceActiveFocus()
        field.selectAll()
        typeText(data.typed)
        keyClick(Qt.Key_Return)
        compare(TaskFixtures.valueText(done(panel), "Estimated Time"), data.expected)
        if (data.expected === "2.50")
            compare(field.text, "2.5", "a refused text shows the stored number again")
    }

    function test_selectChoiceMirrorsTheStatus() {
        const panel = createPanel()
        const editor = editorOf(panel, "Status")
        compare(findChild(editor, "selectLabel").text, "In Progress")
        mouseClick(editor)
        const menu = findChild(editor, "selectMenu")
        tryCompare(menu, "opened", true)
        const option = findChild(menu.contentItem, "selectOption_Completed")
        tryVerify(() => option.width > 0 && option.y > 0, 1000, "the menu is laid out")
        mouseClick(option)
        tryCompare(menu, "visible", false)
        compare(findChild(editor, "selectLabel").text, "Completed")
        const edited = done(panel)
        compare(TaskFixtures.statusOf(edited), "Completed")
        compare(TaskFixtures.valueText(edited, "Status"), "Completed")
    }

    function test_selectClearRemovesTheValue() {
        const panel = createPanel()
        const editor = editorOf(panel, "Priority")
        mouseClick(editor)
        const menu = findChild(editor, "selectMenu")
        tryCompare(menu, "opened", true)
        mouseClick(findChild(menu.contentItem, "selectClear"))
        compare(findChild(editor, "selectLabel").text, "Select...")
        compare(TaskFixtures.valueText(done(panel), "Priority"), "absent")
    }

    function test_dateSetAndClear() {
        const panel = createPanel(TaskFixtures.bareTask())
        const editor = editorOf(panel, "Due Date")
        compare(findChild(editor, "dateLabel").text, "Select date...")
        mouseClick(editor)
        const popup = findChild(editor, "datePopup")
        tryCompare(popup, "opened", true)
        const picker = findChild(popup.contentItem, "datePicker")
        const start = picker.selectedDate
        const target = new Date(start.getFullYear(), start.getMonth(), 15)
        mouseClick(findChild(picker, "day_" + target.getFullYear() + "_" + (target.getMonth() + 1) + "_15"))
        verify(findChild(picker, "hourBox").visible, "the due date picks a time too")
        mouseClick(findChild(popup.contentItem, "setDateButton"))
        tryCompare(popup, "visible", false)
        verify(findChild(editor, "dateLabel").text.indexOf(", " + target.getFullYear()) > 0)
        const edited = done(panel)
        verify(TaskFixtures.valueText(edited, "Due Date") !== "absent")

        mouseClick(editor)
        tryCompare(popup, "opened", true)
        mouseClick(findChild(popup.contentItem, "clearDateButton"))
        tryCompare(popup, "visible", false)
        compare(findChild(editor, "dateLabel").text, "Select date...")
    }

    function test_switchStoresFalseToo() {
        const panel = createPanel()
        const toggle = findChild(editorOf(panel, "Reviewed"), "checkboxEditor")
        verify(toggle.checked)
        mouseClick(toggle)
        verify(!toggle.checked)
        compare(TaskFixtures.valueText(done(panel), "Reviewed"), "\u2717")
    }

    function test_descriptionTyping() {
        const panel = createPanel(TaskFixtures.bareTask())
        const area = findChild(panel, "descriptionArea")
        const placeholder = findChild(panel, "descriptionPlaceholder")
        verify(placeholder.visible)
        area.forceActiveFocus()
        keyClick(Qt.Key_A)
        verify(!placeholder.visible)
        keyClick(Qt.Key_Backspace)
        verify(placeholder.visible)
        typeText("  ")
        compare(TaskFixtures.descriptionOf(done(panel)), "  ")
    }

    function test_clickingALinkOpensIt() {
        TaskFixtures.catchLinks()
        const panel = createPanel()
        const area = findChild(panel, "descriptionArea")
        const text = area.text
        const start = text.indexOf("https://")
        const rect = area.positionToRectangle(start + 4)
        mouseClick(area, rect.x + 1, rect.y + rect.height / 2)
        compare(TaskFixtures.openedLinks(), ["https://docs.example.com/launch"])
        // A click on plain text opens nothing.
        const plain = area.positionToRectangle(1)
        mouseClick(area, plain.x + 1, plain.y + plain.height / 2)
        compare(TaskFixtures.openedLinks().length, 1)
    }

    function test_popoverDoneSavesAndClosing() {
        const host = createTemporaryObject(popoverHost, testCase)
        host.popover.open()
        tryCompare(host.popover, "opened", true)
        let panel = host.popover.contentItem.item
        const notes = findChild(panel, "propertyRow_Notes")
        const field = findChild(notes, "editorLoader").item
        field.forceActiveFocus()
        field.selectAll()
        typeText("Edited")
        // Escape drops the edits; the caller's task stays as it was.
        keyClick(Qt.Key_Escape)
        tryCompare(host.popover, "visible", false)
        compare(host.savedTasks.length, 0)

        host.popover.open()
        tryCompare(host.popover, "opened", true)
        panel = host.popover.contentItem.item
        compare(findChild(findChild(panel, "propertyRow_Notes"), "editorLoader").item.text,
                "Check the embargo", "a new opening starts from the caller's task")
        mouseClick(findChild(panel, "doneButton"))
        tryCompare(host.popover, "visible", false)
        compare(host.savedTasks.length, 1)
    }
}
