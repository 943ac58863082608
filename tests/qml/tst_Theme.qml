import QtQuick
import QtTest
import Tovrela

TestCase {
    id: testCase

    name: "Theme"
    width: 200
    height: 200
    visible: true
    when: windowShown

    Component {
        id: underComponent

        Rectangle {
            width: 100
            height: 100
        }
    }

    Component {
        id: glassComponent

        GlassBackground {
            width: 100
            height: 100
        }
    }

    function test_colours_data() {
        return [
            { tag: "background", name: "background", hex: "#0A1F0A", alpha: 1.0 },
            { tag: "toolbarBackground", name: "toolbarBackground", hex: "#0A1F0A", alpha: 1.0 },
            { tag: "secondaryBackground", name: "secondaryBackground", hex: "#142514", alpha: 1.0 },
            { tag: "groupedBackground", name: "groupedBackground", hex: "#1A2F1A", alpha: 1.0 },
            { tag: "primaryText", name: "primaryText", hex: "#FEF3B0", alpha: 1.0 },
            { tag: "secondaryText", name: "secondaryText", hex: "#FEF3B0", alpha: 0.8 },
            { tag: "tertiaryText", name: "tertiaryText", hex: "#FEF3B0", alpha: 0.6 },
            { tag: "border", name: "border", hex: "#8CD97B", alpha: 0.4 },
            { tag: "accent", name: "accent", hex: "#8CD97B", alpha: 1.0 },
            { tag: "error", name: "error", hex: "#E88B2E", alpha: 1.0 },
            { tag: "taskHigh", name: "taskHigh", hex: "#C7513A", alpha: 1.0 },
            { tag: "warning", name: "warning", hex: "#F9A825", alpha: 1.0 },
            { tag: "pebble", name: "pebble", hex: "#C9C5B8", alpha: 1.0 },
            { tag: "sunflower", name: "sunflower", hex: "#FCD74C", alpha: 1.0 },
            { tag: "brand", name: "brand", hex: "#B55A4B", alpha: 1.0 }
        ]
    }

    // The views read the same values as the C++ side, translucency included.
    function test_colours(data) {
        const colour = Theme[data.name]
        compare(Theme.hex(colour), data.hex)
        fuzzyCompare(colour.a, data.alpha, 0.01)
    }

    function test_paletteAndTypeSizes() {
        compare(Theme.largeTitleSize, 26)
        compare(Theme.bodySize, 13)
        compare(Theme.captionSize, 10)
        compare(Theme.categoryColorHexes.length, 11)
        compare(Theme.defaultCategoryColorHex, "#78B9E6")
        compare(Theme.hex(Theme.color("#78b9e6")), "#78B9E6")
    }

    Component {
        id: layersComponent

        Item {
            property alias backdrop: backdropRect.color
            property alias tint: tintRect.color
            property alias flattened: flatRect.color

            width: 20
            height: 10

            Rectangle { id: backdropRect; width: 20; height: 10 }
            Rectangle { id: tintRect; width: 10; height: 10 }
            Rectangle { id: flatRect; x: 10; width: 10; height: 10 }
        }
    }

    // Over an opaque backdrop the mixed colour looks exactly as the translucent tint drawn
    // over it; over one that lets something through, the tint stays translucent.
    function test_over_data() {
        return [
            { tag: "the screen's background", tint: Theme.background, opacity: 0.85,
              backdrop: Theme.toolbarBackground },
            { tag: "a column on the board", tint: Theme.groupedBackground, opacity: 0.85,
              backdrop: Theme.background },
            { tag: "a translucent tint", tint: Theme.border, opacity: 0.5,
              backdrop: Theme.groupedBackground },
            { tag: "light over dark", tint: Theme.color("#FEF3B0"), opacity: 0.3,
              backdrop: Theme.color("#0A1F0A") }
        ]
    }

    function test_over(data) {
        const flat = Theme.over(data.tint, data.opacity, data.backdrop)
        compare(flat.a, 1.0)
        const layers = createTemporaryObject(layersComponent, testCase, {
            backdrop: data.backdrop,
            tint: Qt.rgba(data.tint.r, data.tint.g, data.tint.b, data.tint.a * data.opacity),
            flattened: flat
        })
        waitForRendering(layers)
        const image = grabImage(layers)
        const blended = image.pixel(5, 5)
        const mixed = image.pixel(15, 5)
        for (const channel of ["r", "g", "b"])
            verify(Math.abs(blended[channel] - mixed[channel]) <= 1 / 255 + 1e-6,
                   channel + ": " + blended[channel] * 255 + " drawn, " + mixed[channel] * 255 + " mixed")
    }

    function test_overATranslucentBackdropKeepsTheTintTranslucent() {
        const tint = Theme.over(Theme.groupedBackground, 0.85, "transparent")
        compare(Theme.hex(tint), Theme.hex(Theme.groupedBackground))
        fuzzyCompare(tint.a, 0.85, 0.01)
        fuzzyCompare(Theme.over(Theme.border, 0.5, Qt.rgba(0, 0, 0, 0.5)).a, 0.2, 0.01)
    }

    // The tint at the caller's opacity under a fixed translucent veil standing in for the blur.
    // The glass looks as its tint at its opacity with the veil over it, on whatever is under it.
    function test_glassLayers_data() {
        return [
            { tag: "on white", under: "#FFFFFF", fillOpacity: 0.3 },
            { tag: "on the accent", under: "#8CD97B", fillOpacity: 0.85 },
            { tag: "opaque tint", under: "#FFFFFF", fillOpacity: 1.0 }
        ]
    }

    function test_glassLayers(data) {
        const under = createTemporaryObject(underComponent, testCase, { color: data.under })
        const glass = glassComponent.createObject(under, { color: Theme.secondaryBackground,
                                                           fillOpacity: data.fillOpacity })
        compare(glass.opacity, 1.0)
        compare(findChild(glass, "glassFill").width, 100)
        waitForRendering(under)
        const shown = grabImage(under).pixel(50, 50)
        const over = (top, alpha, bottom) => top * alpha + bottom * (1 - alpha)
        const tint = Theme.secondaryBackground
        const bottom = Qt.color(data.under)
        for (const channel of ["r", "g", "b"]) {
            const tinted = over(tint[channel], data.fillOpacity, bottom[channel])
            const expected = over(Qt.color("#1E1E1E")[channel], 0.3, tinted)
            verify(Math.abs(shown[channel] - expected) <= 2 / 255,
                   channel + ": " + shown[channel] + " for " + expected)
        }
    }
}
