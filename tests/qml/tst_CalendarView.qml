import QtQuick
import QtQuick.Controls
import QtTest
import Tovrela
import TovrelaTest

// The calendar screen used as a new user would, signed out, on an offline store in the test's
// temporary home with the clock held at Wednesday 25 March 2026, 10:00.
TestCase {
    id: testCase

    name: "CalendarView"
    width: 1200
    height: 800
    visible: true
    when: windowShown

    Component {
        id: fixtureComponent

        CalendarScreenFixture {}
    }

    Component {
        id: screenComponent

        CalendarView {
            width: testCase.width
            height: testCase.height
        }
    }

    // The screen with the real event editor, as the main window hosts it.
    property CalendarViewModel editorViewModel: null
    Component {
        id: editingScreenComponent

        CalendarView {
            width: testCase.width
            height: testCase.height
            eventEditorComponent: EventEditingView { viewModel: testCase.editorViewModel }
        }
    }

    // The main window's screen: both the week page and the editor.
    Component {
        id: fullScreenComponent

        CalendarView {
            width: testCase.width
            height: testCase.height
            eventEditorComponent: EventEditingView { viewModel: testCase.editorViewModel }
            weekPageComponent: WeekCalendarView { showColorPicker: false }
        }
    }

    Component {
        id: weekScreenComponent

        CalendarView {
            width: testCase.width
            height: testCase.height
            weekPageComponent: WeekCalendarView { showColorPicker: false }
        }
    }

    Component {
        id: spyComponent

        SignalSpy {}
    }

    Component {
        id: commandsComponent

        MenuCommands {}
    }

    // The screens of a test, so they go before the fixtures they show: a screen that outlived
    // its view model would hand its month's cells back to the application, which lays them
    // out again while it is destroyed.
    property var screens: []

    function init() {
        Fixtures.resetUndoHistory()
    }

    function cleanup() {
        for (const screen of screens)
            screen.destroy()
        screens = []
        wait(0)
    }

    function makeFixture(withSamples) {
        const fixture = createTemporaryObject(fixtureComponent, testCase)
        verify(fixture)
        if (withSamples)
            fixture.addSampleEvents()
        return fixture
    }

    function makeScreen(fixture, withEditor) {
        editorViewModel = fixture.viewModel
        const screen = createTemporaryObject(withEditor ? editingScreenComponent : screenComponent,
                                             testCase,
                                             { viewModel: fixture.viewModel, auth: fixture.auth })
        verify(screen)
        screens.push(screen)
        screen.forceActiveFocus()
        waitForRendering(screen)
        return screen
    }

    function cell(screen, isoDay) {
        let found = null
        tryVerify(() => (found = findChild(screen, "dayCell_" + isoDay)) !== null)
        return found
    }

    function line(screen, title) {
        let found = null
        tryVerify(() => (found = findChild(screen, "eventLine_" + title)) !== null)
        return found
    }

    function title(screen) {
        return findChild(screen, "calendarTitle").text
    }

    // A title in a right-to-left script leaves the row in order: the time first, at the row's
    // start, and the title beside it, drawn from there in its own direction.
    function test_aRightToLeftTitleKeepsTheTimeFirst() {
        const fixture = makeFixture(false)
        const rtl = "اجتماع الفريق 🎉 Party"
        fixture.addOfflineEvent(rtl, 23, 14, 60, false, "")
        fixture.addSampleEvents()
        const screen = makeScreen(fixture)
        const row = line(screen, rtl)
        const time = findChild(row, "eventLineTime")
        const title = findChild(row, "eventLineTitle")
        verify(time && title, "the time and the title are texts of their own")
        compare(time.text.replace(/\s/g, " "), "2:00 PM")
        verify(time.visible)
        verify(time.x < 10)
        verify(title.x >= time.x + time.width)
        compare(title.text, rtl)
        // Right-to-left text would hug the row's far end by itself.
        compare(title.effectiveHorizontalAlignment, Text.AlignLeft)
        verify(title.contentWidth <= title.width)
    }

    function test_monthGridShowsTheMonthAndItsEvents() {
        const fixture = makeFixture(true)
        const screen = makeScreen(fixture)
        verify(findChild(screen, "monthGrid").visible)
        compare(title(screen), "March 2026")
        // en_US weeks start on Sunday: 1 March 2026 is a Sunday, so the grid starts on it.
        compare(findChild(screen, "weekdayLabels").children[0].text, "Sun")
        const first = fixture.viewModel.monthGridDays[0]
        compare(first.getDate(), 1)
        // Today is marked; days of April are dimmed.
        compare(findChild(cell(screen, "2026-03-25"), "dayBadge").color, Qt.color("#78B9E6"))
        verify(findChild(cell(screen, "2026-04-03"), "dayNumber").opacity < 1)
        verify(line(screen, "Dentist"))
        verify(line(screen, "Conference"))
        verify(line(screen, "Design review"))
        verify(line(screen, "1:1 with Sam"))
        // Five events on Thursday do not fit: the last line counts the rest.
        const thursday = cell(screen, "2026-03-26")
        const more = findChild(thursday, "moreEvents")
        verify(more.visible)
        compare(more.text, "+" + thursday.hiddenCount + " more")
        compare(thursday.shownCount + thursday.hiddenCount, 8)
    }

    function test_navigationByToolbarAndKeyboard() {
        const fixture = makeFixture(false)
        const screen = makeScreen(fixture)
        mouseClick(findChild(screen, "nextButton"))
        compare(title(screen), "April 2026")
        keyClick(Qt.Key_PageDown)
        compare(title(screen), "May 2026")
        keyClick(Qt.Key_Left)
        compare(title(screen), "April 2026")
        keyClick(Qt.Key_PageUp)
        keyClick(Qt.Key_PageUp)
        compare(title(screen), "February 2026")
        mouseClick(findChild(screen, "todayButton"))
        compare(title(screen), "March 2026")
        // The week switch names the week; arrows then move by weeks.
        mouseClick(findChild(screen, "weekSegment"))
        verify(screen.isWeekView)
        verify(findChild(screen, "weekPageHost").visible)
        compare(title(screen), "Week of Mar 22-Mar 28")
        keyClick(Qt.Key_Right)
        compare(title(screen), "Week of Mar 29-Apr 4")
        keyClick(Qt.Key_T)
        compare(title(screen), "Week of Mar 22-Mar 28")
        mouseClick(findChild(screen, "monthSegment"))
        verify(findChild(screen, "monthGrid").visible)
    }

    function blockNamed(item, title) {
        if (item.eventMoved !== undefined && item.title === title)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = blockNamed(item.children[i], title)
            if (found)
                return found
        }
        return null
    }

    // One week change is one load: the view model loads the span it shows and the screen adds
    // no load of its own; the new week's blocks come with it.
    function test_aWeekChangeIsOneLoad() {
        const fixture = makeFixture(true)
        fixture.addOfflineEvent("Retro", 31, 11, 60, false, "")
        const screen = createTemporaryObject(weekScreenComponent, testCase,
                                             { viewModel: fixture.viewModel, auth: fixture.auth })
        screens.push(screen)
        screen.forceActiveFocus()
        waitForRendering(screen)
        tryVerify(() => blockNamed(screen, "Lunch") !== null)
        const loads = createTemporaryObject(spyComponent, testCase,
                                            { target: fixture.viewModel, signalName: "eventsChanged" })
        keyClick(Qt.Key_Right)
        compare(title(screen), "Week of Mar 29-Apr 4")
        compare(loads.count, 1)
        verify(blockNamed(screen, "Retro") !== null)
        verify(blockNamed(screen, "Lunch") === null)
        mouseClick(findChild(screen, "previousButton"))
        compare(title(screen), "Week of Mar 22-Mar 28")
        compare(loads.count, 2)
        verify(blockNamed(screen, "Lunch") !== null)
        // Whoever moves the date, the view model loads what it shows, once.
        fixture.viewModel.currentDate = new Date(2026, 2, 31, 12)
        compare(title(screen), "Week of Mar 29-Apr 4")
        compare(loads.count, 3)
        verify(blockNamed(screen, "Retro") !== null)
    }

    function test_theDrawerTogglesCalendarsAndTheChoiceSurvivesARestart() {
        const fixture = makeFixture(true)
        let screen = makeScreen(fixture)
        const drawer = findChild(screen, "calendarDrawer")
        compare(findChild(drawer, "drawerPanel").width, 0)
        mouseClick(findChild(screen, "drawerButton"))
        verify(screen.showCalendarDrawer)
        tryCompare(findChild(drawer, "drawerPanel"), "width", 280)
        const row = findChild(drawer, "calendarRow_local-offline-calendar")
        verify(row)
        verify(row.isVisible)
        mouseClick(row)
        tryCompare(row, "isVisible", false)
        compare(fixture.storedVisibleIDs(), [])
        mouseClick(row)
        tryCompare(row, "isVisible", true)
        compare(fixture.storedVisibleIDs(), ["local-offline-calendar"])
        mouseClick(row)
        tryCompare(row, "isVisible", false)
        // A click beside the drawer closes it.
        const outside = findChild(screen, "outsideTapArea")
        verify(outside.visible)
        mouseClick(outside, 500, 400)
        verify(!screen.showCalendarDrawer)
        tryCompare(findChild(drawer, "drawerPanel"), "width", 0)

        // After a restart the choice is read back before the offline switch stores its own.
        compare(fixture.storedVisibleIDs(), [])
        fixture.restart()
        screen = makeScreen(fixture)
        mouseClick(findChild(screen, "drawerButton"))
        const again = findChild(findChild(screen, "calendarDrawer"),
                                "calendarRow_local-offline-calendar")
        verify(again)
        // Signed out the offline calendar is the one shown calendar again.
        tryCompare(again, "isVisible", true)
        tryCompare(findChild(screen, "drawerPanel"), "width", 280)
        mouseClick(findChild(findChild(screen, "calendarDrawer"), "drawerCloseButton"))
        verify(!screen.showCalendarDrawer)
    }

    function test_theSyncControlFollowsTheData() {
        const fixture = makeFixture(false)
        const screen = makeScreen(fixture)
        const toolbar = findChild(screen, "calendarToolbar")
        tryCompare(toolbar, "syncState", "synced")
        verify(findChild(screen, "syncedCapsule").visible)
        verify(findChild(screen, "offlineBanner").visible)
        compare(findChild(screen, "offlineText").text, "Offline Mode - Events stored locally")
        // Without a user the banner is its icon and text alone.
        verify(findChild(screen, "bannerSignInButton") === null)
        verify(!findChild(screen, "bannerSyncButton").visible)

        // An event made here waits for an upload.
        mouseClick(findChild(screen, "addEventButton"))
        tryCompare(fixture.viewModel.localEventsModel, "count", 1)
        tryCompare(toolbar, "syncState", "sync")
        const button = findChild(screen, "syncButton")
        verify(button.visible)
        verify(button.enabled)
        compare(findChild(screen, "syncCount").text, "(1)")

        // Signed out the upload keeps the event and says so; the button is off while it runs.
        mouseClick(button)
        verify(fixture.viewModel.isSyncing || fixture.viewModel.hasError)
        if (fixture.viewModel.isSyncing)
            verify(!button.enabled || toolbar.syncState === "syncing")
        tryCompare(fixture.viewModel, "isSyncing", false)
        compare(fixture.viewModel.localEventsModel.count, 1)
        verify(fixture.viewModel.errorMessage.indexOf("1 event(s) still need Google sync") === 0)
        compare(toolbar.syncState, "sync")
    }

    function test_deletionThenUndoFromTheToast() {
        const fixture = makeFixture(true)
        const screen = makeScreen(fixture)
        const toast = findChild(screen, "undoToast")
        verify(!toast.shown)
        mouseClick(line(screen, "Dentist"), 10, 8, Qt.RightButton)
        const item = findChild(line(screen, "Dentist"), "deleteEventItem")
        tryVerify(() => item.visible)
        mouseClick(item)
        tryVerify(() => fixture.offlineTitles().indexOf("Dentist") < 0)
        tryVerify(() => toast.shown)
        tryCompare(toast, "opacity", 1)
        compare(findChild(toast, "undoMessage").text, "Deleted \"Dentist\"")
        tryVerify(() => findChild(screen, "eventLine_Dentist") === null)

        mouseClick(findChild(toast, "undoButton"))
        tryVerify(() => !toast.shown)
        // Back once, in the offline store it was deleted from.
        tryCompare(fixture.offlineTitles().filter(t => t === "Dentist"), "length", 1)
        verify(line(screen, "Dentist"))
        compare(fixture.viewModel.localEventsModel.count, 0)
        // The menu's Undo then finds nothing more to bring back.
        const commands = createTemporaryObject(commandsComponent, testCase, {
            calendarUndoManager: fixture.undoManager,
            canUndo: AppUndoManager.canUndo,
            undoMessage: AppUndoManager.undoMessage
        })
        commands.undoRequested.connect(() => AppUndoManager.startUndo())
        commands.undo()
        wait(100)
        compare(fixture.offlineTitles().filter(t => t === "Dentist").length, 1)
    }

    function test_deletionThenUndoFromTheMenu() {
        Fixtures.resetUndoHistory()
        const fixture = makeFixture(true)
        const screen = makeScreen(fixture)
        const commands = createTemporaryObject(commandsComponent, testCase, {
            calendarUndoManager: fixture.undoManager
        })
        commands.canUndo = Qt.binding(() => AppUndoManager.canUndo)
        commands.undoMessage = Qt.binding(() => AppUndoManager.undoMessage)
        commands.undoRequested.connect(() => AppUndoManager.startUndo())
        verify(!commands.canUndo)

        screen.handleEventDeletion(line(screen, "Lunch").event())
        tryVerify(() => findChild(screen, "undoToast").shown)
        // The Edit menu names the same deletion the toast offers.
        verify(commands.canUndo)
        compare(commands.undoTitle, "Undo Delete Event: Lunch")
        commands.undo()
        tryVerify(() => !findChild(screen, "undoToast").shown)
        tryCompare(fixture.offlineTitles().filter(t => t === "Lunch"), "length", 1)
        // Undoing again reaches no second copy.
        commands.undo()
        wait(100)
        compare(fixture.offlineTitles().filter(t => t === "Lunch").length, 1)
        verify(line(screen, "Lunch"))
    }

    function test_theToastsCloseButtonKeepsTheDeletion() {
        const fixture = makeFixture(true)
        const screen = makeScreen(fixture)
        screen.handleEventDeletion(line(screen, "Lunch").event())
        const toast = findChild(screen, "undoToast")
        tryVerify(() => toast.shown)
        tryCompare(toast, "opacity", 1)
        mouseClick(findChild(toast, "dismissButton"))
        tryVerify(() => !toast.shown)
        compare(fixture.offlineTitles().indexOf("Lunch"), -1)
    }

    function editor(screen) {
        let found = null
        tryVerify(() => (found = findChild(screen, "eventEditorHost").item) !== null)
        return found
    }

    function retitle(field, text) {
        field.forceActiveFocus()
        field.selectAll()
        keyClick(Qt.Key_Delete)
        for (const character of text)
            keyClick(character)
    }

    function test_aClickOnAnEventLineEditsThatEventOnly() {
        const fixture = makeFixture(true)
        const screen = makeScreen(fixture, true)
        const before = fixture.offlineTitles().length
        mouseClick(line(screen, "Lunch"))
        const panel = editor(screen)
        // One click, one action: the day under the line is not tapped as well.
        compare(screen.eventEditingMode.mode, "edit")
        wait(50)
        compare(screen.eventEditingMode.mode, "edit")
        verify(panel.isEditing)
        const field = findChild(panel, "panelTitle")
        compare(field.text, "Lunch")
        retitle(field, "Brunch")
        // Return in the title saves.
        keyClick(Qt.Key_Return)
        tryVerify(() => !screen.showingEventEditor)
        tryVerify(() => fixture.offlineTitles().indexOf("Brunch") >= 0)
        compare(fixture.offlineTitles().length, before)
        compare(fixture.offlineTitles().indexOf("Lunch"), -1)
        compare(fixture.viewModel.localEventsModel.count, 0)

        // A click on the day beside the lines makes a new event at 09:00 of it.
        mouseClick(cell(screen, "2026-03-18"), 60, 60)
        compare(editor(screen).isEditing, false)
        compare(screen.eventEditingMode.mode, "create")
        compare(screen.eventEditingMode.event.startTime.getHours(), 9)
        compare(screen.eventEditingMode.event.startTime.getDate(), 18)
    }

    // The week page's blocks, task blocks among them, and a month grid first made after the
    // screen opened on the week page lay out without a loop: the month line's time keeps its
    // own width, hidden or shown.
    function test_aMonthGridMadeAfterTheWeekPageLaysOutWithoutALoop() {
        failOnWarning(/Binding loop/)
        const fixture = makeFixture(true)
        fixture.addOfflineEvent("Lunch", 25, 12, 60, false, "")
        const screen = createTemporaryObject(fullScreenComponent, testCase,
                                             { viewModel: fixture.viewModel, auth: fixture.auth,
                                               isWeekView: true })
        screens.push(screen)
        waitForRendering(screen)
        screen.isWeekView = false
        const row = line(screen, "Lunch")
        const time = findChild(row, "eventLineTime")
        const title = findChild(row, "eventLineTitle")
        tryVerify(() => time.visible && time.width > 0)
        verify(title.x >= time.x + time.width)
    }

    // While the editor edits an event, a click on a day, Ctrl+N or a drag on the week page
    // opens nothing over it: Save changes that event once, adds none, and is undone as the
    // update it was.
    function test_anOpenEditorKeepsItsEvent_data() {
        return [{ tag: "day click" }, { tag: "Ctrl+N" }, { tag: "week-page drag" }]
    }

    function test_anOpenEditorKeepsItsEvent(data) {
        const fixture = makeFixture(false)
        fixture.addOfflineEvent("Lunch", 25, 12, 60, false, "")
        fixture.addOfflineEvent("Retro", 26, 15, 30, false, "")
        editorViewModel = fixture.viewModel
        const screen = createTemporaryObject(fullScreenComponent, testCase,
                                             { viewModel: fixture.viewModel, auth: fixture.auth,
                                               isWeekView: false })
        screens.push(screen)
        screen.forceActiveFocus()
        waitForRendering(screen)
        const before = fixture.offlineTitles().length
        mouseClick(line(screen, "Lunch"))
        const panel = editor(screen)
        verify(panel.isEditing)
        const field = findChild(panel, "panelTitle")
        tryCompare(field, "text", "Lunch")
        retitle(field, "Brunch")
        compare(field.text, "Brunch")

        if (data.tag === "day click") {
            // A day beside the editor, on its empty part.
            const day = cell(screen, "2026-03-07")
            verify(!panel.contains(panel.mapFromItem(day, 60, 60)))
            mouseClick(day, 60, 60)
        } else if (data.tag === "Ctrl+N") {
            keySequence("Ctrl+N")
        } else {
            // The week page behind the editor ends a drag on an empty slot.
            screen.isWeekView = true
            const page = findChild(screen, "weekPageHost").item
            tryVerify(() => page !== null)
            page.eventCreated(fixture.viewModel.newEvent(new Date(2026, 2, 24, 14),
                                                         new Date(2026, 2, 24, 15)))
        }
        wait(50)
        compare(screen.eventEditingMode.mode, "edit")
        compare(editor(screen), panel)
        verify(panel.isEditing)
        mouseClick(findChild(panel, "panelSave"))
        tryVerify(() => !screen.showingEventEditor)
        tryVerify(() => fixture.offlineTitles().indexOf("Brunch") >= 0)
        compare(fixture.offlineTitles().length, before)
        compare(fixture.offlineTitles().indexOf("Lunch"), -1)
        compare(fixture.viewModel.localEventsModel.count, 0)
        compare(AppUndoManager.undoMessage, "Update Event: Brunch")
    }

    function test_theDrawerTakesItsClicksAndKeys() {
        const fixture = makeFixture(true)
        const screen = makeScreen(fixture, true)
        keySequence("Ctrl+Shift+C")
        verify(screen.showCalendarDrawer)
        const panel = findChild(screen, "drawerPanel")
        tryCompare(panel, "width", 280)
        // Below the one row, over the month's cells: the drawer keeps the click.
        mouseClick(panel, 140, panel.height - 40)
        wait(50)
        verify(!screen.showingEventEditor)
        verify(screen.showCalendarDrawer)
        compare(findChild(panel, "drawerSection_This Computer").text, "This Computer")
        // Escape closes it; the shortcut opens and closes it.
        keyClick(Qt.Key_Escape)
        verify(!screen.showCalendarDrawer)
        tryCompare(panel, "width", 0)
        keySequence("Ctrl+Shift+C")
        verify(screen.showCalendarDrawer)
        keySequence("Ctrl+Shift+C")
        verify(!screen.showCalendarDrawer)
        // Closed, the same place belongs to the month grid again.
        tryCompare(panel, "width", 0)
        mouseClick(panel.parent, 140, panel.height - 40)
        verify(screen.showingEventEditor)
    }

    function test_newEventByKeyboard() {
        const fixture = makeFixture(false)
        const screen = makeScreen(fixture, true)
        keySequence("Ctrl+N")
        const panel = editor(screen)
        compare(screen.eventEditingMode.mode, "create")
        // The next full hour after 10:00.
        compare(screen.eventEditingMode.event.startTime.getHours(), 11)
        retitle(findChild(panel, "panelTitle"), "Call")
        keyClick(Qt.Key_Return)
        tryCompare(fixture.viewModel.localEventsModel, "count", 1)
        verify(!screen.showingEventEditor)
    }

    function test_theToolbarsButtonsStayPutAndTakeReturn() {
        const fixture = makeFixture(false)
        const screen = makeScreen(fixture)
        const next = findChild(screen, "nextButton")
        const place = () => next.mapToItem(screen, 0, 0).x
        const first = place()
        // "May 2026" is far narrower than "September 2026".
        for (const month of ["April 2026", "May 2026", "June 2026", "July 2026", "August 2026",
                             "September 2026"]) {
            mouseClick(next)
            compare(title(screen), month)
            compare(place(), first)
        }
        mouseClick(findChild(screen, "weekSegment"))
        waitForRendering(screen)
        compare(place(), first)
        // Return acts as Space does on the focused button.
        next.forceActiveFocus()
        const week = title(screen)
        keyClick(Qt.Key_Return)
        verify(title(screen) !== week)
        findChild(screen, "monthSegment").forceActiveFocus()
        keyClick(Qt.Key_Enter)
        verify(!screen.isWeekView)
    }
}
