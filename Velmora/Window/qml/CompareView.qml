import QtQuick
import Velmora.Window
import QtQuick.Controls

// Source and result split by a line; see CompareViewItem.
CompareViewItem {
    id: compare
    objectName: "compareView"
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: "가운데 선을 끌어 원본과 결과를 비교 · 더블클릭하면 그 부분을 확대 · 확대 중엔 끌어서 이동"
    ToolTip.delay: 1200
}
