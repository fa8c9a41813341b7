import QtQuick
import Tovik

// What the application may do on this desktop, read again every 1.5 s while it is on screen.
// Nothing here grants either permission, so the rows only tell.
FormSection {
    id: section

    required property var permissions

    header: "Permissions"
    footer: section.permissions.footer

    Component.onCompleted: section.permissions.active = section.visible
    Component.onDestruction: section.permissions.active = false
    onVisibleChanged: section.permissions.active = section.visible

    Repeater {
        model: [section.permissions.windowAccessRow, section.permissions.notificationsRow]

        FormRow {
            id: permissionRow

            required property var modelData
            required property int index

            objectName: "permission-" + index
            implicitHeight: Math.max(symbol.implicitHeight, texts.implicitHeight) + 18

            Row {
                spacing: Look.spacing

                Text {
                    id: symbol
                    objectName: "permissionSymbol"
                    textFormat: Text.PlainText
                    text: Look.glyph(permissionRow.modelData.symbol)
                    font.family: Look.symbolFont
                    font.pixelSize: Look.symbolPixelSize(Look.title3Size)
                    color: permissionRow.modelData.tone === "allowed" ? Look.green
                         : permissionRow.modelData.tone === "refused" ? Look.tint("orange", "")
                         : Look.secondaryText
                }

                Column {
                    id: texts
                    spacing: Look.tinySpacing
                    width: permissionRow.width - symbol.width - 32

                    Text {
                        objectName: "permissionTitle"
                        textFormat: Text.PlainText
                        text: permissionRow.modelData.title
                        color: Look.primaryText
                        font.pixelSize: Look.bodySize
                    }

                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: permissionRow.modelData.description
                        color: Look.secondaryText
                        font.pixelSize: Look.captionSize
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
