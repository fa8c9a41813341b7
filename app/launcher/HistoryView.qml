import QtQuick
import Tovik
import QtQuick.Controls
import QtQuick.Templates as T

// How long each workspace was open on each of the last seven days.
// Delegates reach this file's ids, which the linter of Qt 6.4 reports as unqualified; they
// resolve at run time.
// qmllint disable unqualified
Item {
    id: history

    objectName: "historyView"

    HistoryController {
        id: historyController
    }

    Row {
        id: header

        x: Look.largeSpacing
        y: Look.largeSpacing
        height: Look.controlHeight
        spacing: Look.spacing

        BackButton {
            anchors.verticalCenter: parent.verticalCenter
            onClicked: historyController.back()
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: "History"
            font.pixelSize: Look.headlineSize
            font.weight: Font.DemiBold
            color: Look.primaryText
        }

        Text {
            objectName: "weekTotal"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: historyController.weekText
            font.pixelSize: Look.captionSize
            color: Look.secondaryText
        }
    }

    T.AbstractButton {
        id: exportButton

        objectName: "exportCsv"
        anchors.right: parent.right
        anchors.rightMargin: Look.largeSpacing
        y: Look.largeSpacing
        implicitWidth: Look.controlHeight
        implicitHeight: Look.controlHeight
        hoverEnabled: true
        onClicked: historyController.exportCsv()

        PanelToolTip {
            visible: exportButton.hovered
            delay: Look.toolTipDelay
            text: "Export every session as CSV"
        }

        contentItem: PaneSymbol {
            name: "square.and.arrow.up"
            size: Look.bodySize
            color: Look.secondaryText
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Rectangle {
        id: divider

        y: 2 * Look.largeSpacing + Look.controlHeight
        width: parent.width
        height: 1
        color: Look.separator
    }

    EmptyStateView {
        objectName: "historyEmpty"
        visible: dayList.count === 0
        y: divider.y + 1
        width: parent.width
        height: parent.height - y
        symbol: "clock"
        title: "No time tracked yet"
        message: "Tovik logs how long each project is open, day by day, so you can see where the week went. It pauses while your computer sleeps or is locked, and exports to CSV."
    }

    ScrollView {
        visible: dayList.count > 0
        y: divider.y + 1
        width: parent.width
        height: parent.height - y
        contentWidth: availableWidth

        Column {
            x: Look.largeSpacing
            width: history.width - 2 * Look.largeSpacing
            topPadding: Look.largeSpacing
            bottomPadding: Look.largeSpacing
            spacing: Look.gutter

            Repeater {
                id: dayList

                objectName: "dayList"
                model: historyController.days

                Column {
                    id: day

                    required property string label
                    required property string total
                    required property QtObject totals

                    width: parent.width
                    spacing: Look.smallSpacing

                    Item {
                        width: parent.width
                        height: dayLabel.implicitHeight

                        Text {
                            id: dayLabel

                            objectName: "dayLabel"
                            textFormat: Text.PlainText
                            text: day.label
                            font.pixelSize: Look.captionSize
                            font.weight: Font.DemiBold
                            color: Look.secondaryText
                        }

                        Text {
                            anchors.right: parent.right
                            textFormat: Text.PlainText
                            text: day.total
                            font.pixelSize: Look.captionSize
                            font.weight: Font.DemiBold
                            color: Look.secondaryText
                        }
                    }

                    Repeater {
                        objectName: "totalList"
                        model: day.totals

                        Item {
                            id: total

                            required property string name
                            required property string symbol
                            required property string duration
                            required property real seconds
                            required property real longest

                            objectName: "dayTotal"
                            width: day.width
                            height: 18

                            PaneSymbol {
                                width: 16
                                anchors.verticalCenter: parent.verticalCenter
                                name: total.symbol
                                size: Look.calloutSize
                                horizontalAlignment: Text.AlignHCenter
                            }

                            Text {
                                x: 24
                                width: 120
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: Look.shownName(total.name)
                                font.pixelSize: Look.bodySize
                                color: Look.primaryText
                                elide: Text.ElideRight
                            }

                            Item {
                                id: barColumn

                                x: 152
                                width: parent.width - 152 - 60
                                height: 6
                                anchors.verticalCenter: parent.verticalCenter

                                Rectangle {
                                    objectName: "bar"
                                    height: parent.height
                                    width: historyController.barWidth(total.seconds, total.longest,
                                                                      barColumn.width)
                                    radius: 2
                                    color: Look.faded(Look.accent, 0.5)
                                }
                            }

                            Text {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: 52
                                horizontalAlignment: Text.AlignRight
                                textFormat: Text.PlainText
                                text: total.duration
                                font.pixelSize: Look.captionSize
                                color: Look.secondaryText
                            }
                        }
                    }
                }
            }
        }
    }
}
