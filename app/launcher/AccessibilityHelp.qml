import QtQuick

// The advice under a message that names window access.
Text {
    text: Look.accessibilityNote
    font.pixelSize: 11
    color: Look.tertiaryText
    wrapMode: Text.Wrap
}
