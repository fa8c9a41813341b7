import QtQuick
import Tovik

// A number of seconds in the person's locale, followed by "seconds".
StepFieldRow {
    id: secondsField

    property string shown: ""
    property string unit: ""
    property string title: ""

    signal edited(string text)

    Row {
        spacing: Look.mediumSpacing

        StepTextField {
            objectName: "secondsText"
            width: 60
            shown: secondsField.shown
            placeholderText: secondsField.title
            horizontalAlignment: TextInput.AlignRight
            onEdited: text => secondsField.edited(text)
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: secondsField.unit
            color: Look.secondaryText
            font.pixelSize: Look.calloutSize
        }
    }
}
