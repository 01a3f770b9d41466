import QtQuick
import Velmora.Window
import QtQuick.Controls

// The main action of a row: white text on an accent capsule.
AbstractButton {
    id: button
    leftPadding: 18
    rightPadding: 18
    topPadding: 8
    bottomPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    contentItem: Text {
        text: button.text
        font.family: Theme.family
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: "white"
        opacity: button.enabled ? 1 : 0.7
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: Theme.accent
        opacity: !button.enabled ? 0.35 : button.pressed ? 0.8 : 1
    }
}
