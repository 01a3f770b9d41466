import QtQuick
import Velmora.Window
import QtQuick.Controls

// The empty window: where to drop a picture, the three steps, a file button.
Item {
    id: zone
    property bool highlighted: false
    signal choose()

    Canvas {
        id: frame
        anchors.fill: parent
        anchors.margins: 28
        property color stroke: zone.highlighted ? Theme.accent : Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.35)
        property real fillOpacity: zone.highlighted ? 0.06 : 0
        onStrokeChanged: requestPaint()
        onFillOpacityChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        Behavior on fillOpacity { NumberAnimation { duration: Theme.quick; easing.type: Easing.OutQuad } }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = 18, w = 1.5, x = w / 2, y = w / 2, W = width - w, H = height - w
            ctx.beginPath()
            ctx.roundedRect(x, y, W, H, r, r)
            ctx.fillStyle = Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, fillOpacity)
            ctx.fill()
            ctx.setLineDash([7 / w, 6 / w])
            ctx.lineCap = "butt"
            ctx.lineJoin = "miter"
            ctx.miterLimit = 10
            ctx.lineWidth = w
            ctx.strokeStyle = stroke
            ctx.stroke()
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 22

        BrandSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 92
            height: 55
            color: Theme.accent
        }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "이미지를 여기에 끌어다 놓으세요"
                font: Theme.hero
                color: Theme.primary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "GPT 이미지·사진·로고를 인쇄용 파일로 만들어요"
                font: Theme.body
                color: Theme.secondary
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Repeater {
                model: ["이미지 넣기", "용도 고르기", "만들기"]
                delegate: Row {
                    required property int index
                    required property string modelData
                    spacing: 10
                    SymbolIcon {
                        visible: index > 0
                        symbol: "chevron.right"
                        width: 12
                        height: 12
                        color: Theme.tertiary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Row {
                        spacing: 6
                        Rectangle {
                            width: 18
                            height: 18
                            radius: 9
                            color: Theme.accent
                            Text {
                                anchors.centerIn: parent
                                text: index + 1
                                font.family: Theme.family
                                font.pixelSize: 10
                                font.bold: true
                                color: "white"
                            }
                        }
                        Text {
                            text: modelData
                            font.family: Theme.family
                            font.pixelSize: 12
                            color: Theme.secondary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
        Button {
            objectName: "chooseFileButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "파일 선택…"
            font: Theme.body
            padding: 10
            onClicked: zone.choose()
        }
    }
}
