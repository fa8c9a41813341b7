import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// One step, edited in place: its switch, its title, the fields of its kind, its guard, for the
// kinds that open something what closing does to it, and its removal. Every control writes to
// the step at once; the row keeps nothing of its own.
Item {
    id: stepRow

    required property var row
    readonly property var texts: row.texts

    width: parent ? parent.width : Look.settingsPageWidth
    implicitHeight: Math.max(body.implicitHeight, enabledBox.height) + 4

    PaneCheckBox {
        id: enabledBox
        objectName: "enabledBox"
        y: 4
        checked: stepRow.row.enabled
        help: stepRow.row.enabledHelp
        onToggled: {
            stepRow.row.setEnabled(checked)
            checked = Qt.binding(() => stepRow.row.enabled)
        }
    }

    Column {
        id: body
        objectName: "stepBody"
        x: 24
        y: 2
        width: trash.x - x - 10
        spacing: Look.mediumSpacing
        opacity: stepRow.row.enabled ? 1 : 0.5

        Text {
            objectName: "stepTitle"
            text: Look.shownLine(stepRow.row.title)
            textFormat: Text.PlainText
            color: Look.primaryText
            font.pixelSize: Look.headlineSize
            font.weight: Font.DemiBold
        }

        Loader {
            id: kindEditor
            objectName: "kindEditor"
            width: body.width
            sourceComponent: {
                switch (stepRow.row.kind) {
                case "openApp": return openAppEditor
                case "openPath":
                case "revealInFinder": return pathEditor
                case "openURL": return openUrlEditor
                case "runShortcut": return shortcutEditor
                case "runCommand":
                case "runInTerminal": return commandEditor
                case "waitFor": return waitForEditor
                case "delay": return delayEditor
                case "openLatest": return openLatestEditor
                case "quitApps": return quitAppsEditor
                case "setAudio": return audioEditor
                }
                return null
            }
        }

        OnlyIfField {
            field: stepRow.row.onlyIf
        }

        StepPicker {
            objectName: "closePicker"
            visible: stepRow.row.hasCloseAction
            label: stepRow.texts.onClose
            help: stepRow.texts.onCloseHelp
            items: stepRow.row.closeItems
            currentIndex: stepRow.row.closeIndex
            onChosen: index => stepRow.row.chooseClose(index)
        }
    }

    ToolButton {
        id: trash
        objectName: "deleteStep"
        anchors.right: parent.right
        y: 0
        width: Look.fieldHeight
        height: Look.fieldHeight
        padding: 0
        flat: true
        contentItem: Text {
            textFormat: Text.PlainText
            text: Look.glyph("trash")
            font.family: Look.symbolFont
            font.pixelSize: Look.symbolPixelSize(Look.bodySize)
            color: Look.red
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: stepRow.row.remove()
        ToolTip.visible: hovered
        ToolTip.delay: Look.toolTipDelay
        ToolTip.text: stepRow.texts.remove
    }

    // The linter of Qt 6.4 cannot see ids from inside a component and reports them as
    // unqualified; they resolve at run time.
    // qmllint disable unqualified
    Component {
        id: openAppEditor

        Column {
            spacing: Look.mediumSpacing

            AppField {
                field: stepRow.row.app
            }

            PathField {
                field: stepRow.row.path
            }

            StepFieldRow {
                label: stepRow.texts.arguments

                StepTextArea {
                    objectName: "argumentsField"
                    width: parent.width
                    maximumLines: 4
                    shown: stepRow.row.argumentsText
                    placeholderText: stepRow.texts.argumentsPrompt
                    onEdited: text => stepRow.row.setArgumentsText(text)
                }
            }
        }
    }

    Component {
        id: pathEditor

        PathField {
            field: stepRow.row.path
        }
    }

    Component {
        id: openUrlEditor

        Column {
            spacing: Look.mediumSpacing

            StepFieldRow {
                label: stepRow.texts.url

                StepTextField {
                    objectName: "urlField"
                    width: parent.width
                    shown: stepRow.row.addressText
                    onEdited: text => stepRow.row.setAddressText(text)
                }
            }

            AppField {
                field: stepRow.row.app
            }
        }
    }

    Component {
        id: shortcutEditor

        ShortcutField {
            field: stepRow.row.shortcut
        }
    }

    Component {
        id: commandEditor

        Column {
            spacing: Look.mediumSpacing

            StepFieldRow {
                label: stepRow.texts.command

                StepTextArea {
                    objectName: "commandField"
                    width: parent.width
                    maximumLines: 6
                    monospaced: true
                    shown: stepRow.row.script
                    placeholderText: stepRow.row.scriptPrompt
                    onEdited: text => stepRow.row.setScript(text)
                }
            }

            PathField {
                field: stepRow.row.path
            }

            // Only a terminal step names the program that runs it.
            Loader {
                active: stepRow.row.app !== null
                width: parent.width
                sourceComponent: AppField {
                    field: stepRow.row.app
                }
            }
        }
    }

    Component {
        id: waitForEditor

        Column {
            spacing: Look.mediumSpacing

            ConditionField {
                field: stepRow.row.condition
            }

            SecondsField {
                objectName: "timeoutField"
                label: stepRow.texts.giveUpAfter
                title: stepRow.texts.secondsTitle
                unit: stepRow.texts.seconds
                shown: stepRow.row.timeoutText
                onEdited: text => stepRow.row.setTimeoutText(text)
            }
        }
    }

    Component {
        id: delayEditor

        SecondsField {
            objectName: "delayField"
            label: stepRow.texts.wait
            title: stepRow.texts.secondsTitle
            unit: stepRow.texts.seconds
            shown: stepRow.row.delayText
            onEdited: text => stepRow.row.setDelayText(text)
        }
    }

    Component {
        id: openLatestEditor

        Column {
            spacing: Look.mediumSpacing

            PathField {
                field: stepRow.row.path
            }

            StepFieldRow {
                label: stepRow.texts.files

                StepTextField {
                    objectName: "patternField"
                    width: parent.width
                    monospaced: true
                    shown: stepRow.row.pattern
                    placeholderText: stepRow.texts.filesPrompt
                    onEdited: text => stepRow.row.setPattern(text)
                }
            }

            AppField {
                field: stepRow.row.app
            }

            StepFieldRow {
                label: stepRow.texts.rightNow

                Text {
                    objectName: "latestFile"
                    width: parent.width
                    height: Look.fieldHeight
                    verticalAlignment: Text.AlignVCenter
                    text: Look.shownLine(stepRow.row.preview.text)
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: Look.secondaryText
                    font.pixelSize: Look.calloutSize
                }
            }
        }
    }

    Component {
        id: quitAppsEditor

        QuitAppsField {
            field: stepRow.row.quitApps
        }
    }

    Component {
        id: audioEditor

        AudioField {
            field: stepRow.row.audio
            texts: stepRow.texts
        }
    }
    // qmllint enable unqualified
}
