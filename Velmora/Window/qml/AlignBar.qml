import QtQuick
import Velmora.Window
import QtQuick.Controls
import QtQuick.Layouts

// Aligning the selected blocks on the sheet; equal spacing needs three.
ColumnLayout {
    id: bar
    property int count: 0
    readonly property var editing: app.text

    spacing: 6
    Text {
        text: bar.count + "개 묶음 맞추기"
        font: Theme.label
        color: Theme.secondary
    }
    Text {
        Layout.fillWidth: true
        text: "왼쪽 맞춤: 가장 왼쪽 묶음에 시작선을 맞춰요. 세로 간격 같게는 3개 이상일 때 써요."
        wrapMode: Text.Wrap
        font.family: Theme.family
        font.pixelSize: Theme.label.pixelSize
        color: Theme.secondary
    }
    Flow {
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: bar.editing.alignActions
            delegate: Button {
                required property int index
                required property var modelData
                objectName: "align-" + index
                text: modelData.label
                font: Theme.label
                // distributeV
                enabled: index !== 3 || bar.count >= 3
                onClicked: if (bar.editing.hasPlan) bar.editing.align(index)
                ToolTip.visible: hovered
                ToolTip.text: modelData.help
                ToolTip.delay: 600
            }
        }
    }
}
