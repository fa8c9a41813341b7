import QtQuick
import Tovik

// One group of a Settings form: an optional header, the rows on a rounded card, and an optional
// explanation under it.
Column {
    id: section

    property string header: ""
    property string footer: ""
    property color footerColor: Look.secondaryText
    default property alias rows: rowColumn.data

    width: parent ? parent.width : 380
    spacing: Look.mediumSpacing

    Text {
        objectName: "sectionHeader"
        visible: section.header !== ""
        x: 4
        textFormat: Text.PlainText
        text: section.header
        color: Look.secondaryText
        font.pixelSize: Look.subheadlineSize
        font.weight: Font.DemiBold
    }

    Rectangle {
        width: section.width
        height: rowColumn.implicitHeight
        radius: Look.groupRadius
        color: Look.cardBackground
        border.color: Look.separator

        Column {
            id: rowColumn
            width: parent.width
        }
    }

    Text {
        objectName: "sectionFooter"
        visible: section.footer !== ""
        x: 4
        width: section.width - 8
        textFormat: Text.PlainText
        text: section.footer
        color: section.footerColor
        font.pixelSize: Look.captionSize
        wrapMode: Text.Wrap
        lineHeight: 1.1
    }
}
