import QtQuick
import Tovik

// The selected workspace in the detail area until the launcher's detail view takes its place:
// its tile, its name, and the keys that act on it.
Item {
    id: summary

    required property LauncherController controller
    readonly property var workspace: controller.selected

    Column {
        visible: summary.workspace !== null && summary.workspace !== undefined
        anchors.centerIn: parent
        spacing: 12

        WorkspaceIconTile {
            anchors.horizontalCenter: parent.horizontalCenter
            workspaceId: summary.workspace ? summary.workspace.workspaceId : ""
            workspaceColor: summary.workspace ? summary.workspace.color : null
            symbol: summary.workspace ? summary.workspace.symbol : null
            size: 48
        }

        Text {
            objectName: "summaryName"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, summary.width - 40)
            textFormat: Text.PlainText
            text: Look.shownName(summary.workspace ? summary.workspace.name : "")
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Look.primaryText
            elide: Text.ElideRight
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14

            KeyHint {
                keys: "↵"
                label: summary.workspace && summary.workspace.isOpen ? summary.controller.texts.bringToFrontHint
                                                                     : summary.controller.texts.launchHint
            }

            KeyHint {
                keys: "Ctrl+K"
                label: summary.controller.texts.actionsHint
            }
        }
    }
}
