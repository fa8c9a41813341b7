import QtQuick
import Tovik
import QtQuick.Templates as T

// One workspace in full: who it is, whether it is open, its main action, and what is known about
// it right now (window access, the last launch, dev servers, git, windows, steps).
// Delegates reach this file's ids, which the linter of Qt 6.4 reports as unqualified; they
// resolve at run time.
// qmllint disable unqualified
Item {
    id: detail

    property string workspaceId
    property bool showsSteps: false
    readonly property var pane: details.pane

    signal editRequested

    objectName: "detailView"

    DetailController {
        id: details

        workspaceId: detail.workspaceId
        showsSteps: detail.showsSteps
    }

    Column {
        id: column

        visible: detail.pane.name !== undefined
        x: 18
        y: 18
        width: detail.width - 36
        height: detail.height - 36
        spacing: Look.wideSpacing

        Row {
            objectName: "detailHeader"
            width: parent.width
            height: 38
            spacing: Look.spacing

            WorkspaceIconTile {
                anchors.verticalCenter: parent.verticalCenter
                workspaceId: detail.workspaceId
                workspaceColor: detail.pane.color ?? null
                symbol: detail.pane.symbol ?? null
                size: 38
            }

            Item {
                width: 4
                height: 1
            }

            Text {
                objectName: "detailName"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 42 - 8 - 4 - 8 - buttons.width - 8
                textFormat: Text.PlainText
                text: Look.shownName(detail.pane.name ?? "")
                font.pixelSize: Look.paneTitleSize
                font.weight: Font.DemiBold
                color: Look.primaryText
                elide: Text.ElideRight
            }

            Row {
                id: buttons

                anchors.verticalCenter: parent.verticalCenter
                spacing: Look.spacing

                TileButton {
                    symbol: "square.and.pencil"
                    help: detail.pane.editHelp ?? ""
                    onClicked: detail.editRequested()
                }

                TileButton {
                    visible: detail.pane.open === true
                    symbol: detail.pane.layoutSaved ? "rectangle.split.2x1.fill" : "rectangle.split.2x1"
                    tint: detail.pane.layoutSaved ? Look.accent : Look.secondaryText
                    help: detail.pane.layoutHelp ?? ""
                    onClicked: details.saveLayout()
                }

                TileButton {
                    visible: (detail.pane.folderHelp ?? "") !== ""
                    symbol: "folder"
                    help: detail.pane.folderHelp ?? ""
                    onClicked: details.openFolder()
                }

                TileButton {
                    objectName: "detailClose"
                    visible: detail.pane.open === true
                    symbol: "xmark"
                    help: detail.pane.closeHelp ?? ""
                    onClicked: details.closeWorkspace()
                }

                PaneSymbol {
                    visible: (detail.pane.missingHelp ?? "") !== ""
                    height: 30
                    name: "exclamationmark.triangle.fill"
                    size: Look.prominentSize
                    color: Look.yellow

                    PanelToolTip {
                        visible: missingArea.containsMouse
                        text: detail.pane.missingHelp ?? ""
                    }

                    MouseArea {
                        id: missingArea

                        anchors.fill: parent
                        hoverEnabled: true
                    }
                }
            }
        }

        T.AbstractButton {
            id: primaryButton

            objectName: "primaryButton"
            width: parent.width
            implicitHeight: 38
            onClicked: details.primary()

            background: Rectangle {
                radius: Look.groupRadius
                color: Look.accent
            }

            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: Look.spacing

                    PaneSymbol {
                        name: detail.pane.primarySymbol ?? ""
                        size: Look.prominentSize
                        color: Look.white
                    }

                    Text {
                        objectName: "primaryTitle"
                        textFormat: Text.PlainText
                        text: detail.pane.primaryTitle ?? ""
                        font.pixelSize: Look.prominentSize
                        font.weight: Font.DemiBold
                        color: Look.white
                    }

                    Text {
                        textFormat: Text.PlainText
                        text: "↵"
                        font.pixelSize: Look.prominentSize
                        font.weight: Font.DemiBold
                        color: Look.onAccentSecondaryText
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: hintRow.implicitHeight

            Row {
                id: hintRow

                spacing: Look.wideSpacing

                KeyHint {
                    keys: "Alt+↵"
                    label: "Switch to"

                    PanelToolTip {
                        visible: switchArea.hovered
                        text: "Close the other open workspaces, then launch this one"
                    }

                    HoverHandler {
                        id: switchArea

                    }
                }

                KeyHint {
                    keys: "Ctrl+K"
                    label: "Actions"

                    PanelToolTip {
                        visible: actionsArea.hovered
                        text: detail.pane.actionsHelp ?? ""
                    }

                    HoverHandler {
                        id: actionsArea

                    }


                    TapHandler {

                        onTapped: details.showActions()

                    }
                }
            }

            Row {
                anchors.right: parent.right
                spacing: Look.wideSpacing

                KeyHint {
                    visible: detail.pane.positionKeys !== undefined
                    keys: detail.pane.positionKeys ?? ""

                    PanelToolTip {
                        visible: positionArea.hovered
                        text: detail.pane.positionHelp ?? ""
                    }

                    HoverHandler {
                        id: positionArea

                    }
                }

                KeyHint {
                    visible: detail.pane.hotKeyKeys !== undefined
                    keys: detail.pane.hotKeyKeys ?? ""

                    PanelToolTip {
                        visible: hotKeyArea.hovered
                        text: detail.pane.hotKeyHelp ?? ""
                    }

                    HoverHandler {
                        id: hotKeyArea

                    }
                }
            }
        }

        Flickable {
            width: parent.width
            height: parent.height - y
            contentHeight: cards.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: cards

                width: parent.width
                spacing: Look.spacing

                Row {
                    objectName: "statusLine"
                    spacing: 7
                    bottomPadding: Look.tinySpacing

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: Look.tinyRadius
                        color: detail.pane.tone === "open" ? Look.green
                             : detail.pane.tone === "unverified" ? Look.yellow : Look.tertiaryText
                    }

                    Text {
                        objectName: "statusText"
                        textFormat: Text.PlainText
                        text: detail.pane.status ?? ""
                        font.pixelSize: Look.bodySize
                        font.weight: Font.Medium
                        color: detail.pane.tone === "open" ? Look.green
                             : detail.pane.tone === "unverified" ? Look.yellow : Look.secondaryText
                    }

                    Text {
                        visible: text !== ""
                        textFormat: Text.PlainText
                        text: detail.pane.today ?? ""
                        font.pixelSize: Look.bodySize
                        font.weight: Font.Medium
                        color: Look.secondaryText
                    }
                }

                PaneCard {
                    objectName: "accessCard"
                    visible: detail.pane.unverified === true
                    width: parent.width
                    outline: Look.faded(Look.yellow, 0.35)
                    spacing: Look.spacing

                    Row {
                        width: parent.width
                        spacing: Look.spacing

                        PaneSymbol {
                            width: 16
                            name: "eye.slash"
                            color: Look.yellow
                        }

                        Text {
                            width: parent.width - 24
                            textFormat: Text.PlainText
                            text: "Tovik launched this, but needs window access to see its windows. Bring to Front works; Close can't close its windows until it's allowed."
                            font.pixelSize: Look.calloutSize
                            color: Look.primaryText
                            wrapMode: Text.Wrap
                        }
                    }

                    AccessibilityHelp {
                        x: 24
                        width: parent.width - 24
                    }
                }

                Loader {
                    width: parent.width
                    active: detail.pane.lastRun !== undefined
                    visible: active
                    sourceComponent: LastLaunchView {
                        run: detail.pane.lastRun
                        rows: details.lastRunRows
                    }
                }

                PaneCard {
                    objectName: "serversCard"
                    visible: serverList.count > 0
                    width: parent.width
                    title: detail.pane.serversTitle ?? ""
                    symbol: "server.rack"

                    Repeater {
                        id: serverList

                        objectName: "serverList"
                        model: details.servers

                        Item {
                            id: server

                            required property int pid
                            required property string command
                            required property int webPort
                            required property string portText
                            required property bool stopping
                            required property string pidHelp
                            required property string stopHelp

                            objectName: "server"
                            width: parent.width
                            height: 22

                            Row {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: Look.spacing

                                Text {
                                    objectName: "serverLink"
                                    visible: server.webPort > 0
                                    textFormat: Text.PlainText
                                    text: "localhost:" + server.webPort
                                    font.pixelSize: Look.bodySize
                                    font.underline: linkArea.containsMouse
                                    color: Look.accent

                                    PanelToolTip {
                                        visible: linkArea.containsMouse
                                        text: "Open http://localhost:" + server.webPort
                                    }

                                    MouseArea {
                                        id: linkArea

                                        anchors.fill: parent
                                        hoverEnabled: true
                                        onClicked: details.openServer(server.webPort)
                                    }
                                }

                                Text {
                                    visible: server.portText !== ""
                                    textFormat: Text.PlainText
                                    text: server.portText
                                    font.pixelSize: Look.bodySize
                                    color: Look.primaryText
                                }

                                Text {
                                    textFormat: Text.PlainText
                                    text: Look.shownLine(server.command)
                                    font.pixelSize: Look.bodySize
                                    color: Look.tertiaryText

                                    PanelToolTip {
                                        visible: commandArea.containsMouse
                                        text: server.pidHelp
                                    }

                                    MouseArea {
                                        id: commandArea

                                        anchors.fill: parent
                                        hoverEnabled: true
                                    }
                                }
                            }

                            Spinner {
                                visible: server.stopping
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                size: 14
                            }

                            PillButtonStyle {
                                visible: !server.stopping
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                small: true
                                text: "Stop"
                                help: server.stopHelp
                                onClicked: details.stop(server.pid)
                            }
                        }
                    }
                }

                PaneCard {
                    objectName: "gitCard"
                    visible: detail.pane.git !== undefined
                    width: parent.width
                    title: "Git"
                    symbol: "arrow.triangle.branch"

                    Row {
                        spacing: Look.largeSpacing

                        Text {
                            textFormat: Text.PlainText
                            text: Look.shownLine(detail.pane.git ? detail.pane.git.branch : "")
                            font.pixelSize: Look.bodySize
                            color: Look.accent
                        }

                        Text {
                            visible: text !== ""
                            textFormat: Text.PlainText
                            text: detail.pane.git ? detail.pane.git.changed : ""
                            font.pixelSize: Look.bodySize
                            color: Look.orange
                        }

                        Text {
                            visible: text !== ""
                            textFormat: Text.PlainText
                            text: detail.pane.git ? detail.pane.git.ahead : ""
                            font.pixelSize: Look.bodySize
                            color: Look.secondaryText

                            PanelToolTip {
                                visible: aheadArea.containsMouse
                                text: detail.pane.git ? detail.pane.git.aheadHelp : ""
                            }

                            MouseArea {
                                id: aheadArea

                                anchors.fill: parent
                                hoverEnabled: true
                            }
                        }

                        Text {
                            visible: text !== ""
                            textFormat: Text.PlainText
                            text: detail.pane.git ? detail.pane.git.behind : ""
                            font.pixelSize: Look.bodySize
                            color: Look.accent

                            PanelToolTip {
                                visible: behindArea.containsMouse
                                text: detail.pane.git ? detail.pane.git.behindHelp : ""
                            }

                            MouseArea {
                                id: behindArea

                                anchors.fill: parent
                                hoverEnabled: true
                            }
                        }

                        Text {
                            visible: detail.pane.git ? detail.pane.git.clean : false
                            textFormat: Text.PlainText
                            text: "clean"
                            font.pixelSize: Look.bodySize
                            color: Look.tertiaryText
                        }
                    }
                }

                PaneCard {
                    objectName: "windowsCard"
                    visible: (detail.pane.windows ?? "") !== ""
                    width: parent.width
                    title: "Windows"
                    symbol: "macwindow"

                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: Look.shownLine(detail.pane.windows ?? "")
                        font.pixelSize: Look.bodySize
                        color: Look.secondaryText
                        wrapMode: Text.Wrap
                    }
                }

                PaneCard {
                    objectName: "stepsCard"
                    visible: paneStepList.count > 0
                    width: parent.width
                    title: "Steps"
                    symbol: "list.bullet"

                    Repeater {
                        id: paneStepList

                        objectName: "paneStepList"
                        model: details.steps

                        Row {
                            id: stepRow

                            required property string symbol
                            required property string text

                            objectName: "stepRow"
                            spacing: Look.spacing

                            PaneSymbol {
                                width: 16
                                name: stepRow.symbol
                                size: Look.subheadlineSize
                                color: Look.tertiaryText
                                horizontalAlignment: Text.AlignHCenter
                            }

                            Text {
                                objectName: "stepText"
                                width: cards.width - 24 - 24
                                textFormat: Text.PlainText
                                text: Look.shownLine(stepRow.text)
                                font.pixelSize: Look.calloutSize
                                color: Look.secondaryText
                                elide: Text.ElideRight
                            }

                            HoverHandler {
                                id: stepHover
                            }

                            // The whole text, which the row may cut.
                            PanelToolTip {
                                visible: stepHover.hovered
                                delay: Look.toolTipDelay
                                text: Look.shownLines(stepRow.text)
                            }
                        }
                    }
                }
            }
        }
    }
}
