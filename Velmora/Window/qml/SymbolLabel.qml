import QtQuick
import Velmora.Window

// A button's face: a symbol before the text, optionally one after it.
Row {
    id: label
    property string symbol: ""
    property string trailingSymbol: ""
    property string text: ""
    property font font: Theme.body
    property color color: Theme.primary

    spacing: 6
    opacity: enabled ? 1 : 0.4

    SymbolIcon {
        visible: label.symbol !== ""
        symbol: label.symbol
        color: label.color
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        text: label.text
        font: label.font
        color: label.color
        anchors.verticalCenter: parent.verticalCenter
    }
    SymbolIcon {
        visible: label.trailingSymbol !== ""
        symbol: label.trailingSymbol
        width: 12
        height: 12
        color: Theme.secondary
        anchors.verticalCenter: parent.verticalCenter
    }
}
