import QtQuick
import Tovik
import QtQuick.Controls

// The first-run card: where the launcher lives, its shortcut, what came over from Tovik 1,
// window access, and opening at login.
// Delegates reach this file's ids, which the linter of Qt 6.4 reports as unqualified; they
// resolve at run time.
// qmllint disable unqualified
Item {
    id: strip

    property alias controller: welcome

    objectName: "welcomeStrip"
    implicitWidth: Look.slimWidth
    implicitHeight: card.implicitHeight + 20

    WelcomeController {
        id: welcome
    }

    Rectangle {
        id: card

        x: Look.largeSpacing
        y: Look.largeSpacing
        width: strip.width - 2 * Look.largeSpacing
        implicitHeight: column.implicitHeight + 28
        radius: Look.sheetRadius
        color: Look.cardBackground
        border.width: 1
        border.color: Look.faded(Look.accent, 0.45)

        Column {
            id: column

            x: 14
            y: 14
            width: card.width - 28
            spacing: Look.gutter

            Item {
                width: parent.width
                height: Math.max(40, intro.implicitHeight, gotIt.height)

                Rectangle {
                    width: 40
                    height: 40
                    radius: 20
                    color: Look.faded(Look.white, 0.08)

                    // The tray's icon, so the person knows what to look for there.
                    ApplicationIcon {
                        objectName: "trayIconImage"
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                    }
                }

                Column {
                    id: intro

                    x: 52
                    width: parent.width - x - gotIt.width - 12
                    spacing: 3

                    Text {
                        textFormat: Text.PlainText
                        text: "Tovik lives here in your tray"
                        font.pixelSize: Look.prominentSize
                        font.weight: Font.DemiBold
                        color: Look.primaryText
                    }

                    Text {
                        objectName: "welcomeShortcut"
                        width: parent.width
                        textFormat: Text.StyledText
                        text: "Click the Tovik icon in the tray, or press <b><font color=\"#F0FFFFFF\">"
                              + Look.escaped(welcome.hotKeyText)
                              + "</font></b> from anywhere. Opening Tovik Launcher again from your applications menu brings it back too."
                        font.pixelSize: Look.calloutSize
                        color: Look.secondaryText
                        wrapMode: Text.Wrap
                    }
                }

                Button {
                    id: gotIt

                    objectName: "gotIt"
                    anchors.right: parent.right
                    height: Look.controlHeight
                    leftPadding: Look.wideSpacing
                    rightPadding: Look.wideSpacing
                    text: "Got it"
                    onClicked: welcome.gotIt()

                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: gotIt.text
                        font.pixelSize: Look.headlineSize
                        font.weight: Font.DemiBold
                        color: Look.white
                        verticalAlignment: Text.AlignVCenter
                    }

                    background: Rectangle {
                        radius: Look.controlRadius
                        color: Look.accent
                    }
                }
            }

            Row {
                objectName: "importLine"
                visible: welcome.importLine !== ""
                width: parent.width
                spacing: Look.spacing

                PaneSymbol {
                    width: 16
                    name: "checkmark.circle.fill"
                    color: Look.green
                    horizontalAlignment: Text.AlignHCenter
                }

                Text {
                    width: parent.width - 24
                    textFormat: Text.PlainText
                    text: welcome.importLine
                    font.pixelSize: Look.calloutSize
                    color: Look.primaryText
                    wrapMode: Text.Wrap
                }
            }

            Row {
                objectName: "accessLine"
                width: parent.width
                spacing: Look.spacing

                PaneSymbol {
                    width: 16
                    name: welcome.canSeeWindows ? "checkmark.circle.fill" : "lock.open"
                    color: welcome.canSeeWindows ? Look.green : Look.yellow
                    horizontalAlignment: Text.AlignHCenter
                }

                Column {
                    width: parent.width - 24
                    spacing: 3

                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: welcome.canSeeWindows
                              ? "Window access is on: Tovik can see, arrange and close your project windows."
                              : "Allow window access so Tovik can see, arrange and close your project windows. Launching works without it."
                        font.pixelSize: Look.calloutSize
                        color: Look.primaryText
                        wrapMode: Text.Wrap
                    }

                    Text {
                        visible: !welcome.canSeeWindows
                        width: parent.width
                        textFormat: Text.PlainText
                        text: Look.accessibilityNote
                        font.pixelSize: Look.subheadlineSize
                        color: Look.tertiaryText
                        wrapMode: Text.Wrap
                    }
                }
            }

            PaneCheckBox {
                id: login

                objectName: "loginCheckbox"
                text: "Open Tovik Launcher when you log in"
                font.pixelSize: Look.calloutSize
                checked: welcome.opensAtLogin
                onToggled: welcome.opensAtLogin = checked
                help: "So the shortcut always works. Change it any time in Settings."
            }
        }
    }
}
