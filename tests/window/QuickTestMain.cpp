#include "Velmora/Window/WindowApp.h"
#include "Velmora/platform/Bundle.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Velmora_WindowPlugin)

// The real window offscreen, drawn by the software scene graph so that the
// pixels do not depend on a GPU; the bundle is the build's, for its fonts.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    velmora::Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
    velmora::WindowApp::useBundledFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
