import QtQuick
import Velmora.Window
import QtQuick.Controls
import QtQuick.Layouts

// The side column for text on the print: ready-made blocks, the block list
// and, for the selection, the align bar (several blocks) or the block
// editor (one). It keeps no state: every value is the model's.
Rectangle {
    id: panel
    readonly property var editing: app.text

    implicitWidth: 290
    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            Text { text: "문구"; font: Theme.title; color: Theme.primary }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "closeTextPanel"
                flat: true
                contentItem: SymbolIcon { symbol: "xmark"; color: Theme.secondary }
                // Only a symbol shows: the help names the button for assistive tools.
                Accessible.name: ToolTip.text
                onClicked: panel.editing.showPanel = false
                ToolTip.visible: hovered
                ToolTip.text: "문구 패널 닫기"
                ToolTip.delay: 600
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroll.availableWidth - 32
                x: 16
                spacing: 8

                Item { Layout.preferredHeight: 4 }
                Text { text: "빠른 추가"; font: Theme.label; color: Theme.secondary }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: 6
                    rowSpacing: 6
                    Repeater {
                        model: ["제목+가격", "제목+부제+가격", "문구", "하단 정보"]
                        delegate: Button {
                            id: preset
                            required property int index
                            required property string modelData
                            objectName: "preset-" + index
                            Layout.fillWidth: true
                            Layout.minimumWidth: 10
                            text: modelData
                            font: Theme.label
                            contentItem: SymbolLabel {
                                symbol: "plus"
                                text: preset.text
                                font: preset.font
                            }
                            onClicked: panel.editing.addText(index)
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    text: "'제목+가격'을 누르면 메뉴명과 가격이 정렬된 묶음으로 들어가요. 미리보기에서 끌어 옮기면 가운데선·여백·다른 문구에 자동으로 맞춰져요."
                    wrapMode: Text.Wrap
                    font: Theme.caption
                    color: Theme.secondary
                }

                ColumnLayout {
                    objectName: "blockList"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    spacing: 2
                    visible: panel.editing.blockIds.length > 0
                    Text { text: "목록 · Ctrl 클릭 여러 개 선택 · ⌫ 지우기"; font: Theme.label; color: Theme.secondary }
                    Repeater {
                        // Rows are made per id, so they stay while values change.
                        model: panel.editing.blockIds
                        delegate: BlockRow {
                            id: blockRow
                            required property int index
                            Layout.fillWidth: true
                            objectName: "blockRow-" + index
                            info: panel.editing.blocks[index] ?? ({})
                            onClicked: (extend) => panel.editing.selectBlock(info.id, extend)
                            onDeleteRequested: panel.editing.deleteBlock(info.id)
                            Connections {
                                target: panel.editing
                                function onAdded(addedId) { if (addedId === blockRow.info.id) blockRow.appear() }
                            }
                        }
                    }
                }

                AlignBar {
                    objectName: "alignBar"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: panel.editing.selectedCount >= 2
                    count: panel.editing.selectedCount
                }
                BlockEditor {
                    objectName: "blockEditor"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: panel.editing.selectedCount < 2 && panel.editing.primaryId !== ""
                    editing: panel.editing
                }
                Item { Layout.preferredHeight: 12 }
            }
        }
    }
}
