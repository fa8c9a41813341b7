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
        height: 24
        font.pixelSize: 12
        implicitContentWidthPolicy: ComboBox.WidestText
        model: picker.items
        currentIndex: picker.currentIndex
        // A symbol of the icon font rather than the style's arrow image, like the rest of the form.
        indicator: Text {
            x: box.mirrored ? box.padding : box.width - width - box.padding
            y: (box.height - height) / 2
            width: 16
            horizontalAlignment: Text.AlignHCenter
            text: Look.glyph("chevron.down")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(12)
            color: Look.secondaryText
        }
        onActivated: index => {
            picker.chosen(index)
            currentIndex = Qt.binding(() => picker.currentIndex)
        }

        HoverHandler {
            id: hover
        }

        ToolTip.visible: picker.help !== "" && hover.hovered
        ToolTip.delay: 500
        ToolTip.text: picker.help
    }
}
