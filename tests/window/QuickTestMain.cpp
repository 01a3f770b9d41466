#include "Velmora/Window/DiagnosticRun.h"
#include "Velmora/Window/WindowApp.h"
#include "Velmora/platform/Bundle.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Velmora_WindowPlugin)

// The real window offscreen, drawn by the software scene graph so that the
// pixels do not depend on a GPU; the bundle is the build's, for its fonts.
// The pictures are in temporary folders, so the jobs save into Downloads:
// one of this run, never the user's.
int main(int argc, char** argv) {
    QTemporaryDir downloads;
    if (!downloads.isValid() || !velmora::Diagnostics::redirectDownloads(downloads.path())) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    velmora::Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
    velmora::WindowApp::useBundledFonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
