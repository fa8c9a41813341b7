import QtQuick
import Tovik
import QtQuick.Templates as T

// The open-workspace view's "Projects" button and, with two or more open, one tab for each, with
// the workspace's menu on a right click. A click leaves the keyboard in the search field.
Row {
    id: header

    required property OpenTabsController tabs
    required property LauncherController controller

    spacing: Look.spacing

    WorkspaceMenu {
        id: menu

        controller: header.controller
    }

    T.AbstractButton {
        id: projects

        objectName: "projectsButton"
        focusPolicy: Qt.NoFocus // qmllint disable type property
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: projectsLabel.implicitWidth + 20
        implicitHeight: Look.controlHeight
        hoverEnabled: true
        onClicked: header.tabs.toggleProjectList()

        PanelToolTip {
            visible: projects.hovered
            delay: Look.toolTipDelay
            text: header.tabs.projectsHelp
        }

        background: Rectangle {
            radius: Look.controlRadius
            color: Look.faded(Look.white, header.tabs.listShown ? 0.14 : 0.07)
        }

        Row {
            id: projectsLabel

            anchors.centerIn: parent
            spacing: Look.mediumSpacing

            PaneSymbol {
                name: header.tabs.listShown ? "sidebar.left" : "square.stack"
                size: Look.calloutSize
                color: header.tabs.listShown ? Look.primaryText : Look.secondaryText
            }

            Text {
                textFormat: Text.PlainText
                text: "Projects"
                font.pixelSize: Look.calloutSize
                font.weight: Font.Medium
                color: header.tabs.listShown ? Look.primaryText : Look.secondaryText
            }
        }
    }

    Row {
        objectName: "tabStrip"
        visible: tabList.count >= 2
        anchors.verticalCenter: parent.verticalCenter
        spacing: Look.smallSpacing

        Repeater {
            id: tabList

            objectName: "tabList"
            model: header.tabs.tabs

            T.AbstractButton {
                id: tab

                required property string workspaceId
                required property string name
                required property var symbol
                required property var color
                required property bool active
                required property bool showsName
                required property string help
                required property int index

                objectName: "tab"
                focusPolicy: Qt.NoFocus // qmllint disable type property
                implicitWidth: tabLabel.implicitWidth + 16
                implicitHeight: Look.controlHeight
                hoverEnabled: true
                onClicked: header.tabs.selectTab(tab.workspaceId, tab.index) // qmllint disable unqualified

                PanelToolTip {
                    visible: tab.hovered && tab.help !== ""
                    delay: Look.toolTipDelay
                    text: tab.help
                }

                background: Rectangle {
                    radius: Look.controlRadius
                    color: tab.active ? Look.faded(Look.white, 0.14) : "transparent"
                }

                // Left clicks go on to the tab.
                MouseArea {
                    id: tabMenuArea

                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton // qmllint disable type property
                    onClicked: mouse => menu.openFor(tab.workspaceId, tabMenuArea, mouse.x, mouse.y) // qmllint disable unqualified
                }

                Row {
                    id: tabLabel

                    anchors.centerIn: parent
                    spacing: Look.mediumSpacing

                    WorkspaceIconTile {
                        anchors.verticalCenter: parent.verticalCenter
                        workspaceId: tab.workspaceId
                        workspaceColor: tab.color
                        symbol: tab.symbol
                        size: 16
                    }

                    Text {
                        objectName: "tabName"
                        visible: tab.showsName
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 120)
                        textFormat: Text.PlainText
                        text: Look.shownName(tab.name)
                        font.pixelSize: Look.calloutSize
                        font.weight: Font.Medium
                        color: tab.active ? Look.primaryText : Look.secondaryText
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
