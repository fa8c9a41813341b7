import QtQuick
import Tovik

// The advice under a message that names window access.
Text {
    textFormat: Text.PlainText
    text: Look.accessibilityNote
    font.pixelSize: 11
    color: Look.tertiaryText
    wrapMode: Text.Wrap
}
