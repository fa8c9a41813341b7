import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The form of one workspace: name, icon, colour, shortcut and keep-awake; the steps; the saved
// window layout; the teardown command; and under it the add-step menu and "Run Now". Every
// control writes through to the workspace at once.
Item {
    id: view

    required property var detail
    readonly property var texts: detail.texts

    Flickable {
        id: flick
        objectName: "detailForm"
        width: view.width
        height: view.height - bar.height - 1
        contentWidth: width
        contentHeight: form.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {
            policy: flick.contentHeight > flick.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        Column {
            id: form
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 16

            FormSection {
                FormRow {
                    label: view.texts.name

                    TextField {
                        objectName: "nameField"
                        width: 260
                        text: view.detail.name
                        selectByMouse: true
                        onTextEdited: view.detail.name = text
                    }
                }

                FormRow {
                    label: view.texts.icon

                    WorkspaceIconTile {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 24
                        workspaceId: view.detail.workspaceId
                        workspaceColor: view.detail.color
                        symbol: view.detail.symbol
                    }

                    IconPicker {
                        objectName: "iconPicker"
                        anchors.verticalCenter: parent.verticalCenter
                        grid: view.detail.iconGrid
                        symbol: view.detail.symbol
                        help: view.texts.iconHelp
                        onChosen: value => view.detail.symbol = value
                    }
                }

                FormRow {
                    label: view.texts.colour

                    WorkspaceColorPicker {
                        objectName: "colorPicker"
                        value: view.detail.color
                        onChosen: value => view.detail.color = value
                    }
                }

                FormRow {
                    label: view.texts.shortcut

                    WorkspaceShortcutField {
                        objectName: "shortcutField"
                        field: view.detail.shortcut
                    }
                }

                FormRow {
                    label: view.texts.keepAwake
                    help: view.texts.keepAwakeHelp

                    FormSwitch {
                        objectName: "keepAwakeSwitch"
                        checked: view.detail.keepAwake
                        onToggled: {
                            view.detail.keepAwake = checked
                            checked = Qt.binding(() => view.detail.keepAwake)
                        }
                    }
                }
            }

            FormSection {
                header: view.texts.stepsHeader
                footer: view.texts.stepsFooter

                FormRow {
                    visible: !view.detail.hasSteps
                    height: visible ? implicitHeight : 0

                    Text {
                        objectName: "noSteps"
                        textFormat: Text.PlainText
                        text: view.texts.noSteps
                        color: Look.secondaryText
                        font.pixelSize: Look.bodySize
                    }
                }

                StepList {
                    objectName: "stepList"
                    visible: view.detail.hasSteps
                    detail: view.detail
                }
            }

            FormSection {
                header: view.texts.layoutHeader
                footer: view.texts.layoutFooter

                Item {
                    width: parent.width
                    implicitHeight: layoutRow.implicitHeight + 16
                    height: implicitHeight

                    Text {
                        objectName: "layoutText"
                        x: Look.gutter
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: view.detail.layoutText
                        color: view.detail.hasLayout ? Look.primaryText : Look.secondaryText
                        font.pixelSize: Look.bodySize
                    }

                    Row {
                        id: layoutRow
                        anchors.right: parent.right
                        anchors.rightMargin: Look.gutter
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Look.spacing

                        FormButton {
                            objectName: "clearLayout"
                            visible: view.detail.hasLayout
                            text: view.texts.clearLayout
                            onClicked: view.detail.clearLayout()
                        }

                        FormButton {
                            objectName: "saveLayout"
                            text: view.texts.saveLayout
                            enabled: view.detail.canSaveLayout
                            // The window's palette has no dimmed colours of its own.
                            opacity: enabled ? 1 : 0.45
                            onClicked: view.detail.saveLayout()

                            HoverHandler {
                                id: saveHover
                            }

                            ToolTip.visible: saveHover.hovered
                            ToolTip.delay: Look.toolTipDelay
                            ToolTip.text: view.detail.saveLayoutHelp
                        }
                    }
                }
            }

            FormSection {
                header: view.texts.closingHeader
                footer: view.texts.teardownFooter

                Item {
                    width: parent.width
                    implicitHeight: teardown.height + 16
                    height: implicitHeight

                    Text {
                        id: teardownLabel
                        x: Look.gutter
                        y: 8 + 6
                        textFormat: Text.PlainText
                        text: view.texts.teardownTitle
                        color: Look.primaryText
                        font.pixelSize: Look.bodySize
                    }

                    TextArea {
                        id: teardown
                        objectName: "teardownField"
                        x: teardownLabel.x + teardownLabel.width + 16
                        y: 8
                        width: parent.width - x - 12
                        // One to four lines, then it scrolls.
                        height: Math.min(Math.max(implicitHeight, 30), 4 * font.pixelSize * 1.35 + topPadding + bottomPadding)
                        text: view.detail.closeCommand
                        placeholderText: view.texts.teardownPrompt
                        font.family: "monospace"
                        font.pixelSize: Look.bodySize
                        wrapMode: TextEdit.Wrap
                        selectByMouse: true
                        onTextChanged: if (text !== view.detail.closeCommand) view.detail.closeCommand = text
                    }
                }
            }
        }
    }

    Rectangle {
        y: bar.y - 1
        width: view.width
        height: 1
        color: Look.separator
    }

    Item {
        id: bar
        y: view.height - height
        width: view.width
        height: runNow.implicitHeight + 20

        AddStepMenu {
            objectName: "addStepMenu"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            menu: view.detail.addStepMenu
            title: view.texts.addStep
        }

        FormButton {
            id: runNow
            objectName: "runNow"
            anchors.right: parent.right
            anchors.rightMargin: Look.largeSpacing
            anchors.verticalCenter: parent.verticalCenter
            text: view.texts.runNow
            enabled: view.detail.hasSteps
            opacity: enabled ? 1 : 0.45
            onClicked: view.detail.runNow()
        }
    }
}
