import QtQuick
import Velmora.Window
import QtQuick.Controls

// The one line that says what the run will make.
Row {
    id: line
    property string text: ""
    property string level: ""   // ok, info, warning; empty: nothing shown

    visible: level !== ""
    spacing: 6
    BusyIndicator {
        visible: line.level === "info"
        running: visible
        width: 16
        height: 16
        anchors.verticalCenter: parent.verticalCenter
    }
    SymbolIcon {
        objectName: "statusSymbol"
        visible: line.level !== "info"
        symbol: line.level === "warning" ? "exclamationmark.triangle" : "checkmark.circle"
        color: line.level === "warning" ? Theme.orange : Theme.green
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        objectName: "statusText"
        text: line.text
        font: Theme.body
        color: line.level === "warning" ? Theme.orange : Theme.secondary
        anchors.verticalCenter: parent.verticalCenter
    }
}
