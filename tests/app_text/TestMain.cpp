#include "Velmora/platform/Bundle.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace velmora;

// Fonts and painting need a GUI application; it runs without a display. The
// bundle is the build's, where the fonts were copied.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Bundle::setRootOverride(QStringLiteral(VELMORA_BUNDLE_DIR));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
