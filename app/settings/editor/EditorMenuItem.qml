import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// A menu item of the editor's menus. Its check mark and submenu arrow are drawn here instead of
// by the style's tinted images, which Qt 6.4 never frees.
MenuItem {
    id: item

    indicator: Item {}

    arrow: Text {
        x: item.mirrored ? item.leftPadding : item.width - width - item.rightPadding
        y: item.topPadding + (item.availableHeight - height) / 2
        visible: item.subMenu
        text: Look.glyph("chevron.right")
        font.family: Look.symbolFont
        font.pixelSize: Look.symbolPixelSize(11)
        color: item.highlighted ? "white" : Look.secondaryText
    }
}
