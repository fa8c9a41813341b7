import QtQuick
import Tovik

// A small turning ring with one bright dot: work under way. It turns only while it can be seen:
// a hidden spinner, or one in a hidden panel, keeps no animation running.
Item {
    id: spinner

    property real size: 14
    readonly property bool turning: turn.running

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Look.faded(Look.white, 0.18)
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

        NumberAnimation on rotation {
            id: turn

            running: spinner.visible && spinner.Window.visibility !== Window.Hidden
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
