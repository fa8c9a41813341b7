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

        x: 10
        y: 10
        height: 28
        spacing: 8

        BackButton {
            anchors.verticalCenter: parent.verticalCenter
            onClicked: historyController.back()
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: "History"
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Look.primaryText
        }

        Text {
            objectName: "weekTotal"
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: historyController.weekText
            font.pixelSize: 10
            color: Look.secondaryText
        }
    }

    T.AbstractButton {
        id: exportButton

        objectName: "exportCsv"
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 10
        implicitWidth: 28
        implicitHeight: 28
        hoverEnabled: true
        onClicked: historyController.exportCsv()

        PanelToolTip {
            visible: exportButton.hovered
            delay: 500
            text: "Export every session as CSV"
        }

        contentItem: PaneSymbol {
            name: "square.and.arrow.up"
            size: 13
            color: Look.secondaryText
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Rectangle {
        id: divider

        y: 48
        width: parent.width
        height: 1
        color: Look.separator
    }

    EmptyStateView {
        objectName: "historyEmpty"
        visible: dayList.count === 0
        y: 49
        width: parent.width
        height: parent.height - 49
        symbol: "clock"
        title: "No time tracked yet"
        message: "Tovik logs how long each project is open, day by day, so you can see where the week went. It pauses while your computer sleeps or is locked, and exports to CSV."
    }

    ScrollView {
        visible: dayList.count > 0
        y: 49
        width: parent.width
        height: parent.height - 49
        contentWidth: availableWidth

        Column {
            x: 10
            width: history.width - 20
            topPadding: 10
            bottomPadding: 10
            spacing: 12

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
                    spacing: 4

                    Item {
                        width: parent.width
                        height: dayLabel.implicitHeight

                        Text {
                            id: dayLabel

                            objectName: "dayLabel"
                            textFormat: Text.PlainText
                            text: day.label
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: Look.secondaryText
                        }

                        Text {
                            anchors.right: parent.right
                            textFormat: Text.PlainText
                            text: day.total
                            font.pixelSize: 10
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
                                size: 12
                                horizontalAlignment: Text.AlignHCenter
                            }

                            Text {
                                x: 24
                                width: 120
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: Look.shownName(total.name)
                                font.pixelSize: 13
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
                                    color: Qt.rgba(Look.accent.r, Look.accent.g, Look.accent.b, 0.5)
                                }
                            }

                            Text {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: 52
                                horizontalAlignment: Text.AlignRight
                                textFormat: Text.PlainText
                                text: total.duration
                                font.pixelSize: 10
                                color: Look.secondaryText
                            }
                        }
                    }
                }
            }
        }
    }
}
