// Text and fonts need a GUI application object (offscreen in tests); this
// main replaces the one of gtest_main.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "TestSupport.h"

// The HEVC encoder the HEIC tests write with keeps a few internal buffers
// until exit; that is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    scratchRoot();  // fixed while HOME is still the real one
    return RUN_ALL_TESTS();
}
