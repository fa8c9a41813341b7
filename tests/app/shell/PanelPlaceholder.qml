import QtQuick

// Stands in for the launcher's views where a test looks at the shell alone.
Item {
    implicitWidth: 360
    implicitHeight: 320

    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: "Tovik Launcher 2"
        color: Qt.rgba(1, 1, 1, 0.66)
        font.pixelSize: 15
    }
}
