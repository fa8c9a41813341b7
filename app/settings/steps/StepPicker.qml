import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// A labelled picker of a step row. It shows the item the model reports; a choice the model does
// not take (a guard that needs a folder the workspace does not have) snaps back to it.
StepFieldRow {
    id: picker

    property var items: []
    property int currentIndex: -1
    property string help: ""

    signal chosen(int index)

    ComboBox {
        id: box
        objectName: "picker"
        width: Math.min(picker.fieldWidth, Math.max(160, implicitWidth))
        height: Look.fieldHeight
        font.pixelSize: Look.calloutSize
        implicitContentWidthPolicy: ComboBox.WidestText
        model: picker.items
        currentIndex: picker.currentIndex
        // A symbol of the icon font rather than the style's arrow image, like the rest of the form.
        indicator: Text {
            x: box.mirrored ? box.padding : box.width - width - box.padding
            y: (box.height - height) / 2
            width: 16
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: Look.glyph("chevron.down")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.calloutSize)
            color: Look.secondaryText
        }
        // The items may be names other programs chose (sound devices): shown as plain text.
        // qmllint disable unqualified
        delegate: EditorMenuItem {
            required property var modelData
            required property int index

            width: ListView.view ? ListView.view.width : implicitWidth
            text: Look.shownLine(modelData)
            font.weight: box.currentIndex === index ? Font.DemiBold : Font.Normal
            highlighted: box.highlightedIndex === index
            hoverEnabled: box.hoverEnabled
        }
        // qmllint enable unqualified
        onActivated: index => {
            picker.chosen(index)
            currentIndex = Qt.binding(() => picker.currentIndex)
        }

        HoverHandler {
            id: hover
        }

        ToolTip.visible: picker.help !== "" && hover.hovered
        ToolTip.delay: Look.toolTipDelay
        ToolTip.text: picker.help
    }
}
