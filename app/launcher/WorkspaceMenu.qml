import QtQuick
import Tovik

// The context menu of a workspace row or tab, drawn on the panel's dark card in a window of its
// own, so a short panel never cuts it off.
MenuWindow {
    id: menu

    required property LauncherController controller
    property string workspaceId
    property var items: []

    function openFor(workspaceId, item, x, y) {
        menu.workspaceId = workspaceId;
        menu.items = controller.contextMenu(workspaceId);
        // Laid out now rather than at the next frame, so the window shows at the entries' size
        // instead of growing from a speck (or shrinking from the last menu's size).
        entries.forceLayout();
        menu.popup(item, x, y);
    }

    title: "Menu"
    width: card.width
    height: card.height
    color: Look.cardBackground

    Rectangle {
        id: card

        width: entries.implicitWidth + 8
        height: entries.implicitHeight + 8
        color: Look.cardBackground
        border.width: 1
        border.color: Look.separator

        Column {
            id: entries

            objectName: "menuItems"
            x: 4
            y: 4
            spacing: 0

            // The linter of Qt 6.4 cannot see the root id from inside a delegate with required
            // properties and reports "menu" as unqualified; it resolves at run time.
            // qmllint disable unqualified
            Repeater {
                model: menu.items

                delegate: Column {
                    id: menuEntry

                    required property var modelData

                    objectName: "menu_" + modelData.title
                    width: 220

                    Rectangle {
                        visible: menuEntry.modelData.dividerBefore
                        x: 6
                        width: menuEntry.width - 12
                        height: visible ? 9 : 0
                        color: "transparent"

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: Look.separator
                        }
                    }

                    Rectangle {
                        width: menuEntry.width
                        height: 24
                        radius: Look.innerRadius
                        color: itemHover.hovered ? Look.accent : "transparent"

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            x: Look.largeSpacing
                            textFormat: Text.PlainText
                            text: Look.shownLine(menuEntry.modelData.title)
                            font.pixelSize: Look.bodySize
                            color: itemHover.hovered ? Look.white : Look.primaryText
                        }

                        HoverHandler {
                            id: itemHover
                        }

                        TapHandler {
                            onTapped: {
                                menu.dismiss();
                                menu.controller.performMenuItem(menu.workspaceId, menuEntry.modelData.kind);
                            }
                        }

                        PanelToolTip {
                            visible: menuEntry.modelData.help !== "" && itemHover.hovered
                            delay: Look.toolTipDelay
                            text: menuEntry.modelData.help
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
