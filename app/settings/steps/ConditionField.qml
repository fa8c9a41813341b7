import QtQuick
import Tovik

// A condition picker and, under it, the one field of the condition it holds: the port, the
// command or bundle identifier, or the path. Serves the wait's condition and the step's guard.
Column {
    id: conditionField

    required property var field

    width: parent ? parent.width : 300
    spacing: Look.mediumSpacing

    StepPicker {
        objectName: "conditionPicker"
        label: conditionField.field.pickerLabel
        help: conditionField.field.pickerHelp
        items: conditionField.field.items
        currentIndex: conditionField.field.currentIndex
        onChosen: index => conditionField.field.choose(index)
    }

    StepFieldRow {
        visible: conditionField.field.payload === "port" || conditionField.field.payload === "text"
        height: visible ? implicitHeight : 0
        label: conditionField.field.textLabel

        StepTextField {
            objectName: "conditionText"
            width: conditionField.field.payload === "port" ? 80 : parent.width
            shown: conditionField.field.text
            placeholderText: conditionField.field.textPrompt
            monospaced: conditionField.field.monospaced
            onEdited: text => conditionField.field.setText(text)
        }
    }

    PathField {
        objectName: "conditionPath"
        visible: conditionField.field.payload === "path"
        height: visible ? implicitHeight : 0
        field: conditionField.field.path
    }
}
