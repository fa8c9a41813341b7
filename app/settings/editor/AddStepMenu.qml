import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The "Add Step" pull-down: a button as wide as its title and the menu of ready-made steps in
// its two sections, "Quick" and "Other".
Button {
    id: button

    required property var menu
    property string title: ""

    // The menu's lines: each section's header, the dividers and the items, in order.
    readonly property var lines: {
        const result = []
        const items = button.menu.items
        for (let i = 0; i < items.length; ++i) {
            if (i === 0 || items[i - 1].section !== items[i].section)
                result.push({ "kind": "header", "title": items[i].section, "help": "", "index": -1 })
            if (items[i].dividerBefore)
                result.push({ "kind": "divider", "title": "", "help": "", "index": -1 })
            result.push({ "kind": "item", "title": items[i].title, "help": items[i].help, "index": items[i].index })
        }
        return result
    }

    text: button.title
    leftPadding: Look.largeSpacing
    rightPadding: Look.spacing
    onClicked: popup.open()

    contentItem: Row {
        spacing: Look.mediumSpacing

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: button.title
            color: Look.primaryText
            font.pixelSize: Look.bodySize
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: Look.glyph("chevron.down")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.captionSize)
            color: Look.secondaryText
        }
    }

    Menu {
        id: popup
        objectName: "addStepPopup"
        y: -height
        width: 260
        background: MenuCard {}

        Repeater {
            model: button.lines

            // qmllint disable unqualified
            delegate: EditorMenuItem {
                id: line

                required property var modelData
                readonly property bool isItem: modelData.kind === "item"

                objectName: isItem ? "addStepItem" + modelData.index : ""
                enabled: isItem
                height: modelData.kind === "divider" ? 9 : implicitHeight
                text: modelData.title
                // Some steps ask through a dialog of their own first: the menu goes before it shows.
                onTriggered: {
                    popup.close()
                    button.menu.choose(modelData.index)
                }

                contentItem: Item {
                    implicitWidth: 200
                    implicitHeight: 18

                    Text {
                        visible: line.modelData.kind !== "divider"
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: line.text
                        color: !line.isItem ? Look.secondaryText : (line.highlighted ? Look.white : Look.primaryText)
                        font.pixelSize: line.isItem ? Look.bodySize : Look.subheadlineSize
                        font.weight: line.isItem ? Font.Normal : Font.DemiBold
                    }

                    Rectangle {
                        visible: line.modelData.kind === "divider"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: Look.separator
                    }
                }

                ToolTip.visible: hovered && modelData.help !== ""
                ToolTip.delay: Look.toolTipDelay
                ToolTip.text: modelData.help
            }
            // qmllint enable unqualified
        }
    }
}
