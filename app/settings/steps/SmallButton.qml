import QtQuick
import QtQuick.Controls.Fusion
import Tovik

// A push button in the small control size, for the fields of a step row.
Button {
    height: 22
    leftPadding: Look.spacing
    rightPadding: Look.spacing
    topPadding: Look.tinySpacing
    bottomPadding: Look.tinySpacing
    font.pixelSize: Look.subheadlineSize
}
