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
    radius: 9
    color: Look.cardBackground
    border.width: 1
    border.color: card.outline

    Column {
        id: column

        x: 12
        y: 12
        width: card.width - 24
        spacing: card.spacing

        Row {
            visible: card.title !== ""
            spacing: 6

            PaneSymbol {
                name: card.symbol
                size: 12
            }

            Text {
                textFormat: Text.PlainText
                text: card.title
                font.pixelSize: 12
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
