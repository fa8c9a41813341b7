import QtQuick
import Tovik

// A labelled line of a step row: the label on the leading side, at a fixed width so the fields of
// one row line up, and the field filling the rest.
Item {
    id: line

    property string label: ""
    default property alias content: field.data
    readonly property real fieldWidth: width - field.x

    width: parent ? parent.width : 300
    // The first child is the field; others (a drop target) only cover it.
    implicitHeight: Math.max(labelText.implicitHeight, field.children.length > 0 ? field.children[0].height : 0, 24)

    Text {
        id: labelText
        width: 84
        height: Math.min(line.implicitHeight, 24)
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: line.label
        color: Look.secondaryText
        font.pixelSize: Look.calloutSize
        elide: Text.ElideRight
    }

    Item {
        id: field
        x: labelText.width + 8
        width: line.width - x
        height: line.implicitHeight
    }
}
