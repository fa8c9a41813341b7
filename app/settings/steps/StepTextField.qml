import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// A one-line text field of a step row. It shows the stored value, except while the person types
// in it: a text that is not stored as typed (an address that does not parse yet, a number being
// entered) must not be replaced under the cursor.
TextField {
    id: input

    property string shown: ""
    property bool monospaced: false

    signal edited(string text)

    height: Look.fieldHeight
    topPadding: 3
    bottomPadding: 3
    font.pixelSize: Look.calloutSize
    selectByMouse: true
    onShownChanged: if (!activeFocus) text = shown
    onActiveFocusChanged: if (!activeFocus) text = shown
    Component.onCompleted: {
        if (input.monospaced)
            font.family = "monospace"
        text = shown
    }
    onTextEdited: input.edited(text)
}
