import QtQuick
import Tovik
import QtQuick.Templates as T

// The news laid over the bottom of the panel, top to bottom: the question about another
// program's request, the close question, the port question, the failure and the run's
// progress. Each one moves in from the bottom edge and fades in as it comes, and leaves the
// same way, while the panel is on screen; in a hidden panel they come and go at once, so
// nothing moves while nothing can be seen.
// Delegates reach this file's ids, which the linter of Qt 6.4 reports as unqualified; they
// resolve at run time.
// qmllint disable unqualified
Column {
    id: stack

    readonly property var banners: bannerController.banners
    property alias controller: bannerController
    readonly property bool onScreen: stack.Window.visibility !== Window.Hidden

    objectName: "bannerStack"
    padding: Look.largeSpacing
    spacing: Look.spacing

    BannerController {
        id: bannerController
    }

    // One piece of news: shown while the model holds `value`, with the last value kept while it
    // leaves, so that it leaves as it was.
    component Banner: Rectangle {
        id: banner

        property var value
        property var shown: null
        readonly property bool present: value !== undefined
        readonly property bool moving: entering.running || leaving.running
        property real shadowBlur: 14
        property bool ready: false
        readonly property bool onScreen: stack.onScreen
        // From its place to just below the panel's bottom edge.
        readonly property real travel: banner.height + stack.bottomPadding

        // Called as `value` changes, before the bindings on it follow: reads `value` itself.
        function follow() {
            if (!banner.ready)
                return;
            const present = banner.value !== undefined;
            if (present)
                banner.shown = banner.value;
            if (!banner.onScreen) {
                entering.stop();
                leaving.stop();
                banner.visible = present;
                banner.opacity = 1;
                slide.y = 0;
            } else if (present && (leaving.running || !banner.visible)) {
                leaving.stop();
                banner.visible = true;
                entering.start();
            } else if (!present && banner.visible && !leaving.running) {
                entering.stop();
                leaving.start();
            }
        }

        visible: false
        onValueChanged: follow()
        // A panel that hides ends every motion where it would have ended.
        onOnScreenChanged: {
            if (!banner.onScreen) {
                entering.complete();
                leaving.complete();
            }
        }
        Component.onCompleted: {
            banner.shown = banner.present ? banner.value : null;
            banner.visible = banner.present;
            banner.ready = true;
        }

        transform: Translate {
            id: slide
        }

        SoftShadow {
            objectName: "shadow"
            x: -banner.shadowBlur
            y: -banner.shadowBlur + 4
            z: -1
            width: banner.width + 2 * banner.shadowBlur
            height: banner.height + 2 * banner.shadowBlur
            radius: banner.radius
            blur: banner.shadowBlur
            color: Look.scrim
        }

        ParallelAnimation {
            id: entering

            NumberAnimation {
                target: banner
                property: "opacity"
                from: 0
                to: 1
                duration: 300
                easing.type: Easing.InOutQuad // qmllint disable
            }

            NumberAnimation {
                target: slide
                property: "y"
                from: banner.travel
                to: 0
                duration: 300
                easing.type: Easing.InOutQuad // qmllint disable
            }
        }

        SequentialAnimation {
            id: leaving

            ParallelAnimation {
                NumberAnimation {
                    target: banner
                    property: "opacity"
                    to: 0
                    duration: 300
                    easing.type: Easing.InOutQuad // qmllint disable
                }

                NumberAnimation {
                    target: slide
                    property: "y"
                    to: banner.travel
                    duration: 300
                    easing.type: Easing.InOutQuad // qmllint disable
                }
            }

            PropertyAction {
                target: banner
                property: "visible"
                value: false
            }

            PropertyAction {
                target: slide
                property: "y"
                value: 0
            }

            PropertyAction {
                target: banner
                property: "opacity"
                value: 1
            }
        }
    }

    component Card: Banner {
        id: card

        property color outline: Look.orange
        property real stackWidth: Look.slimWidth
        default property alias content: inner.data

        width: card.stackWidth - 20
        implicitHeight: inner.implicitHeight + 24
        radius: Look.sheetRadius
        color: Look.cardBackground
        border.width: 1
        border.color: Look.faded(card.outline, 0.6)

        Column {
            id: inner

            x: Look.gutter
            y: 12
            width: card.width - 24
            spacing: Look.mediumSpacing
        }
    }

    Card {
        id: requestCard

        readonly property var request: requestCard.shown

        stackWidth: stack.width
        objectName: "requestBanner"
        value: stack.banners.request

        Row {
            width: parent.width
            spacing: Look.largeSpacing

            Item {
                width: Look.bannerTileSize
                height: Look.bannerTileSize

                WorkspaceIconTile {
                    visible: requestCard.request ? !requestCard.request.adds : false
                    workspaceId: requestCard.request ? requestCard.request.workspaceId : ""
                    workspaceColor: requestCard.request ? requestCard.request.color : null
                    symbol: requestCard.request ? requestCard.request.symbol : null
                    size: Look.bannerTileSize
                }

                PaneSymbol {
                    anchors.centerIn: parent
                    visible: requestCard.request ? requestCard.request.adds : false
                    name: "folder.badge.plus"
                    size: 20
                    color: Look.orange
                }
            }

            Column {
                width: parent.width - 38
                spacing: Look.tinySpacing

                Text {
                    objectName: "requestTitle"
                    width: parent.width
                    text: requestCard.request ? requestCard.request.title : ""
                    textFormat: Text.PlainText
                    font.pixelSize: Look.prominentSize
                    font.weight: Font.DemiBold
                    color: Look.primaryText
                    elide: Text.ElideMiddle
                }

                Text {
                    width: parent.width
                    text: requestCard.request ? requestCard.request.explanation : ""
                    textFormat: Text.PlainText
                    font.pixelSize: Look.calloutSize
                    color: Look.secondaryText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideMiddle
                }
            }
        }

        Column {
            x: 38
            width: parent.width - 38

            Repeater {
                model: bannerController.requestLines

                Text {
                    id: requestLine

                    required property string line

                    objectName: "requestLine"
                    width: parent.width
                    text: Look.shownLine(requestLine.line)
                    textFormat: Text.PlainText
                    font.pixelSize: Look.calloutSize
                    color: Look.secondaryText
                    elide: Text.ElideMiddle
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: Look.spacing

            PillButtonStyle {
                objectName: "cancelRequest"
                anchors.verticalCenter: parent.verticalCenter
                text: "Cancel"
                help: "Esc"
                onClicked: bannerController.answerRequest(false)
            }

            T.AbstractButton {
                objectName: "confirmRequest"
                leftPadding: Look.wideSpacing
                rightPadding: Look.wideSpacing
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: Look.controlHeight
                hoverEnabled: true
                onClicked: bannerController.answerRequest(true)

                background: Rectangle {
                    radius: Look.controlRadius
                    color: Look.orange
                }

                contentItem: Row {
                    spacing: Look.mediumSpacing

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: requestCard.request ? requestCard.request.confirm : ""
                        textFormat: Text.PlainText
                        font.pixelSize: Look.headlineSize
                        font.weight: Font.DemiBold
                        color: Look.white
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "↵"
                        textFormat: Text.PlainText
                        font.pixelSize: Look.headlineSize
                        font.weight: Font.DemiBold
                        color: Look.onAccentSecondaryText
                    }
                }
            }
        }
    }

    Card {
        id: closeCard

        stackWidth: stack.width
        objectName: "closeBanner"
        value: stack.banners.close

        Row {
            spacing: Look.largeSpacing

            WorkspaceIconTile {
                anchors.verticalCenter: parent.verticalCenter
                workspaceId: closeCard.shown ? closeCard.shown.workspaceId : ""
                workspaceColor: closeCard.shown ? closeCard.shown.color : null
                symbol: closeCard.shown ? closeCard.shown.symbol : null
                size: Look.bannerTileSize
            }

            Column {
                spacing: Look.tinySpacing

                Text {
                    textFormat: Text.PlainText
                    text: Look.shownLine(closeCard.shown ? closeCard.shown.title : "")
                    font.pixelSize: Look.prominentSize
                    font.weight: Font.DemiBold
                    color: Look.primaryText
                }

                Text {
                    textFormat: Text.PlainText
                    text: "Its windows close and its dev servers stop."
                    font.pixelSize: Look.calloutSize
                    color: Look.secondaryText
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: Look.spacing

            PillButtonStyle {
                objectName: "cancelClose"
                anchors.verticalCenter: parent.verticalCenter
                text: "Cancel"
                help: "Esc"
                onClicked: bannerController.cancelClose()
            }

            T.AbstractButton {
                id: confirmButton

                objectName: "confirmClose"
                implicitWidth: 86
                implicitHeight: Look.controlHeight
                hoverEnabled: true
                onClicked: bannerController.confirmClose()

                PanelToolTip {
                    visible: confirmButton.hovered
                    delay: Look.toolTipDelay
                    text: "Or press its shortcut again"
                }

                background: Rectangle {
                    radius: Look.controlRadius
                    color: Look.orange
                }

                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: Look.mediumSpacing

                        Text {
                            textFormat: Text.PlainText
                            text: "Close"
                            font.pixelSize: Look.headlineSize
                            font.weight: Font.DemiBold
                            color: Look.white
                        }

                        Text {
                            textFormat: Text.PlainText
                            text: "↵"
                            font.pixelSize: Look.headlineSize
                            font.weight: Font.DemiBold
                            color: Look.onAccentSecondaryText
                        }
                    }
                }
            }
        }
    }

    Card {
        id: portCard

        stackWidth: stack.width
        objectName: "portBanner"
        value: stack.banners.ports

        Row {
            spacing: Look.mediumSpacing

            PaneSymbol {
                name: "exclamationmark.triangle.fill"
                size: Look.calloutSize
                color: Look.orange
            }

            Text {
                textFormat: Text.PlainText
                text: Look.shownLine(portCard.shown ? portCard.shown.title : "")
                font.pixelSize: Look.calloutSize
                font.weight: Font.DemiBold
                color: Look.orange
            }
        }

        Column {
            width: parent.width

            Repeater {
                model: bannerController.portLines

                Text {
                    id: portLine

                    required property string line

                    objectName: "portLine"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: Look.shownLine(portLine.line)
                    font.pixelSize: Look.calloutSize
                    color: Look.secondaryText
                    elide: Text.ElideMiddle
                }
            }
        }

        Item {
            width: parent.width
            height: 22

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: Look.spacing

                // Return answers with this one, and it stops another program: it looks like the
                // default, in the accent colour with the key's mark.
                T.Button {
                    id: stopAndLaunch

                    readonly property var metrics: Look.pillMetrics(true)

                    objectName: "stopAndLaunch"
                    anchors.verticalCenter: parent.verticalCenter
                    hoverEnabled: true
                    leftPadding: metrics.horizontalPadding + 3
                    rightPadding: metrics.horizontalPadding + 3
                    topPadding: metrics.verticalPadding + 1
                    bottomPadding: metrics.verticalPadding + 1
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    font.pixelSize: metrics.fontPixelSize
                    font.weight: Font.DemiBold
                    text: "Stop it and launch"
                    onClicked: bannerController.resolvePorts(true)

                    contentItem: Row {
                        spacing: 5

                        Text {
                            textFormat: Text.PlainText
                            text: stopAndLaunch.text
                            font: stopAndLaunch.font
                            color: Look.white
                        }

                        Text {
                            textFormat: Text.PlainText
                            text: "↵"
                            font: stopAndLaunch.font
                            color: Look.onAccentSecondaryText
                        }
                    }

                    background: Rectangle {
                        objectName: "fill"
                        radius: height / 2
                        color: stopAndLaunch.down ? Qt.darker(Look.accent, 1.2)
                             : stopAndLaunch.hovered ? Qt.lighter(Look.accent, 1.12) : Look.accent
                    }

                }

                PillButtonStyle {
                    objectName: "launchAnyway"
                    anchors.verticalCenter: parent.verticalCenter
                    small: true
                    text: "Launch anyway"
                    onClicked: bannerController.resolvePorts(false)
                }
            }

            PillButtonStyle {
                objectName: "cancelPorts"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                small: true
                text: "Cancel"
                onClicked: bannerController.cancelPorts()
            }
        }
    }

    Card {
        id: failureCard

        stackWidth: stack.width
        objectName: "failureBanner"
        value: stack.banners.failure
        outline: Look.red

        Item {
            width: parent.width
            height: failureColumn.implicitHeight

            PaneSymbol {
                name: "exclamationmark.triangle.fill"
                size: Look.calloutSize
                color: Look.red
            }

            Column {
                id: failureColumn

                x: 20
                width: parent.width - 20 - 24
                spacing: Look.mediumSpacing

                Text {
                    id: failureText

                    objectName: "failureText"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: Look.shownLines(failureCard.shown ? failureCard.shown.text : "")
                    font.pixelSize: Look.calloutSize
                    color: Look.primaryText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight

                    PanelToolTip {
                        visible: failureArea.containsMouse && failureText.truncated
                        text: failureText.text
                    }

                    MouseArea {
                        id: failureArea

                        anchors.fill: parent
                        hoverEnabled: true
                    }
                }

                AccessibilityHelp {
                    visible: failureCard.shown ? failureCard.shown.needsHelp : false
                    width: parent.width
                }
            }

            T.AbstractButton {
                id: dismissButton

                objectName: "dismissFailure"
                anchors.right: parent.right
                implicitWidth: 18
                implicitHeight: 18
                hoverEnabled: true
                onClicked: bannerController.dismissFailure()

                PanelToolTip {
                    visible: dismissButton.hovered
                    delay: Look.toolTipDelay
                    text: "Dismiss"
                }

                contentItem: PaneSymbol {
                    name: "xmark"
                    size: Look.calloutSize
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }

    Banner {
        id: capsule

        objectName: "runProgress"
        value: stack.banners.progress
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(progressRow.implicitWidth + 28, stack.width - 20)
        height: 34
        radius: 17
        color: Look.cardBackground
        border.width: 1
        border.color: Look.faded(Look.white, 0.14)

        Row {
            id: progressRow

            anchors.centerIn: parent
            spacing: Look.mediumSpacing

            Spinner {
                visible: capsule.shown ? capsule.shown.mark === "spinner" : false
                anchors.verticalCenter: parent.verticalCenter
                size: 12
            }

            PaneSymbol {
                visible: capsule.shown ? capsule.shown.mark !== "spinner" : false
                anchors.verticalCenter: parent.verticalCenter
                name: !capsule.shown ? "" : capsule.shown.mark === "failed" ? "xmark.circle.fill"
                    : capsule.shown.mark === "warning" ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                color: !capsule.shown ? Look.green : capsule.shown.mark === "failed" ? Look.red
                     : capsule.shown.mark === "warning" ? Look.yellow : Look.green
            }

            Text {
                objectName: "progressText"
                width: Math.min(implicitWidth, stack.width - 80)
                textFormat: Text.PlainText
                text: Look.shownLine(capsule.shown ? capsule.shown.text : "")
                font.pixelSize: Look.calloutSize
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

        PanelToolTip {
            visible: progressArea.containsMouse
            text: Look.shownLines(capsule.shown ? capsule.shown.tooltip : "")
        }
    }
}
