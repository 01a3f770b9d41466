#include "Velmora/Window/Snapshot.h"
#include "Velmora/Window/WindowApp.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Velmora_WindowPlugin)

namespace {

const QStringList laterSwitches = {QStringLiteral("--selftest"), QStringLiteral("--check-about"),
                                   QStringLiteral("--stress")};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    // The diagnostic runs draw without a display.
    const bool snapshot = [&] {
        for (int i = 1; i < argc; ++i)
            if (QByteArray(argv[i]) == "--snapshot") return true;
        return false;
    }();
    if (snapshot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The software scene graph draws the same pixels everywhere, so
    // snapshots can be compared.
    if (snapshot) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    velmora::WindowApp::useBundledFonts();

    QStringList args = QCoreApplication::arguments().mid(1);
    const int at = args.indexOf(QStringLiteral("--snapshot"));
    if (at >= 0) {
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "Velmora: --snapshot needs a folder\n");
            return 2;
        }
        return velmora::Snapshot::run(args.at(at + 1)) ? 0 : 1;
    }
    for (const QString& name : laterSwitches)
        if (args.contains(name)) {
            std::fprintf(stderr, "Velmora: %s is not available in this build\n", qPrintable(name));
            return 2;
        }

    velmora::WindowApp shell({});
    if (!shell.load()) return 1;
    // Files given on the command line count as opened from the file manager:
    // the first one, once the window is up.
    QStringList files;
    for (const QString& arg : args)
        if (!arg.startsWith(QStringLiteral("--"))) files << arg;
    QMetaObject::invokeMethod(
        &shell, [&shell, files] { shell.openFiles(files); }, Qt::QueuedConnection);
    return QGuiApplication::exec();
}
