import QtQuick
import QtQuick.Controls
import Tovrela

// A button of a dialog's footer that Return presses as well as Space and a click, ringed when
// the keyboard is on it.
Button {
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    FocusRing {}
}
