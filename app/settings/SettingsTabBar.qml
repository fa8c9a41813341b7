import QtQuick
import Tovik

// The Settings window's tabs: a symbol over each title, the chosen one on an accent-tinted tile.
Item {
    id: bar

    property string current: ""

    signal chosen(string tab)

    implicitWidth: tabs.implicitWidth + 24
    implicitHeight: tabs.implicitHeight + 16

    Row {
        id: tabs
        anchors.centerIn: parent
        spacing: Look.smallSpacing

        // The linter of Qt 6.4 cannot see ids outside a delegate with required properties and
        // reports them as unqualified; they resolve at run time.
        Repeater {
            model: [{ "tab": "workspaces", "title": "Workspaces", "symbol": "square.stack" },
                    { "tab": "general", "title": "General", "symbol": "gearshape" },
                    { "tab": "about", "title": "About", "symbol": "info.circle" }]

            Rectangle {
                id: tabButton

                required property var modelData
                readonly property bool selected: bar.current === modelData.tab // qmllint disable unqualified

                objectName: "tab-" + modelData.tab
                width: Math.max(76, title.implicitWidth + 20)
                height: 50
                radius: Look.controlRadius
                color: selected ? Look.faded(Look.accent, 0.22)
                     : hover.hovered ? Look.hoverFill : "transparent"

                Column {
                    anchors.centerIn: parent
                    spacing: 3

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: Look.glyph(tabButton.modelData.symbol)
                        font.family: Look.symbolFont
                        font.pixelSize: Look.symbolPixelSize(Look.tabSymbolSize)
                        color: tabButton.selected ? Look.accent : Look.secondaryText
                    }

                    Text {
                        id: title
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: tabButton.modelData.title
                        font.pixelSize: Look.subheadlineSize
                        color: tabButton.selected ? Look.accent : Look.secondaryText
                    }
                }

                HoverHandler {
                    id: hover
                }

                TapHandler {
                    onTapped: bar.chosen(tabButton.modelData.tab) // qmllint disable unqualified
                }
            }
        }
    }
}
