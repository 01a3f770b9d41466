pragma Singleton
import QtQuick

// The shared look: colours, text styles and motion.
QtObject {
    readonly property color primary: "#1d1d1f"
    readonly property color secondary: "#6e6e73"
    readonly property color tertiary: "#aeaeb2"
    readonly property color accent: "#0a84ff"
    readonly property color orange: "#f08a00"
    readonly property color red: "#e5322d"
    readonly property color green: "#2fb350"
    readonly property color background: "#f5f5f7"
    readonly property color divider: "#d8d8dc"

    function primaryAt(opacity) { return Qt.rgba(primary.r, primary.g, primary.b, opacity) }
    function accentAt(opacity) { return Qt.rgba(accent.r, accent.g, accent.b, opacity) }

    readonly property string family: Qt.application.font.family
    readonly property font hero: Qt.font({ family: family, pixelSize: 22, weight: Font.DemiBold })
    readonly property font title: Qt.font({ family: family, pixelSize: 14, weight: Font.DemiBold })
    readonly property font body: Qt.font({ family: family, pixelSize: 13, weight: Font.Normal })
    readonly property font label: Qt.font({ family: family, pixelSize: 11, weight: Font.Medium })
    readonly property font figure: Qt.font({ family: family, pixelSize: 12, weight: Font.Medium })
    readonly property font caption: Qt.font({ family: family, pixelSize: 10, weight: Font.Normal })
    readonly property font mono: Qt.font({ family: "monospace", pixelSize: 11 })

    // Durations in milliseconds; the paper's spring as response and damping.
    readonly property int quick: 150
    readonly property int page: 220
    readonly property real paperResponse: 0.38
    readonly property real paperDamping: 0.86
}
