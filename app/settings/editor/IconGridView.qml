import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The icon picker's content: the search row, then the grid of matching symbols (a typed symbol
// name first), or a note when nothing matches.
Column {
    id: view

    required property var grid
    property var symbol: null

    signal chosen(var value)

    // True while on screen: the search field takes the keys.
    property bool shown: false

    onShownChanged: if (shown) search.forceActiveFocus()

    width: 360

    Row {
        padding: Look.spacing
        spacing: Look.mediumSpacing

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: Look.glyph("magnifyingglass")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.bodySize)
            color: Look.secondaryText
        }

        TextField {
            id: search
            objectName: "iconSearch"
            anchors.verticalCenter: parent.verticalCenter
            width: 360 - 16 - 12 - 20 - defaultButton.width
            placeholderText: "Search icons"
            text: view.grid.query
            background: Item {}
            onTextEdited: view.grid.query = text
        }

        Button {
            id: defaultButton
            objectName: "defaultIcon"
            anchors.verticalCenter: parent.verticalCenter
            text: "Default"
            font.pixelSize: Look.subheadlineSize
            onClicked: view.chosen(null)
            ToolTip.visible: hovered
            ToolTip.delay: Look.toolTipDelay
            ToolTip.text: view.grid.defaultHelp
        }
    }

    Rectangle {
        width: view.width
        height: 1
        color: Look.separator
    }

    ScrollView {
        width: view.width
        height: 260
        clip: true
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        Column {
            width: view.width

            Grid {
                objectName: "iconGrid"
                x: (view.width - width) / 2
                topPadding: Look.spacing
                bottomPadding: Look.spacing
                columns: 9
                columnSpacing: Look.smallSpacing
                rowSpacing: Look.smallSpacing

                Repeater {
                    model: view.grid.tiles

                    // qmllint disable unqualified
                    delegate: AbstractButton {
                        id: tile

                        required property string name
                        required property string glyph
                        readonly property bool current: view.grid.isChosen(name, view.symbol)

                        objectName: "tile_" + name
                        width: 34
                        height: 30
                        hoverEnabled: true
                        onClicked: view.chosen(view.grid.choiceFor(name))

                        background: Rectangle {
                            radius: Look.smallRadius
                            color: tile.current ? Look.faded(Look.accent, 0.3)
                                                : (tile.hovered ? Look.hoverFill : "transparent")
                        }

                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: tile.glyph
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.family: Look.symbolFont
                            font.pixelSize: Look.symbolPixelSize(Look.title3Size)
                            color: Look.primaryText
                        }

                        ToolTip.visible: hovered
                        ToolTip.delay: Look.toolTipDelay
                        ToolTip.text: name
                    }
                    // qmllint enable unqualified
                }
            }

            Text {
                objectName: "noIcons"
                visible: view.grid.showsNoMatch
                width: view.width
                bottomPadding: Look.gutter
                topPadding: Look.spacing
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: view.grid.noMatchText
                color: Look.secondaryText
                font.pixelSize: Look.captionSize
            }
        }
    }
}
