import QtQuick
import Tovik

// A small turning ring with one bright dot: work under way.
Item {
    id: spinner

    property real size: 14

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(1, 1, 1, 0.18)
    }

    Item {
        anchors.fill: parent

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(3, spinner.size / 4)
            height: width
            radius: width / 2
            color: Look.primaryText
        }

        // Turns only where someone can see it: a running animation ticks the whole application
        // sixty times a second, also inside a hidden capsule or a hidden panel.
        NumberAnimation on rotation {
            running: spinner.visible && spinner.Window.visibility !== Window.Hidden
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
