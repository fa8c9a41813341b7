import QtQuick
import Tovik

// A raised card of the detail pane: an optional title with its symbol, then the content.
Rectangle {
    id: card

    property string title: ""
    property string symbol: ""
    property color outline: Look.separator
    property int spacing: 6
    default property alias content: body.data

    implicitHeight: column.implicitHeight + 24
    radius: Look.cardRadius
    color: Look.cardBackground
    border.width: 1
    border.color: card.outline

    Column {
        id: column

        x: Look.gutter
        y: 12
        width: card.width - 24
        spacing: card.spacing

        Row {
            visible: card.title !== ""
            spacing: Look.mediumSpacing

            PaneSymbol {
                name: card.symbol
                size: Look.calloutSize
            }

            Text {
                textFormat: Text.PlainText
                text: card.title
                font.pixelSize: Look.calloutSize
                font.weight: Font.DemiBold
                color: Look.secondaryText
            }
        }

        Column {
            id: body

            width: parent.width
            spacing: card.spacing
        }
    }
}
