import QtQuick
import QtQuick.Controls
import QtTest
import Tovrela

// The Task Lists screen by keyboard alone: Tab and Shift+Tab through the rail, the toolbar,
// each column's header, rows and add-task row, and the new-list tile, in reading order; Return
// and Escape on what has the focus; the focus ring on the focused control.
TestCase {
    id: testCase

    name: "TaskListsFocus"
    width: 1400
    height: 800
    visible: true
    when: windowShown

    Component {
        id: contentComponent

        ContentView {
            width: testCase.width
            height: testCase.height
        }
    }

    // The window's content opened on Task Lists by the keyboard, over exactly these lists.
    function createScreen(lists) {
        const content = createTemporaryObject(contentComponent, testCase)
        verify(content)
        waitForRendering(content)
        testCase.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        compare(describe(activeItem()), "railItem_tasklists")
        keyClick(Qt.Key_Return)
        compare(content.currentScreen, "tasklists")
        const loader = findChild(content, "taskListsScreen")
        tryVerify(() => loader.item !== null)
        const view = loader.item
        const vm = view.viewModel
        tryCompare(vm, "isLoading", false)
        tryVerify(() => vm.taskLists.count > 0)
        while (vm.taskLists.count > 0)
            vm.deleteTaskList(vm.taskLists.get(0).id)
        for (let i = 0; i < lists.length; ++i) {
            vm.createQuickTaskList("")
            const created = vm.taskLists.get(vm.taskLists.count - 1)
            vm.updateTaskList({ id: created.id, name: lists[i].name })
        }
        tryCompare(view, "content", "presentation")
        for (let i = 0; i < lists.length; ++i) {
            const column = columnNamed(view, lists[i].name)
            for (let t = 0; t < lists[i].tasks.length; ++t)
                column.columnViewModel.createTaskItem(lists[i].tasks[t])
        }
        waitForRendering(view)
        return view
    }

    function columnNamed(view, name) {
        let column = null
        tryVerify(() => (column = findChild(view, "taskColumn_" + name)) !== null)
        return column
    }

    function activeItem() {
        return testCase.Window.window.activeFocusItem
    }

    // An item's name in the chain: its own, after its row's name where it is inside a row, and
    // after its column's list name where it has one.
    function describe(item) {
        if (!item)
            return "(none)"
        let name = item.objectName
        for (let up = item.parent; up; up = up.parent) {
            if (up.objectName.startsWith("taskRow_"))
                name = up.objectName + "/" + name
            if (up.objectName.startsWith("taskColumn_"))
                return up.name + "/" + name
        }
        return name
    }

    // The ring drawn for the item: inside it, or inside the frame it is drawn within.
    function ringShown(item) {
        for (let up = item; up; up = up.parent) {
            for (let i = 0; i < up.children.length; ++i) {
                const child = up.children[i]
                if (child.objectName === "focusRing" && child.target === item)
                    return child.visible
            }
        }
        return false
    }

    // The names the focus passes through for `steps` presses of the key.
    function walk(steps, backwards) {
        const names = []
        for (let i = 0; i < steps; ++i) {
            keyClick(Qt.Key_Tab, backwards ? Qt.ShiftModifier : Qt.NoModifier)
            const item = activeItem()
            names.push(describe(item))
            verify(ringShown(item), "no focus ring on " + describe(item))
        }
        return names
    }

    readonly property var boardChain: [
        "railItem_calendar", "railItem_tasklists", "railItem_account",
        "searchField", "viewModeButton", "reorderButton", "newListButton",
        "Home/calendarDot", "Home/listNameLabel", "Home/listMenuButton",
        "Home/taskRow_Milk", "Home/taskRow_Milk/starButton",
        "Home/taskRow_Bread", "Home/taskRow_Bread/starButton", "Home/addTaskButton",
        "Work/calendarDot", "Work/listNameLabel", "Work/listMenuButton",
        "Work/taskRow_Report", "Work/taskRow_Report/starButton", "Work/addTaskButton",
        "addListColumn"
    ]

    function test_tabWalksTheScreenInReadingOrderAndWraps() {
        createScreen([{ name: "Home", tasks: ["Milk", "Bread"] },
                      { name: "Work", tasks: ["Report"] }])
        testCase.forceActiveFocus()
        const forward = walk(boardChain.length + 2, false)
        compare(forward, boardChain.concat(boardChain.slice(0, 2)))

        // Shift+Tab goes back the same way, wrapping at the start too.
        const backward = walk(boardChain.length, true)
        const expected = []
        for (let i = 0; i < boardChain.length; ++i)
            expected.push(boardChain[(boardChain.length - i) % boardChain.length])
        compare(backward, expected)
    }

    function test_backtabFromTheAddTaskRowReachesTheLastRowOfALongList() {
        const titles = []
        for (let i = 1; i <= 40; ++i)
            titles.push("Task " + i)
        const view = createScreen([{ name: "Long", tasks: titles }])
        const column = columnNamed(view, "Long")
        // Forward through the header and all forty rows and their stars, also those made only
        // on the way.
        findChild(column, "listMenuButton").forceActiveFocus(Qt.TabFocusReason)
        const names = walk(81, false)
        compare(names[0], "Long/taskRow_Task 1")
        compare(names[1], "Long/taskRow_Task 1/starButton")
        compare(names[78], "Long/taskRow_Task 40")
        compare(names[79], "Long/taskRow_Task 40/starButton")
        compare(names[80], "Long/addTaskButton")
        const list = findChild(column, "taskListView")
        verify(list.contentY > 0, "the list scrolled along")
        compare(walk(4, true), ["Long/taskRow_Task 40/starButton", "Long/taskRow_Task 40",
                                "Long/taskRow_Task 39/starButton", "Long/taskRow_Task 39"])
    }

    function test_returnAndEscapeOnRowsAndTheAddTaskRow() {
        const view = createScreen([{ name: "Home", tasks: ["Milk", "Bread"] }])
        const column = columnNamed(view, "Home")
        const milk = findChild(column, "taskRow_Milk")

        // Return opens the focused task's editor; Escape closes it and the row has the focus again.
        milk.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        let editor = null
        tryVerify(() => (editor = findChild(milk, "propertyEditor")) !== null && editor.opened)
        keyClick(Qt.Key_Escape)
        tryCompare(editor, "visible", false)
        tryCompare(milk, "activeFocus", true)

        // Space moves the status on.
        keyClick(Qt.Key_Space)
        compare(column.columnViewModel.taskItems.get(0).status, "In Progress")

        // Return on "Add task" opens the field; Return makes the task and keeps it open; Escape
        // closes it, the column holds the focus, ringed, and Tab goes on into its header.
        const addButton = findChild(column, "addTaskButton")
        addButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        const field = findChild(column, "newTaskField")
        tryCompare(field, "activeFocus", true)
        keyClick(Qt.Key_E)
        keyClick(Qt.Key_G)
        keyClick(Qt.Key_G)
        keyClick(Qt.Key_S)
        keyClick(Qt.Key_Return)
        compare(column.columnViewModel.taskItems.get(2).title, "eggs")
        verify(column.isCreatingNewTask)
        tryCompare(field, "activeFocus", true)
        keyClick(Qt.Key_Escape)
        verify(!column.isCreatingNewTask)
        compare(activeItem(), column)
        verify(ringShown(column))
        compare(walk(1, false), ["Home/calendarDot"])

        // Delete on a row deletes it, and the focus goes to the row now in its place.
        findChild(column, "taskRow_Bread").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Delete)
        compare(column.columnViewModel.taskItems.count, 2)
        compare(describe(activeItem()), "Home/taskRow_eggs")
    }

    function test_returnOnTheListNameRenamesAndEscapeInTheSearchFieldKeepsTheText() {
        const view = createScreen([{ name: "Home", tasks: [] }])
        const column = columnNamed(view, "Home")
        const label = findChild(column, "listNameLabel")
        label.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        const nameField = findChild(column, "listNameField")
        tryCompare(nameField, "activeFocus", true)
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_S)
        keyClick(Qt.Key_Return)
        tryVerify(() => findChild(view, "taskColumn_Homes") !== null)
        // The focus stays on the name, so Tab goes on from there.
        compare(activeItem().objectName, "listNameLabel")
        compare(walk(1, false), ["Homes/listMenuButton"])

        const search = findChild(view, "searchField")
        search.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_H)
        keyClick(Qt.Key_O)
        keyClick(Qt.Key_Escape)
        verify(!search.activeFocus)
        compare(search.text, "ho")
        compare(view.searchText, "ho")
        // Tab from there comes back into the screen's first control.
        compare(walk(1, false), ["searchField"])
    }

    // Marking a task important without the mouse: I on the focused row, or the star, reached by
    // Tab after its row, with Space or Return; the star shows its ring and its tooltip.
    function test_importanceByKeyboard() {
        const view = createScreen([{ name: "Home", tasks: ["Milk", "Bread"] }])
        const column = columnNamed(view, "Home")
        const tasks = column.columnViewModel.taskItems
        const milk = findChild(column, "taskRow_Milk")
        milk.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_I)
        verify(tasks.get(0).isImportant)
        verify(!tasks.get(1).isImportant)
        tryCompare(milk, "isImportant", true)
        compare(activeItem(), milk)
        keyClick(Qt.Key_I)
        verify(!tasks.get(0).isImportant)
        // With a modifier it is no importance key.
        keyClick(Qt.Key_I, Qt.ControlModifier)
        verify(!tasks.get(0).isImportant)

        keyClick(Qt.Key_Tab)
        const star = findChild(milk, "starButton")
        compare(activeItem(), star)
        verify(ringShown(star))
        tryCompare(star.ToolTip, "visible", true)
        compare(star.ToolTip.text, "Mark as important")
        keyClick(Qt.Key_Space)
        verify(tasks.get(0).isImportant)
        tryCompare(star.ToolTip, "text", "Remove important flag")
        keyClick(Qt.Key_Return)
        verify(!tasks.get(0).isImportant)
        compare(activeItem(), star)
        // The star's own keys act on its task, not on the next.
        verify(!tasks.get(1).isImportant)
        compare(walk(1, true), ["Home/taskRow_Milk"])
    }

    function test_aClickShowsNoRing() {
        const view = createScreen([{ name: "Home", tasks: ["Milk"] }])
        const column = columnNamed(view, "Home")
        const milk = findChild(column, "taskRow_Milk")
        milk.forceActiveFocus(Qt.TabFocusReason)
        mouseClick(findChild(milk, "statusButton"))
        verify(milk.activeFocus)
        verify(!ringShown(milk))
        keyClick(Qt.Key_Tab)
        verify(ringShown(activeItem()))
    }

    // The editor opened by Return: Tab goes through Done, each property's control and the
    // description, in reading order, once each, and round again inside the editor; Tab types
    // nothing into the description.
    function test_tabWalksTheTaskEditor() {
        const view = createScreen([{ name: "Home", tasks: ["Milk"] }])
        const milk = findChild(columnNamed(view, "Home"), "taskRow_Milk")
        milk.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        let editor = null
        tryVerify(() => (editor = findChild(milk, "propertyEditor")) !== null && editor.opened)
        const names = []
        const body = findChild(editor.contentItem, "propertyList")
        for (let i = 0; i < 7; ++i) {
            keyClick(Qt.Key_Tab)
            const item = activeItem()
            names.push(item.objectName)
            verify(ringShown(item),
                   "no focus ring on " + item.objectName)
            // The panel scrolls the field reached into view, the description box whole.
            if (item.objectName !== "doneButton") {
                const top = item.mapToItem(body, 0, 0).y
                verify(top >= 0 && top + item.height <= body.height + 0.5,
                       item.objectName + " in view: " + top + " + " + item.height + " of "
                       + body.height)
            }
        }
        // Status and Priority choose from a list, Due Date opens the date picker, Estimated Time
        // takes a number.
        // In reading order: Done at the top, the properties as listed, the description last.
        compare(names, ["doneButton", "selectEditor", "selectEditor", "dateEditor",
                        "numberEditor", "descriptionArea", "doneButton"])
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        compare(activeItem().objectName, names[5])

        // Return on Priority opens its options; Tab and Return choose one; the editor has the
        // focus again on the same control.
        let seen = 0
        while (seen < 2) {
            keyClick(Qt.Key_Tab)
            if (activeItem().objectName === "selectEditor")
                ++seen
        }
        const priority = activeItem()
        compare(findChild(priority, "selectLabel").text, "Medium")
        keyClick(Qt.Key_Return)
        const options = findChild(priority, "selectMenu")
        tryCompare(options, "opened", true)
        keyClick(Qt.Key_Tab)
        compare(activeItem().objectName, "selectClear")
        verify(ringShown(activeItem()))
        keyClick(Qt.Key_Tab)
        compare(activeItem().objectName, "selectOption_Low")
        keyClick(Qt.Key_Return)
        tryCompare(options, "visible", false)
        compare(findChild(priority, "selectLabel").text, "Low")
        tryCompare(priority, "activeFocus", true)
        compare(findChild(editor, "descriptionArea").text, "", "Tab typed nothing")
        keyClick(Qt.Key_Escape)
        tryCompare(editor, "visible", false)
        tryCompare(milk, "activeFocus", true)
    }

    // The outline, chosen from the view-mode menu by keyboard: each list's line, and once a line
    // is opened with Return its tasks, in the order shown.
    function test_tabWalksTheOutline() {
        const view = createScreen([{ name: "Home", tasks: ["Milk", "Bread"] },
                                   { name: "Work", tasks: ["Report"] }])
        // A sub-list, so Home's line opens.
        const homeId = columnNamed(view, "Home").listId
        view.viewModel.createQuickTaskList(homeId)
        let garden = null
        for (let i = 0; i < view.viewModel.taskLists.count; ++i) {
            const list = view.viewModel.taskLists.get(i)
            if (list.parentListId === homeId)
                garden = list
        }
        verify(garden !== null)
        view.viewModel.updateTaskList({ id: garden.id, name: "Garden" })
        const modeButton = findChild(view, "viewModeButton")
        modeButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        const menu = findChild(view, "viewModeMenu")
        tryCompare(menu, "opened", true)
        // Standard View, Nested Columns, Nested Outline.
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryCompare(view, "nestedViewMode", "Outline")
        verify(view.showNestedMode)
        tryVerify(() => findChild(view, "taskListOutlineView") !== null)
        const outline = findChild(view, "taskListOutlineView")

        const line = (item) => item.objectName !== "" ? item.objectName : item.parent.objectName
        const walkLines = (steps) => {
            const names = []
            for (let i = 0; i < steps; ++i) {
                keyClick(Qt.Key_Tab)
                names.push(line(activeItem()))
                verify(ringShown(activeItem()), "no focus ring on " + line(activeItem()))
            }
            return names
        }
        const actions = ["editListButton", "duplicateListButton", "deleteListButton"]
        testCase.forceActiveFocus()
        compare(walkLines(15), ["railItem_calendar", "railItem_tasklists", "railItem_account",
                                "searchField", "viewModeButton", "newListButton",
                                "outlineList_Home"].concat(actions, ["outlineList_Work"], actions,
                                                           ["railItem_calendar"]))
        // Back again, the actions too are reached before their line.
        const backLines = (steps) => {
            const names = []
            for (let i = 0; i < steps; ++i) {
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
                names.push(line(activeItem()))
                verify(ringShown(activeItem()), "no focus ring on " + line(activeItem()))
            }
            return names
        }
        compare(backLines(8), actions.slice().reverse().concat(["outlineList_Work"],
                                                               actions.slice().reverse(),
                                                               ["outlineList_Home"]))
        keyClick(Qt.Key_Return)
        verify(outline.isExpanded(findChild(view, "outlineList_Home").listId))
        compare(walkLines(5), actions.concat(["outlineTask_Milk", "outlineTask_Bread"]))
        // Space on a task moves its status on, I marks it important and back.
        keyClick(Qt.Key_Space)
        compare(columnNamedModel(view, "Home").get(1).status, "In Progress")
        keyClick(Qt.Key_I)
        verify(columnNamedModel(view, "Home").get(1).isImportant)
        verify(!columnNamedModel(view, "Home").get(0).isImportant)
        keyClick(Qt.Key_I)
        verify(!columnNamedModel(view, "Home").get(1).isImportant)
        compare(walkLines(5), ["outlineList_Garden"].concat(actions, ["outlineList_Work"]))
    }

    // The actions of an outline list's line by keyboard: they show while the line or one of them
    // has the focus; Return edits (the focus back on the pencil after the editor closes),
    // duplicates and deletes, the focus then going on to the next line.
    function test_outlineListActionsByKeyboard() {
        const line = (item) => item.objectName !== "" ? item.objectName : item.parent.objectName
        const view = createScreen([{ name: "Home", tasks: [] }, { name: "Work", tasks: [] }])
        view.nestedViewMode = "Outline"
        view.showNestedMode = true
        tryVerify(() => findChild(view, "outlineList_Home") !== null)
        const home = findChild(view, "outlineList_Home")
        const homeActions = findChild(home, "listActions")
        const workActions = findChild(findChild(view, "outlineList_Work"), "listActions")
        home.children[0].forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        const edit = activeItem()
        compare(edit.objectName, "editListButton")
        verify(homeActions.shown)
        compare(homeActions.opacity, 1)
        verify(!workActions.shown, "the other line's actions stay hidden")
        compare(workActions.width, 0)

        keyClick(Qt.Key_Return)
        // Made by the pencil; asked for again, the node hands back the same popup.
        const popup = home.editPopup()
        tryCompare(popup, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
        tryCompare(activeItem(), "objectName", "editListButton")
        verify(ringShown(activeItem()))

        keyClick(Qt.Key_Tab)
        compare(activeItem().objectName, "duplicateListButton")
        keyClick(Qt.Key_Return)
        tryCompare(view.viewModel.taskLists, "count", 3)
        tryVerify(() => findChild(view, "outlineList_Home (Copy)") !== null)

        keyClick(Qt.Key_Tab)
        compare(activeItem().objectName, "deleteListButton")
        // The deletion asks first, starting on Cancel; Tab goes on to Delete.
        keyClick(Qt.Key_Return)
        let dialog = null
        tryVerify(() => (dialog = findChild(view, "deleteListDialog")) !== null && dialog.opened)
        compare(dialog.title, "Delete 'Home'?")
        compare(activeItem().objectName, "cancelDeleteButton")
        compare(view.viewModel.taskLists.count, 3)
        keyClick(Qt.Key_Tab)
        compare(activeItem().objectName, "confirmDeleteButton")
        keyClick(Qt.Key_Return)
        tryCompare(view.viewModel.taskLists, "count", 2)
        tryVerify(() => findChild(view, "outlineList_Home") === null)
        compare(line(activeItem()), "outlineList_Work")
        verify(ringShown(activeItem()))
    }

    // The list menu by keyboard: Return opens it, "Delete List" asks first, Escape closes the
    // question without deleting, and the focus is back on the menu button.
    function test_theListMenuAndItsConfirmationByKeyboard() {
        const view = createScreen([{ name: "Home", tasks: ["Milk"] }])
        const column = columnNamed(view, "Home")
        const menuButton = findChild(column, "listMenuButton")
        menuButton.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        let menu = null
        tryVerify(() => (menu = findChild(column, "listMenu")) !== null && menu.opened)
        // Edit List, Duplicate List, Delete List.
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        let dialog = null
        tryVerify(() => (dialog = findChild(column, "deleteListDialog")) !== null && dialog.opened)
        // It starts on Cancel, so Return right away deletes nothing; Tab goes to Delete.
        compare(activeItem().objectName, "cancelDeleteButton")
        verify(ringShown(activeItem()))
        keyClick(Qt.Key_Tab)
        compare(activeItem().objectName, "confirmDeleteButton")
        verify(ringShown(activeItem()))
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        compare(view.viewModel.taskLists.count, 1)
        tryCompare(menuButton, "activeFocus", true)

        // Return on the dialog's Delete deletes.
        keyClick(Qt.Key_Return)
        tryCompare(menu, "opened", true)
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "opened", true)
        findChild(dialog, "confirmDeleteButton").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(view.viewModel.taskLists, "count", 0)
    }

    function columnNamedModel(view, name) {
        const outline = findChild(view, "taskListOutlineView")
        return outline.detailCache.viewModelFor(findChild(outline, "outlineList_" + name).listId).taskItems
    }
}
