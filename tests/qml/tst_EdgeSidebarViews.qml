import QtQuick
import QtTest
import Tovrela
import TovrelaTest

// The floating sidebar's pane and the edge-tab settings section, used as a user would.
Item {
    id: root

    width: 380
    height: 720

    Component {
        id: paneComponent
        CalendarSidebarView { width: 380; height: 690 }
    }

    Component {
        id: fixtureComponent
        CalendarScreenFixture { }
    }

    // The edit panel in a host narrower than its own width.
    Component {
        id: narrowEditorComponent
        Item {
            property alias editor: editor
            width: 380
            height: 480
            EventEditingView { id: editor; anchors.fill: parent }
        }
    }

    Component {
        id: sectionComponent
        EdgeToggleSettingsSection { width: 640 }
    }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const children = item.children
        for (let i = 0; i < children.length; ++i) {
            const found = findNamed(children[i], name)
            if (found)
                return found
        }
        return null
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

    TestCase {
        name: "CalendarSidebarView"
        when: windowShown

        function init() {
            SidebarSettings.showCalendar = true
            SidebarSettings.splitRatio = 0.5
        }

        function test_switchesChooseTheBody() {
            const pane = createTemporaryObject(paneComponent, root)
            verify(pane)
            // The task lists start off on every new pane; the calendar keeps its stored choice.
            verify(findNamed(pane, "calendarOnlyContainer").visible)
            verify(!findNamed(pane, "splitStack").visible)

            mouseClick(findNamed(pane, "taskListsSwitch"))
            verify(pane.showTaskLists)
            verify(findNamed(pane, "splitStack").visible)
            verify(findNamed(pane, "resizableDivider").visible)
            verify(findNamed(pane, "sidebarTaskListsPane"))

            mouseClick(findNamed(pane, "calendarSwitch"))
            compare(SidebarSettings.showCalendar, false)
            verify(!findNamed(pane, "calendarContainer").visible)
            verify(!findNamed(pane, "resizableDivider").visible)

            mouseClick(findNamed(pane, "taskListsSwitch"))
            verify(findNamed(pane, "emptyHint").visible)
            compare(findNamed(pane, "emptyHint").text, "Enable Calendar or Task Lists to see content")
        }

        function test_theTaskListsLabelFlipsItsSwitch() {
            const pane = createTemporaryObject(paneComponent, root)
            const label = findNamed(pane, "taskListsLabel")
            mouseClick(label)
            verify(pane.showTaskLists)
            verify(findNamed(pane, "taskListsSwitch").checked)
            verify(findNamed(pane, "splitStack").visible)
            mouseClick(label)
            verify(!pane.showTaskLists)
        }

        function test_theSplitFillsTheBody() {
            const pane = createTemporaryObject(paneComponent, root)
            pane.showTaskLists = true
            const calendar = findNamed(pane, "calendarContainer")
            const lists = findNamed(pane, "taskListsContainer")
            const body = findNamed(pane, "splitStack").parent
            tryVerify(() => calendar.height > 100)
            // Both containers, the divider and the top margin take the body's whole height.
            fuzzyCompare(calendar.height + lists.height + 20 + 8, body.height, 1)
            fuzzyCompare(calendar.height, lists.height + 8, 1)
        }

        function test_aDividerDragMovesTheSplitFromWhereItStarted() {
            const pane = createTemporaryObject(paneComponent, root)
            pane.showTaskLists = true
            const available = pane.splitPaneHeight - SidebarPaneLayout.reservedHeight
            pane.startDividerDrag()
            pane.dragDivider(20)
            pane.dragDivider(40)
            fuzzyCompare(SidebarSettings.splitRatio, 0.5 + 40 / available, 1e-9)
            pane.dragDivider(10000)
            compare(SidebarSettings.splitRatio, 0.8)
        }

        // Every field lies inside the panel's 16-point margin, whatever the host's width; the
        // swatches scroll sideways to the last one.
        function checkFieldsInside(editor) {
            for (const name of ["panelTitle", "panelLocation", "panelNotes", "panelSwatches"]) {
                const field = findNamed(editor, name)
                verify(field, name)
                const left = field.mapToItem(editor, 0, 0).x
                verify(left >= 16 - 0.5, name + " starts at " + left)
                verify(left + field.width <= editor.width - 16 + 0.5,
                       name + " ends at " + (left + field.width) + " of " + editor.width)
            }
            const swatches = findNamed(editor, "panelSwatches")
            swatches.contentX = Math.max(0, swatches.contentWidth - swatches.width)
            const row = swatches.contentItem.children[0]
            const last = row.children[Theme.categoryColorHexes.length - 1]
            const right = last.mapToItem(swatches, last.width, 0).x
            verify(right <= swatches.width + 0.5, "the last swatch ends at " + right)
        }

        function test_theEditPanelTakesANarrowHostsWidth() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const host = createTemporaryObject(narrowEditorComponent, root,
                                               { "editor.viewModel": fixture.viewModel })
            compare(host.editor.width, 380)
            checkFieldsInside(host.editor)
        }

        function test_theEditorSheetFitsTheSidebarInItsTheme() {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const pane = createTemporaryObject(paneComponent, root,
                                               { calendarViewModel: fixture.viewModel })
            mouseClick(findNamed(pane, "addEventButton"))
            const sheet = findNamed(pane, "eventEditorSheet")
            verify(sheet.visible)
            const host = findNamed(sheet, "eventEditorHost")
            tryVerify(() => host.item !== null)
            const editor = host.item
            verify(host.width <= pane.width - 16)
            compare(editor.width, host.width)
            checkFieldsInside(editor)
            // The controls take the program's colours, not the light defaults.
            const title = findNamed(editor, "panelTitle")
            verify(Qt.colorEqual(title.palette.base, Theme.secondaryBackground))
            verify(Qt.colorEqual(title.palette.text, Theme.primaryText))
            verify(title.activeFocus, "the title takes the keyboard")
            keyClick(Qt.Key_Escape)
            verify(!pane.showingEventEditor)
            verify(!sheet.visible)
        }

        // The sidebar shows the program's lists but keeps its own choice of list: a pick in its
        // columns, and a change of its ideal-week choice, leave the main window's alone.
        function test_aSidebarPickLeavesTheMainSelection() {
            const app = Fixtures.makeAppViewModels()
            const lists = app.taskListsViewModel
            tryCompare(app, "isLoading", false)
            tryVerify(() => lists.taskLists.count > 0)
            lists.createQuickTaskList("")
            const main = lists.taskLists.get(0)
            const other = lists.taskLists.get(lists.taskLists.count - 1)
            lists.selectedTaskListId = main.id

            const pane = createTemporaryObject(paneComponent, root, { taskStore: app.taskStore })
            pane.showTaskLists = true
            let column = null
            tryVerify(() => (column = findChild(pane, "taskColumn_" + other.name)) !== null)
            tryVerify(() => column.height > 100)
            waitForRendering(pane)
            const dot = findNamed(column, "calendarDot")
            mouseClick(dot)
            compare(pane.selectedTaskListId, other.id)
            compare(pane.idealWeekViewModel.selectedTaskListId, other.id)
            verify(column.selected)
            compare(lists.selectedTaskListId, main.id)
            verify(!findChild(pane, "taskColumn_" + main.name).selected)

            pane.idealWeekViewModel.selectedTaskListId = ""
            compare(pane.selectedTaskListId, "")
            compare(lists.selectedTaskListId, main.id)
        }

        // The nested presentation's cards are the sidebar's compact ones: a 20-point dot, a
        // 14-point icon, a 13-point name, the grouped background at half strength at rest, at
        // least 60 high and 176 wide; a click enters the list, a right click offers nothing.
        function test_theNestedCardsAreCompact() {
            const app = Fixtures.makeAppViewModels()
            const lists = app.taskListsViewModel
            tryCompare(app, "isLoading", false)
            tryVerify(() => lists.taskLists.count > 0)
            const home = lists.taskLists.get(0)
            lists.createQuickTaskList(home.id)
            SidebarSettings.useNestedView = true
            const pane = createTemporaryObject(paneComponent, root, { taskStore: app.taskStore })
            pane.showTaskLists = true
            let card = null
            tryVerify(() => (card = findNamed(pane, "compactCard_" + home.name)) !== null
                            && card.childCount === 1)
            waitForRendering(pane)
            card = findNamed(pane, "compactCard_" + home.name)
            verify(findChild(pane, "navigationCard_" + home.name) === null)
            compare(card.width, 176)
            verify(card.height >= 60)
            compare(findNamed(card, "cardDot").width, 20)
            compare(findNamed(card, "cardName").font.pixelSize, 13)
            compare(findNamed(card, "cardName").font.weight, Font.Medium)
            compare(findNamed(card, "subListCount").text, "1 sub-lists")
            verify(findNamed(card, "cardChevron").visible)
            const icon = findNamed(card, "cardIcon")
            compare(icon.visible, home.icon !== "")
            compare(icon.size, 14)
            const background = findNamed(card, "cardBackground")
            fuzzyCompare(background.color.a, Theme.groupedBackground.a * 0.5, 0.01)

            mouseClick(card, card.width / 2, card.height / 2, Qt.RightButton)
            verify(findChild(pane, "cardMenu") === null)
            compare(findNamed(pane, "sidebarTaskListsPane").navigator.expandedPath, [])
            compare(pane.showTaskLists, true)
            // Cards are made anew whenever the lists change.
            tryVerify(() => (card = findNamed(pane, "compactCard_" + home.name)) !== null)
            mouseClick(card)
            const navigator = findNamed(pane, "sidebarTaskListsPane").navigator
            tryCompare(navigator, "expandedPath", [home.id])

            // By keyboard: the house button goes back to the top level, Return enters a card.
            const house = findNamed(pane, "houseButton")
            house.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(navigator.expandedPath, [])
            tryVerify(() => (card = findNamed(pane, "compactCard_" + home.name)) !== null)
            card.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            keyClick(Qt.Key_Tab)
            compare(root.Window.window.activeFocusItem, card)
            verify(ringShown(card))
            keyClick(Qt.Key_Return)
            compare(navigator.expandedPath, [home.id])
            SidebarSettings.useNestedView = false
        }

        function activeItem() {
            return root.Window.window.activeFocusItem
        }

        // The focused item's name, after its list's where it is inside a column.
        function describe(item) {
            let name = item.objectName
            for (let up = item.parent; up; up = up.parent) {
                if (up.objectName.startsWith("taskColumn_"))
                    return up.name + "/" + name
            }
            return name
        }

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

        // Tab and Shift+Tab go through the switch bar, the task lists' toggle, each column's
        // header and add-task row, the new-list tile and the bottom bar, in reading order, with
        // the ring the main window draws; Return works on what has the focus.
        function test_theKeyboardWalksThePane() {
            const app = Fixtures.makeAppViewModels()
            const lists = app.taskListsViewModel
            tryCompare(app, "isLoading", false)
            tryVerify(() => lists.taskLists.count > 0)
            while (lists.taskLists.count > 1)
                lists.deleteTaskList(lists.taskLists.get(1).id)
            const first = lists.taskLists.get(0).name
            const fixture = createTemporaryObject(fixtureComponent, root)
            const pane = createTemporaryObject(paneComponent, root,
                                               { taskStore: app.taskStore,
                                                 calendarViewModel: fixture.viewModel })
            pane.showTaskLists = true
            let column = null
            tryVerify(() => (column = findChild(pane, "taskColumn_" + first)) !== null)
            waitForRendering(pane)
            pane.forceActiveFocus()
            const chain = ["calendarChevronButton", "calendarSwitch", "taskListsSwitch",
                           "viewModeToggle", first + "/calendarDot", first + "/listNameLabel",
                           first + "/listMenuButton", first + "/addTaskButton", "sidebarAddListTile",
                           "syncButton", "addEventButton"]
            compare(walk(chain.length + 1, false), chain.concat(chain.slice(0, 1)))
            compare(walk(chain.length, true), chain.slice().reverse())

            // Return on the switches flips them; on the toggle it changes the presentation.
            findNamed(pane, "taskListsSwitch").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            verify(!pane.showTaskLists)
            keyClick(Qt.Key_Return)
            verify(pane.showTaskLists)
            findNamed(pane, "viewModeToggle").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            verify(SidebarSettings.useNestedView)
            keyClick(Qt.Key_Return)
            verify(!SidebarSettings.useNestedView)

            // "Add Event" by keyboard opens the editor with the title focused; Tab goes through
            // its fields and buttons, and Escape closes it.
            findNamed(pane, "addEventButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            verify(pane.showingEventEditor)
            const editor = findNamed(pane, "eventEditorHost").item
            tryVerify(() => findNamed(editor, "panelTitle").activeFocus)
            const names = []
            for (let i = 0; i < 12 && names.indexOf("panelCancel") < 0; ++i) {
                keyClick(Qt.Key_Tab)
                names.push(activeItem().objectName)
            }
            verify(names.indexOf("panelLocation") >= 0, names)
            verify(names.indexOf("panelNotes") >= 0, names)
            verify(names.indexOf("panelNotes") < names.indexOf("panelCancel"), names)
            compare(findNamed(editor, "panelNotes").text, "", "Tab typed nothing")
            keyClick(Qt.Key_Escape)
            verify(!pane.showingEventEditor)
        }

        function test_statusAndAddEvent() {
            const pane = createTemporaryObject(paneComponent, root)
            compare(findNamed(pane, "syncStatusText").text, "Synced")
            mouseClick(findNamed(pane, "addEventButton"))
            verify(pane.showingEventEditor)
            compare(pane.eventEditingMode.mode, "create")
            const start = pane.eventEditingMode.start
            compare(start.getMinutes(), 0)
            verify(start.getTime() > Date.now())
        }
    }

    TestCase {
        name: "EdgeToggleSettingsSection"
        when: windowShown

        function init() {
            SidebarSettings.edgeToggleEnabled = true
        }

        function cleanup() {
            SidebarSettings.autoHide = false
            SidebarSettings.edgePosition = "left"
            EdgeToggleManager.uninstall()
        }

        function test_hideAfterShowsOnlyWithAutoHide() {
            const section = createTemporaryObject(sectionComponent, root)
            verify(!findNamed(section, "hideAfterRow").visible)
            mouseClick(findNamed(section, "autoHideSwitch"))
            compare(SidebarSettings.autoHide, true)
            verify(findNamed(section, "hideAfterRow").visible)
            verify(findNamed(section, "hideAfterSlider").visible)
        }

        function test_aStoredBottomSelectsNeitherPosition() {
            SidebarSettings.edgePosition = "bottom"
            const section = createTemporaryObject(sectionComponent, root)
            verify(!findNamed(section, "position_left").selected)
            verify(!findNamed(section, "position_right").selected)
            SidebarSettings.edgePosition = "right"
            verify(findNamed(section, "position_right").selected)
        }

        function test_theSwitchInstallsAndRemovesTheTabs() {
            EdgeToggleManager.install()
            const section = createTemporaryObject(sectionComponent, root)
            const toggle = findNamed(section, "showEdgeSidebarSwitch")
            verify(toggle.checked)
            mouseClick(toggle)
            compare(EdgeToggleManager.isInstalled, false)
            compare(SidebarSettings.edgeToggleEnabled, false)
            // Everything but the switch is disabled and dimmed.
            compare(findNamed(section, "tabSizeGroup").enabled, false)
            compare(findNamed(section, "tabSizeGroup").opacity, 0.5)
            mouseClick(toggle)
            compare(EdgeToggleManager.isInstalled, true)
            compare(SidebarSettings.edgeToggleEnabled, true)
        }

        function test_aCardsLabelFlipsItsSwitch() {
            const section = createTemporaryObject(sectionComponent, root)
            mouseClick(findNamed(section, "autoHideLabel"))
            compare(SidebarSettings.autoHide, true)
            verify(findNamed(section, "autoHideSwitch").checked)
            verify(findNamed(section, "hideAfterRow").visible)
            mouseClick(findNamed(section, "autoHideLabel"))
            compare(SidebarSettings.autoHide, false)
        }

        // The stored text keeps its own words; the card shows this desktop's.
        function test_theShortcutIsShownInThisDesktopsWords() {
            const section = createTemporaryObject(sectionComponent, root)
            compare(findNamed(section, "shortcutText").text, "Ctrl+Shift+S")
            compare(SidebarSettings.keyboardShortcut, "cmd+shift+s")
        }
    }
}
