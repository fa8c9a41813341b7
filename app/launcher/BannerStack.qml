import QtQuick
import Tovik
import QtQuick.Controls
import QtQuick.Templates as T

// The news laid over the bottom of the panel, top to bottom: the question about another
// program's request, the close question, the port question, the failure and the run's progress.
// Delegates reach this file's ids, which the linter of Qt 6.4 reports as unqualified; they
// resolve at run time.
// qmllint disable unqualified
Column {
    id: stack

    readonly property var banners: bannerController.banners
    property alias controller: bannerController

    objectName: "bannerStack"
    padding: 10
    spacing: 8

    BannerController {
        id: bannerController
    }

    component Card: Rectangle {
        id: card

        property color outline: "#FF9F0A"
        property real stackWidth: 560
        default property alias content: inner.data

        width: card.stackWidth - 20
        implicitHeight: inner.implicitHeight + 24
        radius: 10
        color: Look.cardBackground
        border.width: 1
        border.color: Qt.rgba(card.outline.r, card.outline.g, card.outline.b, 0.6)

        Column {
            id: inner

            x: 12
            y: 12
            width: card.width - 24
            spacing: 6
        }
    }

    Card {
        id: requestCard

        readonly property var request: stack.banners.request

        stackWidth: stack.width
        objectName: "requestBanner"
        visible: request !== undefined

        Row {
            width: parent.width
            spacing: 10

            Item {
                width: 28
                height: 28

                WorkspaceIconTile {
                    visible: requestCard.request ? !requestCard.request.adds : false
                    workspaceId: requestCard.request ? requestCard.request.workspaceId : ""
                    workspaceColor: requestCard.request ? requestCard.request.color : null
                    symbol: requestCard.request ? requestCard.request.symbol : null
                    size: 28
                }

                PaneSymbol {
                    anchors.centerIn: parent
                    visible: requestCard.request ? requestCard.request.adds : false
                    name: "folder.badge.plus"
                    size: 20
                    color: "#FF9F0A"
                }
            }

            Column {
                width: parent.width - 38
                spacing: 2

                Text {
                    objectName: "requestTitle"
                    width: parent.width
                    text: requestCard.request ? requestCard.request.title : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Look.primaryText
                    elide: Text.ElideMiddle
                }

                Text {
                    width: parent.width
                    text: requestCard.request ? requestCard.request.explanation : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Look.secondaryText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideMiddle
                }
            }
        }

        Column {
            id: requestLines

            x: 38
            width: parent.width - 38

            Repeater {
                model: requestCard.request ? requestCard.request.lines : []

                Text {
                    required property string modelData

                    width: requestLines.width
                    text: Look.shownLine(modelData)
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Look.secondaryText
                    elide: Text.ElideMiddle
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 8

            PillButtonStyle {
                objectName: "cancelRequest"
                anchors.verticalCenter: parent.verticalCenter
                text: "Cancel"
                help: "Esc"
                onClicked: bannerController.answerRequest(false)
            }

            T.AbstractButton {
                objectName: "confirmRequest"
                leftPadding: 14
                rightPadding: 14
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: 28
                hoverEnabled: true
                onClicked: bannerController.answerRequest(true)

                background: Rectangle {
                    radius: 7
                    color: "#FF9F0A"
                }

                contentItem: Row {
                    spacing: 6

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: requestCard.request ? requestCard.request.confirm : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: "white"
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "↵"
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                }
            }
        }
    }

    Card {
        stackWidth: stack.width
        objectName: "closeBanner"
        visible: stack.banners.close !== undefined

        Row {
            spacing: 10

            WorkspaceIconTile {
                anchors.verticalCenter: parent.verticalCenter
                workspaceId: stack.banners.close ? stack.banners.close.workspaceId : ""
                workspaceColor: stack.banners.close ? stack.banners.close.color : null
                symbol: stack.banners.close ? stack.banners.close.symbol : null
                size: 28
            }

            Column {
                spacing: 2

                Text {
                    textFormat: Text.PlainText
                    text: Look.shownLine(stack.banners.close ? stack.banners.close.title : "")
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Look.primaryText
                }

                Text {
                    textFormat: Text.PlainText
                    text: "Its windows close and its dev servers stop."
                    font.pixelSize: 12
                    color: Look.secondaryText
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 8

            PillButtonStyle {
                anchors.verticalCenter: parent.verticalCenter
                text: "Cancel"
                help: "⎋"
                onClicked: bannerController.cancelClose()
            }

            T.AbstractButton {
                objectName: "confirmClose"
                implicitWidth: 86
                implicitHeight: 28
                hoverEnabled: true
                onClicked: bannerController.confirmClose()
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: "Or press its shortcut again"

                background: Rectangle {
                    radius: 7
                    color: "#FF9F0A"
                }

                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 6

                        Text {
                            textFormat: Text.PlainText
                            text: "Close"
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: "white"
                        }

                        Text {
                            textFormat: Text.PlainText
                            text: "↵"
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Qt.rgba(1, 1, 1, 0.7)
                        }
                    }
                }
            }
        }
    }

    Card {
        stackWidth: stack.width
        objectName: "portBanner"
        visible: stack.banners.ports !== undefined

        Row {
            spacing: 6

            PaneSymbol {
                name: "exclamationmark.triangle.fill"
                size: 12
                color: "#FF9F0A"
            }

            Text {
                textFormat: Text.PlainText
                text: Look.shownLine(stack.banners.ports ? stack.banners.ports.title : "")
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: "#FF9F0A"
            }
        }

        Column {
            id: portLines

            width: parent.width

            Repeater {
            model: stack.banners.ports ? stack.banners.ports.lines : []

            Text {
                required property string modelData

                width: portLines.width
                textFormat: Text.PlainText
                text: Look.shownLine(modelData)
                font.pixelSize: 12
                color: Look.secondaryText
                elide: Text.ElideMiddle
            }
            }
        }

        Item {
            width: parent.width
            height: 22

            Row {
                spacing: 8

                PillButtonStyle {
                    objectName: "stopAndLaunch"
                    small: true
                    text: "Stop it and launch"
                    help: "↵"
                    onClicked: bannerController.resolvePorts(true)
                }

                PillButtonStyle {
                    small: true
                    text: "Launch anyway"
                    onClicked: bannerController.resolvePorts(false)
                }
            }

            PillButtonStyle {
                anchors.right: parent.right
                small: true
                text: "Cancel"
                onClicked: bannerController.cancelPorts()
            }
        }
    }

    Card {
        stackWidth: stack.width
        objectName: "failureBanner"
        visible: stack.banners.failure !== undefined
        outline: Look.red

        Item {
            width: parent.width
            height: failureColumn.implicitHeight

            PaneSymbol {
                name: "exclamationmark.triangle.fill"
                size: 12
                color: Look.red
            }

            Column {
                id: failureColumn

                x: 20
                width: parent.width - 20 - 24
                spacing: 6

                Text {
                    objectName: "failureText"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: Look.shownLines(stack.banners.failure ? stack.banners.failure.text : "")
                    font.pixelSize: 12
                    color: Look.primaryText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    ToolTip.visible: failureArea.containsMouse && truncated
                    ToolTip.text: text

                    MouseArea {
                        id: failureArea

                        anchors.fill: parent
                        hoverEnabled: true
                    }
                }

                AccessibilityHelp {
                    visible: stack.banners.failure ? stack.banners.failure.needsHelp : false
                    width: parent.width
                }
            }

            T.AbstractButton {
                objectName: "dismissFailure"
                anchors.right: parent.right
                implicitWidth: 18
                implicitHeight: 18
                hoverEnabled: true
                onClicked: bannerController.dismissFailure()
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: "Dismiss"

                contentItem: PaneSymbol {
                    name: "xmark"
                    size: 12
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }

    Rectangle {
        id: capsule

        objectName: "runProgress"
        visible: stack.banners.progress !== undefined
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(progressRow.implicitWidth + 28, stack.width - 20)
        height: 34
        radius: 17
        color: Look.cardBackground
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)

        Row {
            id: progressRow

            anchors.centerIn: parent
            spacing: 6

            Spinner {
                visible: stack.banners.progress ? stack.banners.progress.mark === "spinner" : false
                anchors.verticalCenter: parent.verticalCenter
                size: 12
            }

            PaneSymbol {
                visible: stack.banners.progress ? stack.banners.progress.mark !== "spinner" : false
                anchors.verticalCenter: parent.verticalCenter
                name: !stack.banners.progress ? "" : stack.banners.progress.mark === "failed" ? "xmark.circle.fill"
                    : stack.banners.progress.mark === "warning" ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                color: !stack.banners.progress ? Look.green : stack.banners.progress.mark === "failed" ? Look.red
                     : stack.banners.progress.mark === "warning" ? Look.yellow : Look.green
            }

            Text {
                objectName: "progressText"
                width: Math.min(implicitWidth, stack.width - 80)
                textFormat: Text.PlainText
                text: Look.shownLine(stack.banners.progress ? stack.banners.progress.text : "")
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Look.primaryText
                elide: Text.ElideMiddle
            }
        }

        MouseArea {
            id: progressArea

            anchors.fill: parent
            hoverEnabled: true
        }

        ToolTip.visible: progressArea.containsMouse
        ToolTip.text: Look.shownLines(stack.banners.progress ? stack.banners.progress.tooltip : "")
    }
}
