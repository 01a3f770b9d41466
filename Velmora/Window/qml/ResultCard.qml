import QtQuick
import Velmora.Window
import QtQuick.Controls
import QtQuick.Layouts

// What was saved, its facts, and where to go from here.
Rectangle {
    id: card
    radius: 14
    color: "white"
    border.color: Theme.primaryAt(0.08)
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            spacing: 8
            SymbolIcon {
                id: savedSymbol
                objectName: "savedSymbol"
                width: 20
                height: 20
                symbol: app.resultWarning !== "" ? "exclamationmark.circle.fill" : "checkmark.circle.fill"
                color: app.resultWarning !== "" ? Theme.orange : Theme.green
                // One bounce when the card comes up.
                SequentialAnimation on scale {
                    running: app.phase === "done"
                    NumberAnimation { from: 1; to: 1.25; duration: Theme.quick; easing.type: Easing.OutQuad }
                    NumberAnimation { to: 1; duration: Theme.page; easing.type: Easing.OutBack }
                }
            }
            Text { text: "저장 완료"; font: Theme.title; color: Theme.primary }
        }
        Text {
            objectName: "resultSummary"
            text: app.resultSummary
            font: Theme.body
            color: Theme.primary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Flow {
            spacing: 6
            Layout.fillWidth: true
            Repeater {
                model: app.resultFacts
                delegate: FactPill {
                    required property string modelData
                    text: modelData
                    help: modelData === "+ PDF" ? "같은 이름의 PDF도 저장했어요. 글자가 벡터라 인쇄소에 보내기 좋아요." : ""
                }
            }
        }
        RowLayout {
            visible: app.resultWarning !== ""
            spacing: 6
            Layout.fillWidth: true
            SymbolIcon {
                symbol: "exclamationmark.triangle"
                color: Theme.orange
                Layout.alignment: Qt.AlignTop
            }
            Text {
                objectName: "resultWarning"
                text: app.resultWarning
                font: Theme.body
                color: Theme.orange
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        RowLayout {
            spacing: 10
            Rectangle {
                id: handle
                objectName: "dragHandle"
                Layout.preferredWidth: 52
                Layout.preferredHeight: 52
                radius: 8
                color: "white"
                border.color: Theme.primaryAt(handleHover.hovered ? 0.35 : 0.12)
                clip: true
                scale: handleHover.hovered ? 1.05 : 1
                Behavior on scale { NumberAnimation { duration: Theme.quick; easing.type: Easing.OutQuad } }
                HoverHandler {
                    id: handleHover
                    cursorShape: Qt.OpenHandCursor
                }
                DragHandler {
                    objectName: "dragHandleDrag"
                    target: null
                    onActiveChanged: if (active) FileDrag.start(handle, app.resultUrl, app.resultImage)
                }
                ToolTip.visible: handleHover.hovered
                ToolTip.text: "끌어서 미리캔버스·카카오톡·파일 관리자로 바로 옮길 수 있어요"
                ToolTip.delay: 600
                PictureItem {
                    anchors.fill: parent
                    visible: app.resultKind !== "vector"
                    image: app.resultImage
                    checkerboard: app.resultKind === "transparent"
                }
                // An SVG has no preview image: its file is drawn instead.
                Image {
                    anchors.fill: parent
                    anchors.margins: 2
                    visible: app.resultKind === "vector"
                    source: visible ? app.resultUrl : ""
                    sourceSize.width: 52
                    sourceSize.height: 52
                    fillMode: Image.PreserveAspectFit
                }
            }
            SymbolIcon { symbol: "hand.draw"; color: Theme.secondary }
            Text { text: "그림을 끌어서 바로 옮기기"; font: Theme.label; color: Theme.secondary }
        }
        Item { Layout.fillHeight: true }
        // The two secondary buttons side by side, the primary one below them
        // on the right: the card is too narrow for all three in one row.
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Button {
                objectName: "revealButton"
                text: "파일 관리자에서 보기"
                font: Theme.body
                onClicked: app.revealResult()
            }
            Button {
                objectName: "continueButton"
                visible: app.resultKind !== "vector"
                text: "이 결과로 이어서"
                font: Theme.body
                onClicked: app.continueWithResult()
                ToolTip.visible: hovered
                ToolTip.text: "결과 이미지를 원본으로 삼아 다른 작업을 이어서 해요 (예: 누끼 → A4)"
                ToolTip.delay: 600
            }
        }
        PrimaryButton {
            Layout.alignment: Qt.AlignRight
            objectName: "doneButton"
            text: "완료"
            onClicked: app.backToSource()
        }
    }
}
