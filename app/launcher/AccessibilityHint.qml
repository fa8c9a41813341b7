import QtQuick
import Tovik

// Why fewer workspaces may show as open; nothing on this desktop can grant window access, so
// only the explanation is shown.
Item {
    id: hint

    required property LauncherController controller

    visible: controller.showsAccessibilityHint
    implicitHeight: visible ? label.implicitHeight + 20 : 0

    Row {
        id: label

        anchors.centerIn: parent
        spacing: Look.mediumSpacing

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: Look.glyph("lock.open")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.calloutSize)
            color: Look.secondaryText
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: hint.controller.texts.accessibilityHint
            font.pixelSize: Look.calloutSize
            color: Look.secondaryText
        }
    }
}
