import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// A menu item of the editor's menus. Its check mark and submenu arrow are drawn here instead of
// by the style's tinted images, which Qt 6.4 never frees. Its title is shown as plain text: the
// style's label would take a title that looks like markup (a Shortcut's name) for markup.
MenuItem {
    id: item

    indicator: Item {}

    contentItem: Text {
        readonly property real arrowPadding: item.subMenu && item.arrow ? item.arrow.width + item.spacing : 0

        leftPadding: item.mirrored ? arrowPadding : 0
        rightPadding: item.mirrored ? 0 : arrowPadding
        textFormat: Text.PlainText
        text: item.text
        font: item.font
        color: item.down || item.highlighted ? Look.white : Look.primaryText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    arrow: Text {
        x: item.mirrored ? item.leftPadding : item.width - width - item.rightPadding
        y: item.topPadding + (item.availableHeight - height) / 2
        visible: item.subMenu
        textFormat: Text.PlainText
        text: Look.glyph("chevron.right")
        font.family: Look.symbolFont
        font.pixelSize: Look.symbolPixelSize(Look.subheadlineSize)
        color: item.highlighted ? Look.white : Look.secondaryText
    }
}
