#include "../platform/PrivateBus.h"
#include "WindowFixture.h"

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/platform/SingleInstance.h"

#include <QProcess>

using namespace velmora;

// A second `Velmora file …` on the same session bus gives its files to the
// running window and exits 0; the window opens the first as if dropped.
TEST_F(WindowFixture, ASecondStartHandsItsFilesToTheRunningWindow) {
    PrivateBus bus;
    ASSERT_TRUE(bus.running());
    bus.connect(QStringLiteral("window"));
    {
        SingleInstance instance(QStringLiteral("window"));
        ASSERT_TRUE(instance.claim([&](const QStringList& paths) { shell().openFiles(paths); }));
        picture("first.png", {400, 300});
        picture("second.png", {300, 400});

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        // Relative names: the running window must get them as full paths.
        second.setWorkingDirectory(m_dir.path());
        second.start(QStringLiteral(VELMORA_BUNDLE_DIR "/Velmora"), {"first.png", "second.png"});
        ASSERT_TRUE(second.waitForStarted());
        // The event loop must run here, or the window could not answer.
        ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

        ASSERT_TRUE(waitUntil([&] { return model().source().has_value(); }));
        EXPECT_EQ(model().source()->url, m_dir.filePath("first.png"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("window"));
}
