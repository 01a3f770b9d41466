import QtQuick
import Velmora.Window
import QtQuick.Controls
import QtQuick.Layouts

// The selected line's font, effect, size and colour.
Rectangle {
    id: style
    property var editing

    implicitHeight: content.implicitHeight + 24
    radius: 8
    color: Theme.primaryAt(0.04)

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Text {
            objectName: "itemHeading"
            text: style.editing.itemHeading
            font: Theme.label
            color: Theme.secondary
        }
        RowLayout {
            Text { text: "글꼴"; font: Theme.label; color: Theme.secondary }
            ComboBox {
                objectName: "itemFont"
                Layout.fillWidth: true
                font: Theme.body
                model: style.editing.fontTitles
                currentIndex: style.editing.itemFontIndex
                onActivated: (index) => style.editing.itemFontIndex = index
                // A text arrow: the style's tinted arrow image is a texture
                // Qt Quick never frees once the window is gone.
                indicator: Text {
                    x: parent.width - width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "▾"
                    font: Theme.body
                    color: Theme.secondary
                }
            }
        }
        SegmentedChoice {
            objectName: "itemEffect"
            title: "효과"
            options: style.editing.effectTitles
            current: style.editing.itemEffectIndex
            onPicked: (index) => style.editing.itemEffectIndex = index
        }
        Text {
            objectName: "itemSizeLabel"
            text: style.editing.itemSizeLabel
            font: Theme.label
            color: Theme.secondary
        }
        Slider {
            objectName: "itemRelSize"
            Layout.fillWidth: true
            from: 0.2
            to: 1.4
            value: style.editing.itemRelSize
            onMoved: style.editing.itemRelSize = value
        }
        Row {
            spacing: 8
            Repeater {
                model: style.editing.swatches
                delegate: Rectangle {
                    required property int index
                    required property color modelData
                    objectName: "swatch-" + index
                    readonly property bool chosen: index === style.editing.itemSwatch
                    width: 22
                    height: 22
                    radius: 11
                    color: modelData
                    border.width: chosen ? 2.5 : 1
                    border.color: chosen ? Theme.accent : Theme.primaryAt(0.25)
                    TapHandler { onTapped: style.editing.itemSwatch = index }
                }
            }
        }
        Button {
            objectName: "applyStyleToAll"
            text: "색·효과를 묶음 전체에 적용"
            font: Theme.label
            onClicked: style.editing.applyStyleToAllItems()
        }
    }
}
