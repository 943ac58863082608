import QtQuick
import QtTest
import Tovrela
import TovrelaTest

// Every top-level view of the module, built with fixture data; the runner fails the whole run
// on any QML warning or error these produce.
TestCase {
    id: testCase

    name: "TopLevelViews"
    width: 1200
    height: 800
    visible: true
    when: windowShown

    Component {
        id: loadingComponent
        LoadingView { width: 1200; height: 800 }
    }
    Component {
        id: contentComponent
        ContentView { width: 1200; height: 800 }
    }
    Component {
        id: accountComponent
        AccountView { width: 1000; height: 800 }
    }
    Component {
        id: mainComponent
        Main {}
    }

    function test_loadingView_data() {
        return [
            { tag: "start", progress: 0.0, message: "Initializing..." },
            { tag: "halfway", progress: 0.5, message: "Loading task lists..." },
            { tag: "ready", progress: 1.0, message: "Ready!" }
        ]
    }

    function test_loadingView(data) {
        const view = createTemporaryObject(loadingComponent, testCase,
                                           { progress: data.progress, message: data.message })
        verify(view)
        waitForRendering(view)
        compare(findChild(view, "loadingMessage").text, data.message)
        compare(findChild(view, "loadingProgressBar").value, data.progress)
    }

    function test_contentViewWithEveryScreen_data() {
        return [
            { tag: "welcome", key: "" },
            { tag: "calendar", key: "calendar" },
            { tag: "tasklists", key: "tasklists" },
            { tag: "account", key: "account" }
        ]
    }

    function test_contentViewWithEveryScreen(data) {
        const root = Fixtures.makeAppViewModels()
        const view = createTemporaryObject(contentComponent, testCase,
                                           { appViewModels: root, auth: root.auth })
        verify(view)
        findChild(view, "sidebar").selectedItem = data.key
        waitForRendering(view)
        compare(view.currentScreen, data.key)
        compare(findChild(view, "welcome").visible, data.key === "")
    }

    function test_accountView() {
        const view = createTemporaryObject(accountComponent, testCase)
        verify(view)
        waitForRendering(view)
        verify(!view.viewModel.signedIn)
    }

    function test_mainThroughTheWholeStartUp() {
        const root = Fixtures.makeAppViewModels()
        const window = createTemporaryObject(mainComponent, null,
                                             { appViewModels: root, visible: true })
        verify(window)
        const content = findChild(window.contentItem, "content")
        verify(content.item instanceof LoadingView)
        waitForRendering(window.contentItem)
        tryVerify(() => content.item instanceof ContentView, 3000)
        // The main content may have been drawn while the loader was awaited; a frame asked for
        // draws it again rather than waiting for one that nothing asks for.
        window.update()
        verify(waitForRendering(window.contentItem))
    }
}
