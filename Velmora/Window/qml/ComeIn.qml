import QtQuick
import Velmora.Window

// How a row just added comes in: a short fade and growth with the quick
// motion.
ParallelAnimation {
    id: comeIn
    property Item target

    NumberAnimation { target: comeIn.target; property: "opacity"; from: 0; to: 1; duration: Theme.quick; easing.type: Easing.OutQuad }
    NumberAnimation { target: comeIn.target; property: "scale"; from: 0.9; to: 1; duration: Theme.quick; easing.type: Easing.OutQuad }
}
