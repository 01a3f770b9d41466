import QtQuick
import Velmora.Window
import QtQuick.Controls

// The print-colour switch and what the proof found.
Row {
    id: bar
    spacing: 6

    Switch {
        objectName: "proofSwitch"
        text: "인쇄 색으로 보기"
        font: Theme.label
        checked: app.proofEnabled
        onToggled: app.proofEnabled = checked
        scale: 0.85
        anchors.verticalCenter: parent.verticalCenter
        ToolTip.visible: hovered
        ToolTip.text: "인쇄하면 어떤 색이 될지 미리 보여 주고, 인쇄로 표현하기 어려운 색을 분홍색으로 표시해요"
        ToolTip.delay: 600
    }
    Text {
        visible: app.proofEnabled
        text: "· " + app.printerProfileName
        font: Theme.label
        color: Theme.secondary
        anchors.verticalCenter: parent.verticalCenter
    }
    BusyIndicator {
        visible: app.proofEnabled && app.isProofing
        running: visible
        width: 16
        height: 16
        anchors.verticalCenter: parent.verticalCenter
    }
    SymbolIcon {
        objectName: "proofSymbol"
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        visible: proofText.visible && !app.isProofing
        symbol: app.proofError !== "" ? "exclamationmark.triangle"
              : app.proofAllPrintable ? "checkmark.circle" : "exclamationmark.circle"
        color: proofText.color
    }
    Text {
        id: proofText
        objectName: "proofText"
        anchors.verticalCenter: parent.verticalCenter
        font: Theme.label
        visible: app.proofEnabled && text !== ""
        readonly property bool orange: !app.isProofing && (app.proofError !== "" || app.proofOrange)
        color: orange ? Theme.orange : Theme.secondary
        text: {
            if (app.isProofing)
                return "인쇄 색 계산 중…"
            if (app.proofError !== "")
                return app.proofError
            return app.proofText
        }
    }
}
