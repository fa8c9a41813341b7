import QtQuick
import Tovik

// Holds the Workspaces tab's place until the workspace editor is part of the window.
Item {
    implicitWidth: 620
    implicitHeight: 360

    Column {
        anchors.centerIn: parent
        spacing: 10

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Look.glyph("square.stack")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(34)
            color: Look.tertiaryText
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "The workspace editor will appear here."
            color: Look.secondaryText
            font.pixelSize: 13
        }
    }
}
