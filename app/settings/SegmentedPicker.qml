import QtQuick
import Tovik

// A row of joined segments, one of them chosen.
Rectangle {
    id: picker

    // Each option as {title, value}.
    property var options: []
    property string value: ""

    signal chosen(string value)

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: 26
    radius: Look.controlRadius
    color: Look.deepBackground
    border.color: Look.separator

    Row {
        id: segments
        x: 2
        y: 2
        height: parent.height - 4

        // The linter of Qt 6.4 cannot see ids outside a delegate with required properties and
        // reports them as unqualified; they resolve at run time.
        Repeater {
            model: picker.options

            Rectangle {
                id: segment

                required property var modelData
                readonly property bool selected: modelData.value === picker.value // qmllint disable unqualified

                objectName: "segment-" + modelData.value
                width: Math.max(64, title.implicitWidth + 24)
                height: segments.height // qmllint disable unqualified
                radius: Look.innerRadius
                color: selected ? Look.accent : (hover.hovered ? Look.hoverFill : "transparent")

                Text {
                    id: title
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: segment.modelData.title
                    color: Look.primaryText
                    font.pixelSize: Look.calloutSize
                    font.weight: segment.selected ? Font.DemiBold : Font.Normal
                }

                HoverHandler {
                    id: hover
                }

                TapHandler {
                    onTapped: picker.chosen(segment.modelData.value) // qmllint disable unqualified
                }
            }
        }
    }
}
