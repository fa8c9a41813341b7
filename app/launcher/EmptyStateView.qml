import QtQuick
import Tovik

// A symbol, a title and a message centred in the space, with optional buttons under them.
Item {
    id: empty

    property string symbol
    property string title
    property string message
    default property alias actions: actionRow.data

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 56

    Column {
        id: column

        objectName: "emptyContent"
        // Centred in whatever height the view is given, 28 from its edges at the least.
        y: Math.max(28, (empty.height - column.implicitHeight) / 2)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Look.largeSpacing

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            radius: 24
            color: Look.subtleFill

            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: Look.glyph(empty.symbol)
                font.family: Look.symbolFont
                font.pixelSize: Look.symbolPixelSize(Look.title1Size)
                color: Look.secondaryText
            }
        }

        Text {
            objectName: "title"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: Look.shownLine(empty.title)
            font.pixelSize: Look.prominentSize
            font.weight: Font.DemiBold
            color: Look.primaryText
        }

        Text {
            objectName: "message"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(380, Math.max(0, empty.width - 40))
            textFormat: Text.PlainText
            text: Look.shownLine(empty.message)
            font.pixelSize: Look.bodySize // 12.5, rounded: pixel sizes are whole numbers
            color: Look.secondaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Row {
            id: actionRow

            anchors.horizontalCenter: parent.horizontalCenter
            visible: children.length > 0
            topPadding: Look.tinySpacing
            spacing: Look.spacing
        }
    }
}
