#include <QDir>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>

// The model draws text and pictures, so it needs a GUI application; it runs
// without a display. Working folders go into a temporary folder of this
// process alone, so that counting them is not disturbed by tests running
// beside it.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char folder[] = "/tmp/velmora-model-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    qputenv("TMPDIR", folder);
    int status = 0;
    {
        QGuiApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    QDir(QString::fromLocal8Bit(folder)).removeRecursively();
    return status;
}
