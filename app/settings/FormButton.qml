import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// The form's push button: the dark palette's Fusion button with room around its title.
Button {
    leftPadding: Look.gutter
    rightPadding: Look.gutter
    topPadding: 5
    bottomPadding: 5
    font.pixelSize: Look.bodySize
}
