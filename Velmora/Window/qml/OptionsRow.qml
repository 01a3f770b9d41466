import QtQuick
import Velmora.Window
import QtQuick.Controls

// The few options of the chosen purpose.
Flow {
    id: row
    spacing: 16

    Switch {
        objectName: "removeBackground"
        visible: app.purposeKind !== "cutout"
        text: "배경 지우기"
        font: Theme.body
        checked: app.removeBackground
        onToggled: app.removeBackground = checked
        ToolTip.visible: hovered
        ToolTip.text: "피사체만 남기고 배경을 투명하게 지운 뒤 처리해요"
        ToolTip.delay: 600
    }

    SegmentedChoice {
        objectName: "orientation"
        visible: app.purposeKind === "print"
        title: "방향"
        options: ["세로", "가로"]
        current: app.landscape ? 1 : 0
        onPicked: (index) => app.landscape = index === 1
        height: 32
    }
    SegmentedChoice {
        objectName: "fit"
        visible: app.purposeKind === "print"
        title: "맞춤"
        options: app.fitTitles
        current: app.fitIndex
        help: "꽉 채우기: 비율이 다르면 가장자리를 잘라요 · 전체 보이기: 남는 곳을 흰색으로 채워요"
        onPicked: (index) => app.fitIndex = index
        height: 32
    }
    Button {
        id: textButton
        objectName: "textButton"
        visible: app.purposeKind === "print"
        text: app.textButtonLabel
        font: Theme.body
        flat: true
        contentItem: SymbolLabel {
            symbol: "textformat"
            text: textButton.text
            font: textButton.font
        }
        onClicked: app.textButtonPressed()
        ToolTip.visible: hovered
        ToolTip.text: "메뉴명·가격 같은 문구를 인쇄 해상도로 넣어요. PDF도 함께 저장돼요."
        ToolTip.delay: 600
    }
    Button {
        id: outputButton
        objectName: "outputButton"
        visible: app.purposeKind === "print"
        text: app.outputLabel
        font: Theme.body
        flat: true
        contentItem: SymbolLabel {
            symbol: "printer"
            trailingSymbol: "chevron.down"
            text: outputButton.text
            font: outputButton.font
        }
        onClicked: outputMenu.open()
        ToolTip.visible: hovered && !outputMenu.visible
        ToolTip.text: "저장 형식(PNG·CMYK TIFF·CMYK JPEG), 재단 여백, 인쇄소 CMYK 프로필"
        ToolTip.delay: 600

        Menu {
            id: outputMenu
            objectName: "outputMenu"
            y: -height
            font: Theme.body
            MenuItem { text: "저장 형식"; enabled: false }
            Repeater {
                model: app.printFormatTitles
                delegate: MenuItem {
                    required property int index
                    required property string modelData
                    text: modelData
                    checkable: true
                    checked: app.printFormatIndex === index
                    onTriggered: app.printFormatIndex = index
                }
            }
            MenuSeparator {}
            MenuItem {
                objectName: "bleedItem"
                text: "재단 여백 (사방 1.5mm)"
                checkable: true
                checked: app.bleed
                onTriggered: app.bleed = checked
            }
            MenuItem {
                objectName: "printPdfItem"
                text: "PDF도 함께 저장"
                checkable: true
                checked: app.printPdf
                onTriggered: app.printPdf = checked
            }
            MenuItem { text: "CMYK 프로필: " + app.printerProfileName; enabled: false }
            MenuItem { text: "인쇄소 프로필 선택…"; onTriggered: app.choosePrinterProfile() }
            MenuItem {
                text: "기본 프로필로 되돌리기"
                visible: app.hasCustomProfile
                height: visible ? implicitHeight : 0
                onTriggered: app.useDefaultProfile()
            }
        }
    }

    SegmentedChoice {
        objectName: "vectorColor"
        visible: app.purposeKind === "vector"
        title: "색상"
        options: app.vectorColorTitles
        current: app.vectorColorIndex
        onPicked: (index) => app.vectorColorIndex = index
        height: 32
    }
    SegmentedChoice {
        objectName: "vectorDetail"
        visible: app.purposeKind === "vector"
        title: "디테일"
        options: app.vectorDetailTitles
        current: app.vectorDetailIndex
        help: "단순할수록 조각이 적고 수정하기 쉬워요"
        onPicked: (index) => app.vectorDetailIndex = index
        height: 32
    }
}
