import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The exact name of a Shortcut, and a menu of the person's Shortcuts when they could be listed.
StepFieldRow {
    id: shortcutField

    required property var field

    label: field.label
    Component.onCompleted: field.loadShortcuts()

    Row {
        width: shortcutField.fieldWidth
        spacing: Look.mediumSpacing

        StepTextField {
            objectName: "shortcutName"
            width: parent.width - (menuButton.visible ? menuButton.width + 6 : 0)
            shown: shortcutField.field.name
            placeholderText: shortcutField.field.prompt
            onEdited: text => shortcutField.field.setName(text)
        }

        ToolButton {
            id: menuButton
            objectName: "shortcutMenu"
            visible: shortcutItems.count > 0
            width: 24
            height: Look.fieldHeight
            padding: 0
            flat: true
            contentItem: Text {
                textFormat: Text.PlainText
                text: Look.glyph("list.bullet")
                font.family: Look.symbolFont
                font.pixelSize: Look.symbolPixelSize(Look.bodySize)
                color: Look.secondaryText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: menu.popup()
            ToolTip.visible: hovered
            ToolTip.delay: Look.toolTipDelay
            ToolTip.text: shortcutField.field.menuHelp

            Menu {
                id: menu

                objectName: "shortcutList"

                Repeater {
                    id: shortcutItems

                    model: shortcutField.field.available

                    // qmllint disable unqualified
                    delegate: EditorMenuItem {
                        required property string name
                        text: Look.shownLine(name)
                        onTriggered: shortcutField.field.setName(name)
                    }
                    // qmllint enable unqualified
                }
            }
        }
    }
}
