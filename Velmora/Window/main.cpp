#include "Velmora/Window/AboutCheck.h"
#include "Velmora/Window/DiagnosticRun.h"
#include "Velmora/Window/SelfTest.h"
#include "Velmora/Window/Snapshot.h"
#include "Velmora/Window/StressRun.h"
#include "Velmora/Window/WindowApp.h"
#include "Velmora/platform/GraphicsDevice.h"
#include "Velmora/platform/HeapPolicy.h"
#include "Velmora/platform/SingleInstance.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <ctime>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Velmora_WindowPlugin)

namespace {

const QStringList diagnosticSwitches = {QStringLiteral("--selftest"), QStringLiteral("--snapshot"),
                                        QStringLiteral("--check-about"), QStringLiteral("--stress")};

bool hasDiagnosticSwitch(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (diagnosticSwitches.contains(QString::fromLocal8Bit(argv[i]))) return true;
    return false;
}

// The argument after `name`, unless it is missing or another switch.
QString valueAfter(const QStringList& args, const QString& name) {
    const int at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size() || args.at(at + 1).startsWith(QStringLiteral("--"))) return {};
    return args.at(at + 1);
}

// Milliseconds since the kernel started this process, so that loading the
// libraries before main counts too.
qint64 sinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    timespec now{};
    if (fields.size() <= 19 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    const double startedMs = fields.at(19).toDouble() / ticks * 1000.0;
    return qint64(double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startedMs);
}

int fail(const char* message) {
    std::fprintf(stderr, "Velmora: %s\n", message);
    return 2;
}

// The diagnostic run the arguments ask for, with its exit status.
int runDiagnostic(const QStringList& args) {
    if (args.contains(QStringLiteral("--check-about"))) return velmora::AboutCheck::run() ? 0 : 1;
    if (args.contains(QStringLiteral("--stress"))) {
        bool number = false;
        const int cycles = valueAfter(args, QStringLiteral("--stress")).toInt(&number);
        if (!number || cycles < 1) return fail("--stress needs a number of cycles");
        return velmora::StressRun::run(cycles) ? 0 : 1;
    }
    if (args.contains(QStringLiteral("--selftest")))
        return velmora::SelfTest::run({.folder = valueAfter(args, QStringLiteral("--selftest")),
                                       .quick = args.contains(QStringLiteral("--quick"))})
                   ? 0
                   : 1;
    const QString folder = valueAfter(args, QStringLiteral("--snapshot"));
    if (folder.isEmpty()) return fail("--snapshot needs a folder");
    // The jobs' results are not the snapshot's: they go to a folder of this
    // run instead of the user's Downloads.
    QTemporaryDir results;
    if (!results.isValid() || !velmora::Diagnostics::redirectDownloads(results.path()))
        return fail("no temporary folder");
    return velmora::Snapshot::run(folder) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    velmora::restartWithHugePages(argv);
    velmora::giveLargeBlocksBackWhenFreed();
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    // The diagnostic runs draw without a display, on the software scene
    // graph, which draws the same pixels everywhere.
    const bool diagnostic = hasDiagnosticSwitch(argc, argv);
    if (diagnostic && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a GPU the window draws in software too, unless the user chose
    // a renderer through Qt's own variables.
    const bool rendererChosen =
        !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
    if (diagnostic || (!rendererChosen && !velmora::hasRenderNode()))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (diagnostic) {
        velmora::WindowApp::useBundledFonts();
        return runDiagnostic(args);
    }

    // Files given on the command line count as opened from the file manager.
    QStringList files;
    for (const QString& arg : args)
        if (!arg.startsWith(QStringLiteral("--"))) files << arg;
    files = velmora::SingleInstance::absolutePaths(files);

    // A Velmora already running takes the files, and this one is done.
    velmora::WindowApp* running = nullptr;
    velmora::SingleInstance instance;
    const bool first = instance.claim([&running](const QStringList& paths) {
        if (running) running->openFiles(paths);
    });
    if (!first && instance.handOver(files)) return 0;

    velmora::WindowApp::useBundledFonts();
    velmora::WindowApp shell({});
    if (!shell.load()) return 1;
    running = &shell;
    // For the start-up benchmark: the time to the first frame on screen,
    // then quit.
    if (qEnvironmentVariableIsSet("VELMORA_EXIT_AFTER_FIRST_FRAME"))
        QObject::connect(
            shell.mainWindow(), &QQuickWindow::frameSwapped, &app,
            [] {
                std::printf("first frame after %lld ms\n", static_cast<long long>(sinceProcessStart()));
                std::fflush(stdout);
                QCoreApplication::quit();
            },
            // Swapped on the render thread; reported once, on this one.
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    // The first file, once the window is up.
    QMetaObject::invokeMethod(
        &shell, [&shell, files] { shell.openFiles(files); }, Qt::QueuedConnection);
    const int status = QGuiApplication::exec();
    running = nullptr;
    return status;
}
