import QtQuick
import Tovik

// The keys that do something, as a small chip, with an optional label before it.
Row {
    id: hint

    property string keys
    // Shown before the chip; none when empty.
    property string label: ""

    spacing: Look.smallSpacing

    Text {
        objectName: "label"
        anchors.verticalCenter: parent.verticalCenter
        visible: hint.label !== ""
        textFormat: Text.PlainText
        text: hint.label
        font.pixelSize: Look.captionSize
        color: Look.secondaryText
    }

    Rectangle {
        objectName: "chip"
        anchors.verticalCenter: parent.verticalCenter
        width: keysText.implicitWidth + 10
        height: keysText.implicitHeight + 2
        radius: Look.tinyRadius
        color: Look.faded(Look.white, 0.1)

        Text {
            id: keysText

            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: hint.keys
            font.pixelSize: Look.subheadlineSize
            font.weight: Font.Medium
            color: Look.secondaryText
        }
    }
}
