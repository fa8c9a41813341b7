import QtQuick
import Tovik
import QtQuick.Templates as T

// The project list that slides in over the open workspace's detail from the left.
Item {
    id: overlay

    required property OpenTabsController tabs
    required property LauncherController list
    readonly property bool shown: tabs.listShown
    readonly property bool onScreen: overlay.Window.visibility !== Window.Hidden

    objectName: "projectOverlay"
    clip: true
    // The list slides only where someone can see it; a panel that hides ends the slide at once.
    onOnScreenChanged: {
        if (!overlay.onScreen) {
            fade.complete();
            slide.complete();
        }
    }

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: Look.black
        opacity: overlay.shown ? 0.35 : 0
        visible: opacity > 0

        Behavior on opacity {
            enabled: overlay.onScreen

            NumberAnimation {
                id: fade

                duration: 200
                easing.type: Easing.OutCubic // qmllint disable
            }
        }

        MouseArea {
            anchors.fill: parent
            onClicked: {
                overlay.tabs.closeProjectList();
                overlay.list.focusSearch();
            }
        }
    }

    Rectangle {
        id: panel

        objectName: "projectPanel"
        width: 360
        height: parent.height
        x: overlay.shown ? 0 : -width - 16
        visible: x > -width - 16
        color: Look.panelBackground

        // Falls to the right, over the dimmed detail.
        SoftShadow {
            objectName: "shadow"
            x: -blur + 4
            y: -blur
            z: -1
            width: panel.width + 2 * blur
            height: panel.height + 2 * blur
            blur: 12
            color: Look.faded(Look.black, 0.4)
        }

        Behavior on x {
            enabled: overlay.onScreen

            NumberAnimation {
                id: slide

                duration: 200
                easing.type: Easing.OutCubic // qmllint disable
            }
        }

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Look.separator
        }

        Item {
            id: head

            width: parent.width
            height: Look.searchRowHeight

            Text {
                objectName: "overlayTitle"
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: overlay.tabs.overlayTitle
                font.pixelSize: Look.headlineSize
                font.weight: Font.DemiBold
                color: Look.primaryText
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: Look.wideSpacing
                anchors.verticalCenter: parent.verticalCenter
                spacing: Look.gutter

                KeyHint {
                    anchors.verticalCenter: parent.verticalCenter
                    keys: "↵"
                    label: "Open"
                }

                KeyHint {
                    anchors.verticalCenter: parent.verticalCenter
                    keys: "Alt+↵"
                    label: "Switch to"
                }

                T.AbstractButton {
                    id: closeButton

                    implicitWidth: 22
                    implicitHeight: 22
                    hoverEnabled: true
                    onClicked: {
                        overlay.tabs.closeProjectList();
                        overlay.list.focusSearch();
                    }

                    PanelToolTip {
                        visible: closeButton.hovered
                        delay: Look.toolTipDelay
                        text: "Close (Esc)"
                    }

                    contentItem: PaneSymbol {
                        name: "xmark"
                        size: Look.subheadlineSize
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }

        Rectangle {
            y: Look.searchRowHeight
            width: parent.width - 1
            height: 1
            color: Look.separator
        }

        Text {
            objectName: "overlayEmpty"
            visible: overlay.list.visibleCount === 0
            anchors.horizontalCenter: parent.horizontalCenter
            // Centred in the space under the header.
            y: Look.searchRowHeight + 1 + (parent.height - Look.searchRowHeight - 1 - height) / 2
            textFormat: Text.PlainText
            text: overlay.tabs.emptyText
            font.pixelSize: Look.bodySize
            color: Look.secondaryText
        }

        WorkspaceList {
            objectName: "projectRows"
            visible: overlay.list.visibleCount > 0
            y: Look.searchRowHeight + 1
            width: parent.width - 1
            height: parent.height - Look.searchRowHeight - 1
            controller: overlay.list
            dockRows: true
        }
    }
}
