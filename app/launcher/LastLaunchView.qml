import QtQuick
import Tovik
import QtQuick.Templates as T

// The problems of a workspace's last launch: a header with the counts that opens into every
// step's result.
// Delegates reach this file's ids, which the linter of Qt 6.4 reports as unqualified; they
// resolve at run time.
// qmllint disable unqualified
Rectangle {
    id: card

    // {header, failed, needsHelp}
    required property var run
    // The steps' results, LastRunRow.
    required property QtObject rows
    property bool isExpanded: false
    readonly property color tone: run.failed ? Look.red : Look.yellow

    function toneColor(name) {
        return name === "red" ? Look.red : name === "yellow" ? Look.yellow : name === "green" ? Look.green
                                                                                                : Look.tertiaryText;
    }

    objectName: "lastLaunch"
    implicitHeight: column.implicitHeight + 24
    radius: Look.cardRadius
    color: Look.cardBackground
    border.width: 1
    border.color: Look.faded(card.tone, 0.35)

    Column {
        id: column

        x: Look.gutter
        y: 12
        width: card.width - 24
        spacing: Look.spacing

        T.AbstractButton {
            id: header

            objectName: "lastLaunchHeader"
            width: parent.width
            implicitHeight: headerRow.implicitHeight
            hoverEnabled: true
            onClicked: card.isExpanded = !card.isExpanded

            PanelToolTip {
                visible: header.hovered
                delay: Look.toolTipDelay
                text: card.isExpanded ? "Hide the steps" : "Show every step of the last launch"
            }

            Item {
                id: headerRow

                width: parent.width
                implicitHeight: headerText.implicitHeight

                PaneSymbol {
                    id: toneSymbol

                    anchors.verticalCenter: parent.verticalCenter
                    name: card.run.failed ? "xmark.circle.fill" : "exclamationmark.triangle.fill"
                    color: card.tone
                }

                Text {
                    id: headerText

                    objectName: "lastLaunchText"
                    x: toneSymbol.width + 7
                    width: chevron.x - x - 7
                    textFormat: Text.PlainText
                    text: Look.shownLine(card.run.header)
                    font.pixelSize: Look.bodySize
                    font.weight: Font.Medium
                    color: Look.primaryText
                    elide: Text.ElideRight
                }

                PaneSymbol {
                    id: chevron

                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.right"
                    size: Look.subheadlineSize
                    color: Look.tertiaryText
                    rotation: card.isExpanded ? 90 : 0
                }
            }
        }

        Column {
            objectName: "lastLaunchRows"
            visible: card.isExpanded
            x: 2
            width: parent.width - 2
            spacing: Look.mediumSpacing

            Repeater {
                model: card.isExpanded ? card.rows : null

                Row {
                    id: line

                    required property string summary
                    required property string symbol
                    required property string tone
                    required property string second
                    required property bool dimmed

                    objectName: "lastLaunchRow"
                    spacing: Look.spacing

                    PaneSymbol {
                        width: 14
                        name: line.symbol
                        size: Look.subheadlineSize
                        color: card.toneColor(line.tone)
                        horizontalAlignment: Text.AlignHCenter
                    }

                    Column {
                        spacing: 1

                        Text {
                            textFormat: Text.PlainText
                            text: Look.shownLine(line.summary)
                            font.pixelSize: Look.calloutSize
                            color: line.dimmed ? Look.secondaryText : Look.primaryText
                        }

                        Text {
                            visible: line.second !== ""
                            width: card.width - 60
                            textFormat: Text.PlainText
                            text: Look.shownLine(line.second)
                            font.pixelSize: Look.subheadlineSize
                            color: Look.secondaryText
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            AccessibilityHelp {
                visible: card.run.needsHelp
                x: 22
                width: parent.width - 22
            }
        }
    }
}
