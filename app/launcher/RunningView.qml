import QtQuick
import Tovik
import QtQuick.Controls
import QtQuick.Templates as T

// The processes listening on TCP ports, grouped by the workspace they belong to, kept fresh by
// a scan of their own while the page shows.
// Delegates reach this file's ids, which the linter of Qt 6.4 reports as unqualified; they
// resolve at run time.
// qmllint disable unqualified
Item {
    id: running

    property alias controller: runningController

    objectName: "runningView"

    RunningController {
        id: runningController

        active: running.visible
    }

    Row {
        x: Look.largeSpacing
        y: Look.largeSpacing
        height: Look.controlHeight
        spacing: Look.spacing

        BackButton {
            anchors.verticalCenter: parent.verticalCenter
            onClicked: runningController.back()
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: "Running"
            font.pixelSize: Look.headlineSize
            font.weight: Font.DemiBold
            color: Look.primaryText
        }
    }

    PaneCheckBox {
        id: allPorts

        objectName: "allPorts"
        anchors.right: parent.right
        anchors.rightMargin: Look.largeSpacing
        y: Look.largeSpacing
        height: Look.controlHeight
        text: "All ports"
        font.pixelSize: Look.subheadlineSize
        checked: runningController.showsAll
        onToggled: runningController.showsAll = checked
        help: "Also show background helpers, not just servers started from a project folder"
    }

    Rectangle {
        id: divider

        y: 2 * Look.largeSpacing + Look.controlHeight
        width: parent.width
        height: 1
        color: Look.separator
    }

    EmptyStateView {
        objectName: "runningEmpty"
        visible: groupList.count === 0
        y: divider.y + 1
        width: parent.width
        height: parent.height - y
        symbol: "server.rack"
        title: runningController.showsAll ? "Nothing is listening on a port" : "No dev servers running"
        message: runningController.showsAll ? "Not even background helpers right now."
                                            : "When a project starts a dev server, it shows up here with its port and how long it's been running, ready to open or stop."

        PillButtonStyle {
            visible: !runningController.showsAll
            small: true
            text: "Show all ports"
            help: "Include background helpers, not just servers started from a project folder"
            onClicked: runningController.showsAll = true
        }
    }

    ScrollView {
        visible: groupList.count > 0
        y: divider.y + 1
        width: parent.width
        height: parent.height - y
        contentWidth: availableWidth

        Column {
            x: Look.largeSpacing
            width: running.width - 2 * Look.largeSpacing
            topPadding: Look.largeSpacing
            bottomPadding: Look.largeSpacing
            spacing: Look.largeSpacing

            Repeater {
                id: groupList

                objectName: "groupList"
                model: runningController.groups

                Column {
                    id: group

                    required property string title
                    required property string symbol
                    required property bool canStopAll
                    required property QtObject processes
                    required property int index

                    objectName: "group"
                    width: parent.width
                    spacing: Look.smallSpacing

                    Item {
                        width: parent.width
                        height: 16

                        Row {
                            spacing: 5

                            PaneSymbol {
                                name: group.symbol
                                size: Look.captionSize
                            }

                            Text {
                                objectName: "groupTitle"
                                textFormat: Text.PlainText
                                text: Look.shownLine(group.title)
                                font.pixelSize: Look.captionSize
                                font.weight: Font.DemiBold
                                color: Look.secondaryText
                            }
                        }

                        Text {
                            objectName: "stopAll"
                            visible: group.canStopAll
                            anchors.right: parent.right
                            textFormat: Text.PlainText
                            text: "Stop all"
                            font.pixelSize: Look.captionSize
                            font.underline: stopAllArea.containsMouse
                            color: Look.accent

                            MouseArea {
                                id: stopAllArea

                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: runningController.stopGroup(group.index)
                            }
                        }
                    }

                    Repeater {
                        objectName: "processList"
                        model: group.processes

                        Rectangle {
                            id: process

                            required property int pid
                            required property string ports
                            required property string command
                            required property string folder
                            required property string help
                            required property string uptime
                            required property int webPort
                            required property string webHelp
                            required property bool stopping
                            required property string stopHelp

                            objectName: "process"
                            width: group.width
                            height: info.implicitHeight + 6
                            radius: Look.smallRadius
                            color: Look.faded(Look.white, 0.04)

                            Text {
                                id: portsText

                                x: 6
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: process.ports
                                font.pixelSize: Look.bodySize
                                font.family: "monospace"
                                font.weight: Font.Medium
                                color: Look.primaryText
                            }

                            Column {
                                id: info

                                x: portsText.x + portsText.width + 8
                                width: trailing.x - x - 4
                                anchors.verticalCenter: parent.verticalCenter

                                PanelToolTip {
                                    visible: infoArea.hovered
                                    text: process.help
                                }

                                Text {
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: Look.shownLine(process.command)
                                    font.pixelSize: Look.bodySize
                                    color: Look.primaryText
                                    elide: Text.ElideRight
                                }

                                Text {
                                    visible: process.folder !== ""
                                    width: parent.width
                                    textFormat: Text.PlainText
                                    text: Look.shownLine(process.folder)
                                    font.pixelSize: Look.captionSize
                                    color: Look.tertiaryText
                                    elide: Text.ElideLeft
                                }

                                HoverHandler {
                                    id: infoArea
                                }
                            }

                            Row {
                                id: trailing

                                anchors.right: parent.right
                                anchors.rightMargin: Look.mediumSpacing
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: Look.spacing

                                Text {
                                    objectName: "uptime"
                                    visible: text !== ""
                                    anchors.verticalCenter: parent.verticalCenter
                                    textFormat: Text.PlainText
                                    text: process.uptime
                                    font.pixelSize: Look.captionSize
                                    color: Look.secondaryText
                                }

                                T.AbstractButton {
                                    id: browserButton

                                    objectName: "openInBrowser"
                                    visible: process.webPort > 0
                                    implicitWidth: 18
                                    implicitHeight: 18
                                    hoverEnabled: true
                                    onClicked: runningController.openServer(process.webPort)

                                    PanelToolTip {
                                        visible: browserButton.hovered
                                        text: process.webHelp
                                    }

                                    contentItem: PaneSymbol {
                                        name: "safari"
                                        size: Look.bodySize
                                        horizontalAlignment: Text.AlignHCenter
                                    }
                                }

                                Spinner {
                                    visible: process.stopping
                                    anchors.verticalCenter: parent.verticalCenter
                                    size: 13
                                }

                                T.AbstractButton {
                                    id: stopButton

                                    objectName: "stopProcess"
                                    visible: !process.stopping
                                    implicitWidth: 18
                                    implicitHeight: 18
                                    hoverEnabled: true
                                    onClicked: runningController.stop(process.pid)

                                    PanelToolTip {
                                        visible: stopButton.hovered
                                        text: process.stopHelp
                                    }

                                    contentItem: PaneSymbol {
                                        name: "stop.circle"
                                        size: Look.bodySize
                                        horizontalAlignment: Text.AlignHCenter
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
