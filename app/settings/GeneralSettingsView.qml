import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The General tab: the launcher shortcut and panel options, the layout, where the workspaces are
// stored, the permissions, the command-line tool and the last failure.
Item {
    id: view

    required property var settings
    readonly property var general: settings.general

    implicitWidth: Look.settingsPageWidth
    implicitHeight: form.implicitHeight + 40

    // Coming on screen reads the login item; it writes nothing.
    Component.onCompleted: view.general.readLoginItem()

    Column {
        id: form
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 18

        FormSection {
            FormRow {
                label: "Shortcut"

                ShortcutRecorder {
                    recorder: view.settings.shortcut
                }
            }

            FormRow {
                label: "Open in the middle of the screen with the shortcut"
                help: "A click on the tray icon still opens the launcher under the icon."

                FormSwitch {
                    objectName: "centersSwitch"
                    checked: view.general.centersOnShortcut
                    ToolTip.visible: hovered
                    ToolTip.delay: Look.toolTipDelay
                    ToolTip.text: "A click on the tray icon still opens the launcher under the icon."
                    onToggled: {
                        view.general.centersOnShortcut = checked
                        checked = Qt.binding(() => view.general.centersOnShortcut)
                    }
                }
            }

            FormRow {
                label: "Open Tovik Launcher 2 at login"

                FormSwitch {
                    objectName: "loginSwitch"
                    checked: view.general.launchesAtLogin
                    // Only a person's change reaches the login item, and afterwards the switch
                    // shows what the system has, whether the change worked or not.
                    onToggled: {
                        view.general.chooseLaunchAtLogin(checked)
                        checked = Qt.binding(() => view.general.launchesAtLogin)
                    }
                }
            }
        }

        FormSection {
            header: "Launcher"
            footer: view.general.layoutFooter

            FormRow {
                label: "Layout"

                SegmentedPicker {
                    objectName: "layoutPicker"
                    options: [{ "title": "Slim", "value": "slim" }, { "title": "Full", "value": "full" }]
                    value: view.general.layout
                    onChosen: value => view.general.layout = value
                }
            }
        }

        FormSection {
            header: "Workspaces"

            FormRow {
                label: "Stored in"

                Text {
                    objectName: "storedInLink"
                    textFormat: Text.PlainText
                    text: Look.shownLine(view.general.storeFileName)
                    color: Look.accent
                    font.pixelSize: Look.bodySize
                    font.underline: storeHover.containsMouse

                    MouseArea {
                        id: storeHover
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor // qmllint disable type property
                        onClicked: view.general.revealStore()
                    }
                }
            }

            FormRow {
                FormButton {
                    objectName: "reloadButton"
                    text: "Reload from Disk"
                    onClicked: view.general.reloadFromDisk()
                }

                FormButton {
                    objectName: "importButton"
                    text: "Import from Tovik 1"
                    onClicked: view.general.importFromTovik1()

                    ToolTip.visible: hovered
                    ToolTip.delay: Look.toolTipDelay
                    ToolTip.text: "Adds Tovik 1 projects that aren't here yet; never replaces any"
                }
            }

            FormRow {
                visible: view.general.importReportText !== ""
                height: visible ? implicitHeight : 0

                Text {
                    objectName: "importReport"
                    width: form.width - 24
                    textFormat: Text.PlainText
                    text: Look.shownLines(view.general.importReportText)
                    color: Look.secondaryText
                    font.pixelSize: Look.captionSize
                    wrapMode: Text.Wrap
                }
            }

            FormRow {
                FormButton {
                    objectName: "welcomeButton"
                    text: "Show Welcome…"
                    onClicked: view.general.showWelcome()

                    ToolTip.visible: hovered
                    ToolTip.delay: Look.toolTipDelay
                    ToolTip.text: "The first-launch tips: where Tovik lives, the shortcut, window access"
                }
            }
        }

        PermissionsSection {
            permissions: view.settings.permissions
        }

        FormSection {
            header: "Command-Line Tool"
            footer: view.settings.commandLineTool.footer

            CommandLineToolRow {
                tool: view.settings.commandLineTool
            }
        }

        FormSection {
            objectName: "failureSection"
            visible: view.general.lastFailure !== ""

            FormRow {
                Text {
                    objectName: "failureText"
                    width: form.width - 24
                    textFormat: Text.PlainText
                    text: Look.shownLines(view.general.lastFailure)
                    color: Look.red
                    font.pixelSize: Look.captionSize
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
