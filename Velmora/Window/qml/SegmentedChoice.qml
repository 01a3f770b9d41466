import QtQuick
import Velmora.Window
import QtQuick.Controls

// A titled row of exclusive small buttons.
Row {
    id: choice
    property string title: ""
    property var options: []
    property int current: 0
    property string help: ""
    signal picked(int index)

    spacing: 6
    Text {
        text: choice.title
        font: Theme.label
        color: Theme.secondary
        anchors.verticalCenter: parent.verticalCenter
    }
    Rectangle {
        radius: 7
        color: Theme.primaryAt(0.06)
        width: segments.width + 4
        height: segments.height + 4
        Row {
            id: segments
            x: 2
            y: 2
            Repeater {
                model: choice.options
                delegate: AbstractButton {
                    id: segment
                    required property int index
                    required property string modelData
                    objectName: choice.objectName + "-" + index
                    text: modelData
                    hoverEnabled: true
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 4
                    bottomPadding: 4
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    contentItem: Text {
                        text: segment.text
                        font: Theme.body
                        color: Theme.primary
                        horizontalAlignment: Text.AlignHCenter
                    }
                    background: Rectangle {
                        radius: 5
                        color: segment.index === choice.current ? "white" : "transparent"
                        border.color: segment.index === choice.current ? Theme.primaryAt(0.12) : "transparent"
                    }
                    onClicked: choice.picked(index)
                }
            }
        }
        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered && choice.help !== ""
        ToolTip.text: choice.help
        ToolTip.delay: 600
    }
}
