import QtQuick
import Tovik

// The raised card behind the editor's menus, so a menu stands out from the window under it.
Rectangle {
    implicitWidth: 200
    implicitHeight: 20
    color: Look.cardBackground
    radius: Look.groupRadius
    border.width: 1
    border.color: Look.separator
}
