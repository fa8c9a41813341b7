import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Controls.Fusion.impl
import Tovik

// A text of several lines in a step row, growing downwards from one line to `maximumLines`; like
// the one-line field, it shows the stored value except while the person types in it.
TextArea {
    id: area

    property string shown: ""
    property int maximumLines: 4
    property bool monospaced: false

    signal edited(string text)

    readonly property real lineHeight: fontMetrics.lineSpacing

    height: Math.min(Math.max(implicitHeight, 24), maximumLines * lineHeight + topPadding + bottomPadding)
    topPadding: Look.smallSpacing
    bottomPadding: Look.smallSpacing
    font.pixelSize: Look.calloutSize
    wrapMode: TextEdit.Wrap
    selectByMouse: true
    onShownChanged: if (!activeFocus) text = shown
    onActiveFocusChanged: if (!activeFocus) text = shown
    Component.onCompleted: {
        if (area.monospaced)
            font.family = "monospace"
        text = shown
    }
    onTextChanged: if (activeFocus && text !== shown) area.edited(text)

    // Fusion draws a text area without a frame; it must read as a field like the one-line ones.
    background: Rectangle {
        color: area.palette.base
        border.color: area.activeFocus ? Fusion.highlightedOutline(area.palette) : Fusion.outline(area.palette)
        radius: 2
    }

    FontMetrics {
        id: fontMetrics
        font: area.font
    }
}
