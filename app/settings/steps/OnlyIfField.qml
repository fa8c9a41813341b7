import QtQuick
import Tovik

// The step's "only if" guard: no guard or one of the tests a step can be skipped by.
ConditionField {
    objectName: "onlyIfField"
}
