import QtQuick
import Tovik

// The advice under a message that names window access.
Text {
    textFormat: Text.PlainText
    text: Look.accessibilityNote
    font.pixelSize: Look.subheadlineSize
    color: Look.tertiaryText
    wrapMode: Text.Wrap
}
